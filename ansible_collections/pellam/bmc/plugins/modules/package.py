#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: pellam developers
# GNU General Public License v3.0+ (see LICENSE or https://www.gnu.org/licenses/gpl-3.0.txt)

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
module: package
short_description: Run a pellam configuration package on a BMC
description:
  - Runs a configuration script (a package of FRU, SDR and platform table files) with
    C(pellam --json /CFG), its answers given as a parameter, never asked for; what it wrote,
    the backups and the failure's message are read from the run's result object.
  - With I(compare_answers), the package's compare choice runs first; when the board already
    holds the package nothing is written and the task reports no change.
  - In check mode only the compare choice runs.
author: pellam developers
extends_documentation_fragment:
  - pellam.bmc.connection
  - pellam.bmc.connection.backup
options:
  script:
    description: The configuration script, for example C(MASTER.CFG).
    type: path
    required: true
  answers:
    description:
      - What the package reads from the keyboard, as typed (menu choices, prompt answers, C(\r)
        for Enter).
      - Input ends after them; a package that asks for more ends without writing.
    type: str
    default: ''
  compare_answers:
    description:
      - The answers that choose the package's compare choice (nothing written).
      - Without them the package is run every time; the task reports a change when the run
        wrote something (the C(changed) of its result object).
    type: str
  differ_codes:
    description: Exit codes of the compare choice that mean the board differs from the package.
    type: list
    elements: int
    default: [7]
  chdir:
    description: Folder the package runs in. Default is the script's folder.
    type: path
notes:
  - The package's own verification stands; a run that does not end with exit code 0 fails the task.
  - After programming, the compare choice (when given) runs again and must pass.
'''

EXAMPLES = r'''
- name: Program the board from the master package (choice 1), compare first (choice 3)
  pellam.bmc.package:
    script: /srv/pkg/MASTER.CFG
    answers: '1'
    compare_answers: '3'

- name: The same over the network, from the controller
  pellam.bmc.package:
    script: /srv/pkg/MASTER.CFG
    answers: '1'
    compare_answers: '3'
    host: "{{ bmc_address }}"
    user: "{{ bmc_user }}"
    password: "{{ bmc_password }}"
  delegate_to: localhost
'''

RETURN = r'''
compared:
  description: Whether the compare choice ran before anything was written.
  returned: always
  type: bool
differed:
  description: Whether the compare choice found the board different from the package.
  returned: when compare_answers is given
  type: bool
compare_rc:
  description: Exit code of the compare choice run before anything was written.
  returned: when compare_answers is given
  type: int
rc:
  description: Exit code of the programming run.
  returned: when the package was run to program the board
  type: int
backups:
  description:
    - The files in I(backup_dir) holding what each FRU device held before it was written
      and what the SDR repository held before it was cleared (also on a failed task).
  returned: when something was written
  type: list
  elements: str
stdout_lines:
  description:
    - What the last run printed, its text (which goes to standard error, beside the JSON result
      on standard output).
  returned: always
  type: list
  elements: str
result:
  description:
    - The result object of the programming run (C(pellam --json /CFG), schema
      C(pellam-run-result.schema.json)) - its code, error line and exit code, every target
      with what was compared, written, skipped or restored, the backups made.
  returned: when the package was run to program the board
  type: dict
compare_result:
  description: The result object of the compare choice run before anything was written.
  returned: when compare_answers is given
  type: dict
'''

import os

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.pellam.bmc.plugins.module_utils.bmc_tools import (
    BACKUP_ARGS, BmcTools, connection_args, differs, fail_result)


def run_package(tools, params, answers):
    """Runs the package with --json: (rc, its result object, its text)."""
    return tools.run_json(['/CFG', os.path.basename(params['script'])],
                          answers=answers, cwd=params['chdir'])


def compare(module, tools):
    """True when the board differs from the package: a target compared and
    found different, or one of the package's differ codes."""
    params = module.params
    rc, result, text = run_package(tools, params, params['compare_answers'])
    if result is not None and (differs(result) or rc in params['differ_codes']):
        return True, rc, text, result
    if result is not None and rc == 0:
        return False, rc, text, result
    fail_result(module, 'the compare choice', rc, result, text)


def main():
    module = AnsibleModule(
        argument_spec=connection_args(
            script=dict(type='path', required=True),
            answers=dict(type='str', default=''),
            compare_answers=dict(type='str'),
            differ_codes=dict(type='list', elements='int', default=[7]),
            chdir=dict(type='path'),
            **BACKUP_ARGS
        ),
        supports_check_mode=True,
    )
    params = module.params
    if not os.path.isfile(params['script']):
        module.fail_json(msg='no configuration script %s' % params['script'])
    if params['chdir'] is None:
        params['chdir'] = os.path.dirname(os.path.abspath(params['script']))
    tools = BmcTools(module)

    result = dict(changed=False, compared=params['compare_answers'] is not None)
    if result['compared']:
        differed, rc, text, compared = compare(module, tools)
        result.update(differed=differed, compare_rc=rc, stdout_lines=text.splitlines(),
                      compare_result=compared)
        if not differed:
            module.exit_json(**result)
    if module.check_mode:
        if not result['compared']:
            module.warn('without compare_answers check mode cannot tell; reported as changed')
            result.update(stdout_lines=[])
        result['changed'] = True
        module.exit_json(**result)

    rc, run, text = run_package(tools, params, params['answers'])
    changed = True if run is None else run['changed']
    backups = [] if run is None else run['backups']
    if rc != 0 or run is None:
        fail_result(module, 'the package', rc, run, text, changed=changed, backups=backups)
    result.update(changed=changed, rc=rc, stdout_lines=text.splitlines(), backups=backups,
                  result=run)
    if result['compared']:
        differed, check_rc, check_text, _ = compare(module, tools)
        if differed:
            module.fail_json(msg='the package ran, but its compare choice still finds differences',
                             rc=check_rc, stdout=check_text, changed=changed)
    module.exit_json(**result)


if __name__ == '__main__':
    main()
