# -*- coding: utf-8 -*-
# Copyright: pellam developers
# GNU General Public License v3.0+ (see LICENSE or https://www.gnu.org/licenses/gpl-3.0.txt)

"""Runs the installed pellam and vantrel programs for the collection's modules."""

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import os
import re
import tempfile

CONNECTION_ARGS = dict(
    bin_dir=dict(type='path'),
    platform=dict(type='str', choices=['sim', 'hw']),
    machine=dict(type='path'),
    transport=dict(type='str', choices=['dev', 'kcs', 'smbus', 'lan']),
    host=dict(type='str'),
    port=dict(type='int'),
    user=dict(type='str'),
    password=dict(type='str', no_log=True),
    kg_key=dict(type='str', no_log=True),
    cipher=dict(type='int'),
    privilege=dict(type='str', choices=['USER', 'OPERATOR', 'ADMINISTRATOR']),
    timeout=dict(type='int'),
    retries=dict(type='int'),
)

# Module parameter -> the programs' environment variable (plain values).
_PLAIN_SETTINGS = (
    ('platform', 'BMC_PLATFORM'),
    ('machine', 'BMC_MACHINE'),
    ('host', 'BMC_HOST'),
    ('port', 'BMC_PORT'),
    ('user', 'BMC_USER'),
    ('cipher', 'BMC_CIPHER'),
    ('privilege', 'BMC_PRIVILEGE'),
    ('timeout', 'BMC_TIMEOUT'),
    ('retries', 'BMC_RETRIES'),
)

# Secrets travel in files: parameter -> variable naming the file.
_SECRET_SETTINGS = (
    ('password', 'BMC_PASSWORD_FILE'),
    ('kg_key', 'BMC_KG_FILE'),
)

# Variables a module never lets through from its own environment: a secret
# left in the controller's environment must not reach another BMC.
_CLEARED = ('BMC_PASSWORD', 'BMC_PASSWORD_FILE', 'BMC_KG_FILE')


# The line pellam says when it saved a device's contents (a FRU image, the
# SDR repository) before writing.
_BACKUP_LINE = re.compile(r'^(?:FRU|SDR) backup saved to (.+?)\s*$', re.M)

BACKUP_ARGS = dict(backup_dir=dict(type='path', default='~/.pellam/backups'))


def backups_made(output):
    """The backup files a pellam run names in its output."""
    return _BACKUP_LINE.findall(output)


def connection_args(**extra):
    """A module's options: the connection options and its own."""
    options = dict(CONNECTION_ARGS)
    options.update(extra)
    return options


class BmcTools(object):
    """One module run's access to the programs: environment, secrets, work folder."""

    def __init__(self, module):
        self.module = module
        self.workdir = tempfile.mkdtemp(prefix='pellam-bmc-', dir=module.tmpdir)
        self._env = None

    def program(self, name):
        bin_dir = self.module.params.get('bin_dir')
        if bin_dir:
            path = os.path.join(bin_dir, name)
            if not os.access(path, os.X_OK):
                self.module.fail_json(msg='%s is not an executable program' % path)
            return path
        return self.module.get_bin_path(name, required=True)

    def environment(self):
        if self._env is None:
            self._env = self._build_environment()
        return self._env

    def _build_environment(self):
        params = self.module.params
        for name in _CLEARED:
            os.environ.pop(name, None)
        env = {}
        transport = params.get('transport')
        if transport is None and params.get('host'):
            transport = 'lan'
        if transport is not None:
            env['BMC_TRANSPORT'] = transport
        for param, variable in _PLAIN_SETTINGS:
            if params.get(param) is not None:
                env[variable] = str(params[param])
        for param, variable in _SECRET_SETTINGS:
            if params.get(param) is not None:
                env[variable] = self._secret_file(param, params[param])
        if params.get('backup_dir'):
            env['BMC_BACKUP_DIR'] = self._backup_dir(params['backup_dir'])
        return env

    def _backup_dir(self, path):
        path = os.path.expanduser(path)
        if not os.path.isdir(path):
            try:
                os.makedirs(path, 0o700)
            except OSError as error:
                self.module.fail_json(msg='cannot make the backup folder %s: %s' % (path, error))
        return path

    def _secret_file(self, name, value):
        path = os.path.join(self.workdir, name)
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW, 0o600)
        with os.fdopen(fd, 'w') as secret:
            secret.write(value + '\n')
        return path

    def run(self, name, args, answers=None, cwd=None):
        """Runs a program; returns (rc, stdout, stderr). `answers` become its standard input."""
        command = [self.program(name)] + list(args)
        rc, out, err = self.module.run_command(
            command, environ_update=self.environment(), data=answers, binary_data=True,
            cwd=cwd or self.workdir)
        return rc, out, err


def error_lines(stderr):
    """The programs' error lines, for a failure message."""
    return [line for line in stderr.splitlines() if line.strip()]


def fail_run(module, what, rc, out, err, **extra):
    lines = error_lines(err)
    message = '%s failed (exit %d)' % (what, rc)
    if lines:
        message += ': ' + ' / '.join(lines)
    if extra.get('backups'):
        message += ' (the former contents: %s)' % ', '.join(extra['backups'])
    module.fail_json(msg=message, rc=rc, stdout=out, stderr=err, **extra)


# pellam --compare: the device agrees with the file / differs from it.
EXIT_AGREES = 0
EXIT_DIFFERS = 7


def converge(module, tools, what, mode_args, cwd, write_options=()):
    """Brings a device to a description file with pellam: compare first
    (--compare), write only when they differ and not in check mode; the
    write adds `write_options`. Returns the module result."""
    rc, out, err = tools.run('pellam', ['--compare'] + mode_args, cwd=cwd)
    if rc == EXIT_AGREES:
        return dict(changed=False, differed=False, stdout_lines=out.splitlines())
    if rc != EXIT_DIFFERS:
        fail_run(module, 'comparing the %s with the file' % what, rc, out, err)
    if module.check_mode:
        return dict(changed=True, differed=True, stdout_lines=out.splitlines())
    rc, out, err = tools.run('pellam', list(write_options) + mode_args, cwd=cwd)
    backups = backups_made(out + err)
    if rc != 0:
        fail_run(module, 'writing the %s' % what, rc, out, err, changed=True, differed=True,
                 backups=backups)
    return dict(changed=True, differed=True, rc=rc, stdout_lines=out.splitlines(),
                backups=backups)
