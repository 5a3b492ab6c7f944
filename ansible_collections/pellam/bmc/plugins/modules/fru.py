#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: pellam developers
# GNU General Public License v3.0+ (see LICENSE or https://www.gnu.org/licenses/gpl-3.0.txt)

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
module: fru
short_description: Bring a FRU inventory device to a FRU description file
description:
  - Compares the device the description file names (or the devices at I(addresses)) with the
    file (C(pellam --compare /FRU)); only when they differ is the file written and verified
    (C(pellam /FRU)).
  - Both runs use C(--json); whether the device differed, what was written, the backups and
    the failure's message are read from their result object.
  - In check mode only the compare runs.
author: pellam developers
extends_documentation_fragment:
  - pellam.bmc.connection
  - pellam.bmc.connection.backup
options:
  file:
    description: The FRU description file, for example C(BOARD.FRU).
    type: path
    required: true
  addresses:
    description:
      - Device addresses (two hex digits each) that replace the file's own, programmed in turn.
    type: list
    elements: str
notes:
  - Writing the board area stamps it with the current time as its manufacturing date, as
    C(pellam /FRU) does; a device that already agrees with the file keeps its date.
  - A device whose stored image is damaged cannot be compared; the task fails with the
    programs' message (C(pellam /D FRU) names the damaged area).
'''

EXAMPLES = r'''
- name: The board's FRU as in the package
  pellam.bmc.fru:
    file: /srv/pkg/fru/BOARD.FRU

- name: The front panel EEPROM of every rack server, over the network
  pellam.bmc.fru:
    file: /srv/pkg/fru/PANEL.FRU
    host: "{{ bmc_address }}"
    user: "{{ bmc_user }}"
    password: "{{ bmc_password }}"
  delegate_to: localhost
'''

RETURN = r'''
differed:
  description: Whether the device differed from the file before the task.
  returned: always
  type: bool
rc:
  description: Exit code of the write.
  returned: when the file was written
  type: int
backups:
  description:
    - The files in I(backup_dir) holding what each FRU device held before it was written
      (also on a failed task).
  returned: when something was written
  type: list
  elements: str
stdout_lines:
  description:
    - What the last run of pellam printed, its text (which goes to standard error, beside the
      JSON result on standard output).
  returned: always
  type: list
  elements: str
result:
  description:
    - The result object of the last pellam run (C(pellam --json), schema
      C(pellam-run-result.schema.json)) - its code, error line and exit code, every target
      with what was compared, written, skipped or restored, the backups made.
  returned: always
  type: dict
'''

import os
import re

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.pellam.bmc.plugins.module_utils.bmc_tools import (
    BACKUP_ARGS, BmcTools, connection_args, converge)


def main():
    module = AnsibleModule(
        argument_spec=connection_args(
            file=dict(type='path', required=True),
            addresses=dict(type='list', elements='str'),
            **BACKUP_ARGS
        ),
        supports_check_mode=True,
    )
    params = module.params
    path = params['file']
    if not os.path.isfile(path):
        module.fail_json(msg='no FRU description file %s' % path)
    addresses = params['addresses'] or []
    for address in addresses:
        if not re.match(r'^[0-9A-Fa-f]{2}$', address):
            module.fail_json(msg='an address is two hex digits, not %r' % address)
    mode_args = ['/FRU', os.path.basename(path)] + addresses
    result = converge(module, BmcTools(module), 'FRU device', mode_args,
                      os.path.dirname(os.path.abspath(path)))
    module.exit_json(**result)


if __name__ == '__main__':
    main()
