# -*- coding: utf-8 -*-
# Copyright: pellam developers
# GNU General Public License v3.0+ (see LICENSE or https://www.gnu.org/licenses/gpl-3.0.txt)

"""Runs the installed pellam and vantrel programs for the collection's modules."""

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import json
import os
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


BACKUP_ARGS = dict(backup_dir=dict(type='path', default='~/.pellam/backups'))


def result_object(out):
    """The result object a pellam --json programming run ends with (its last
    line on standard output), or None when it wrote none (a refused command
    line)."""
    lines = [line for line in out.splitlines() if line.strip()]
    if not lines:
        return None
    try:
        result = json.loads(lines[-1])
    except ValueError:
        return None
    return result if isinstance(result, dict) and 'result' in result else None


def differs(result):
    """Whether a compare run found a target different from its file."""
    return any(target.get('compared') == 'differ' for target in result['targets'])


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

    def run_json(self, args, answers=None, cwd=None):
        """Runs pellam --json ARGS; returns (rc, result object or None, the run's text)."""
        rc, out, err = self.run('pellam', ['--json'] + list(args), answers=answers, cwd=cwd)
        return rc, result_object(out), err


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


def fail_result(module, what, rc, result, text, **extra):
    """Fails the task with what a pellam --json run said: its error and
    warning lines from the result object (the run's text without one)."""
    if result is None:
        fail_run(module, what, rc, '', text, **extra)
    lines = [line['text'] for line in result['messages']]
    if result['result']['message'] and result['result']['message'] not in lines:
        lines.append(result['result']['message'])
    message = '%s failed (exit %d)' % (what, rc)
    if lines:
        message += ': ' + ' / '.join(lines)
    if extra.get('backups'):
        message += ' (the former contents: %s)' % ', '.join(extra['backups'])
    module.fail_json(msg=message, rc=rc, stdout='', stderr=text, result=result, **extra)


def converge(module, tools, what, mode_args, cwd, write_options=()):
    """Brings a device to a description file with pellam: compare first
    (--compare), write only when they differ and not in check mode; the
    write adds `write_options`. Both runs are read from their --json result
    object. Returns the module result."""
    rc, result, text = tools.run_json(['--compare'] + mode_args, cwd=cwd)
    if result is None or (rc != 0 and not differs(result)):
        fail_result(module, 'comparing the %s with the file' % what, rc, result, text)
    if not differs(result):
        return dict(changed=False, differed=False, stdout_lines=text.splitlines(),
                    result=result)
    if module.check_mode:
        return dict(changed=True, differed=True, stdout_lines=text.splitlines(), result=result)
    rc, result, text = tools.run_json(list(write_options) + mode_args, cwd=cwd)
    changed = True if result is None else result['changed']
    backups = [] if result is None else result['backups']
    if rc != 0 or result is None:
        fail_result(module, 'writing the %s' % what, rc, result, text, changed=changed,
                    differed=True, backups=backups)
    return dict(changed=changed, differed=True, rc=rc, stdout_lines=text.splitlines(),
                backups=backups, result=result)
