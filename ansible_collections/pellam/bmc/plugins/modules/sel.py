#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: pellam developers
# GNU General Public License v3.0+ (see LICENSE or https://www.gnu.org/licenses/gpl-3.0.txt)

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
module: sel
short_description: Save a BMC's System Event Log, and optionally rotate it
description:
  - Reads the System Event Log with C(vantrel /SAVE) and writes it to I(dest) on the host the
    task runs on (the controller with C(delegate_to)).
  - With I(clear) the log is cleared after it was saved, and only when nothing was logged
    between the read and the clear; otherwise the task fails with the file kept, and a later
    run saves the newer events.
  - I(dest) is replaced only when the saved log differs from it.
author: pellam developers
extends_documentation_fragment: pellam.bmc.connection
options:
  dest:
    description: The file to write.
    type: path
    required: true
  format:
    description:
      - C(text) the viewer's table, C(hex) the raw record bytes, C(json) one JSON object per
        record (JSON Lines), C(csv) the table as comma-separated values.
    type: str
    choices: [text, hex, json, csv]
    default: text
  clear:
    description: Clear the log after saving it (rotation).
    type: bool
    default: false
notes:
  - In check mode the log is read and compared with I(dest); nothing is written or cleared.
  - An empty log writes nothing and reports no change.
'''

EXAMPLES = r'''
- name: Collect every BMC's event log on the controller, as JSON Lines, and rotate it
  pellam.bmc.sel:
    dest: "/srv/sel/{{ inventory_hostname }}.jsonl"
    format: json
    clear: true
    host: "{{ bmc_address }}"
    user: "{{ bmc_user }}"
    password: "{{ bmc_password }}"
  delegate_to: localhost
'''

RETURN = r'''
dest:
  description: The file written (or that would be written).
  returned: always
  type: str
records:
  description: How many records the log held.
  returned: always
  type: int
cleared:
  description: Whether the log was cleared.
  returned: always
  type: bool
'''

import filecmp
import os
import re

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.pellam.bmc.plugins.module_utils.bmc_tools import (
    BmcTools, connection_args, fail_run)

# The viewer's options per format: (long options, what follows /SAVE before the file).
FORMAT_ARGS = {
    'text': ([], []),
    'hex': ([], ['/HEX']),
    'json': (['--json'], []),
    'csv': (['--csv'], []),
}

EXIT_NOT_CLEARED = 1
EXIT_NOT_READ = 3
EMPTY_LOG = 'The System Event Log is empty.'


def count_records(path, fmt):
    with open(path, 'rb') as saved:
        lines = saved.read().decode('latin-1').splitlines()
    if fmt == 'json':
        return sum(1 for line in lines if line.strip())
    if fmt == 'csv':
        return max(0, sum(1 for line in lines if line.strip()) - 1)
    for line in lines[:6]:
        match = re.match(r'Number of Entries:\s*(\d+)', line)
        if match:
            return int(match.group(1))
    return 0


def save(module, tools, saved):
    params = module.params
    options, save_options = FORMAT_ARGS[params['format']]
    args = options + ['/SAVE'] + save_options + [saved]
    if params['clear'] and not module.check_mode:
        args.append('/CLEAR')
    return tools.run('vantrel', args)


def main():
    module = AnsibleModule(
        argument_spec=connection_args(
            dest=dict(type='path', required=True),
            format=dict(type='str', default='text', choices=list(FORMAT_ARGS)),
            clear=dict(type='bool', default=False),
        ),
        supports_check_mode=True,
    )
    params = module.params
    tools = BmcTools(module)
    saved = os.path.join(tools.workdir, 'sel')
    result = dict(changed=False, dest=params['dest'], records=0, cleared=False)

    rc, out, err = save(module, tools, saved)
    if rc == EXIT_NOT_READ and EMPTY_LOG in err:
        module.exit_json(**result)
    if rc not in (0, EXIT_NOT_CLEARED) or not os.path.exists(saved):
        fail_run(module, 'reading the event log', rc, out, err)

    result['records'] = count_records(saved, params['format'])
    same = os.path.exists(params['dest']) and filecmp.cmp(saved, params['dest'], shallow=False)
    result['changed'] = not same or params['clear']
    if not module.check_mode and not same:
        module.atomic_move(saved, params['dest'])
    if rc == EXIT_NOT_CLEARED:
        result['changed'] = not same
        fail_run(module, 'clearing the event log (events came in after the read; the saved '
                 'file is kept)', rc, out, err, **result)
    result['cleared'] = params['clear'] and not module.check_mode
    module.exit_json(**result)


if __name__ == '__main__':
    main()
