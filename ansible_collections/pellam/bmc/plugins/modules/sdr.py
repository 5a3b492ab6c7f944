#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: pellam developers
# GNU General Public License v3.0+ (see LICENSE or https://www.gnu.org/licenses/gpl-3.0.txt)

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
module: sdr
short_description: Bring a BMC's SDR repository to an SDR description file
description:
  - Compares the repository with the file (C(pellam --compare /SDR)); only when they differ is
    the repository cleared, programmed from the file and read back (C(pellam /SDR)).
  - Both runs use C(--json); whether the repository differed, what was written and the
    failure's message are read from their result object.
  - In check mode only the compare runs.
author: pellam developers
extends_documentation_fragment:
  - pellam.bmc.connection
  - pellam.bmc.connection.backup
options:
  file:
    description: The SDR description file, for example C(server.sdr).
    type: path
    required: true
  verify:
    description: Read the repository back after programming and compare it (C(/NV) when false).
    type: bool
    default: true
'''

EXAMPLES = r'''
- name: The sensor data records of the package
  pellam.bmc.sdr:
    file: /srv/pkg/sdr/server.sdr
'''

RETURN = r'''
differed:
  description: Whether the repository differed from the file before the task.
  returned: always
  type: bool
rc:
  description: Exit code of the programming run.
  returned: when the repository was programmed
  type: int
backups:
  description:
    - The SDR description files in I(backup_dir) holding the records the repository held
      before it was cleared (also on a failed task); C(pellam /SDR FILE) loads one back.
  returned: when the repository was programmed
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

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.pellam.bmc.plugins.module_utils.bmc_tools import (
    BACKUP_ARGS, BmcTools, connection_args, converge)


def main():
    module = AnsibleModule(
        argument_spec=connection_args(
            file=dict(type='path', required=True),
            verify=dict(type='bool', default=True),
            **BACKUP_ARGS
        ),
        supports_check_mode=True,
    )
    params = module.params
    path = params['file']
    if not os.path.isfile(path):
        module.fail_json(msg='no SDR description file %s' % path)
    result = converge(module, BmcTools(module), 'SDR repository',
                      ['/SDR', os.path.basename(path)], os.path.dirname(os.path.abspath(path)),
                      write_options=[] if params['verify'] else ['/NV'])
    module.exit_json(**result)


if __name__ == '__main__':
    main()
