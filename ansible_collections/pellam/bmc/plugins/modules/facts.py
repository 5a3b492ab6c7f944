#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: pellam developers
# GNU General Public License v3.0+ (see LICENSE or https://www.gnu.org/licenses/gpl-3.0.txt)

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
module: facts
short_description: The BMC's identity, FRU fields and a summary of its event log as host facts
description:
  - Reads the BMC's identity (C(pellam --json --bmc-info)), its FRU device
    (C(pellam --json /D FRU)) and its System Event Log (C(vantrel --json /SAVE -)) and sets the
    fact C(pellam_bmc) with the controller's Get Device ID, the chassis, board and product
    fields by name and a summary of the log.
  - Reads only; supports check mode.
author: pellam developers
extends_documentation_fragment: pellam.bmc.connection
options:
  gather:
    description: What to read.
    type: list
    elements: str
    choices: [bmc, fru, sel]
    default: [bmc, fru, sel]
notes:
  - A damaged FRU area is given as C(state=damaged) with the programs' message; its fields are
    left out.
'''

EXAMPLES = r'''
- name: What every BMC holds
  pellam.bmc.facts:

- name: Which firmware every BMC runs
  pellam.bmc.facts:
    gather: [bmc]

- name: Servers whose board serial is not yet programmed
  ansible.builtin.debug:
    msg: "{{ inventory_hostname }}"
  when: pellam_bmc.fru.board.fields['Serial Number'] | default('') == ''
'''

RETURN = r'''
ansible_facts:
  description: The facts set.
  returned: always
  type: complex
  contains:
    pellam_bmc:
      description:
        - C(bmc) with C(interface), C(device_id), C(device_revision),
          C(provides_device_sdrs), C(firmware_revision), C(firmware_update_mode),
          C(ipmi_version), C(manufacturer_id), C(product_id), C(aux_firmware) and
          C(additional_device_support) (as docs/schema/pellam-bmc-info.schema.json);
        - C(fru) with C(chassis), C(board), C(product) (each C(state), C(fields) by name, the
          board's C(manufacturing_time)) and C(multirecords) (their count); C(sel) with
          C(entries), C(first_time), C(last_time), C(last_event) and C(assertions).
      returned: always
      type: dict
'''

import json

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.pellam.bmc.plugins.module_utils.bmc_tools import (
    BmcTools, connection_args, fail_run)

EXIT_NOT_READ = 3
EMPTY_LOG = 'The System Event Log is empty.'
INFO_AREAS = ('chassis', 'board', 'product')


def json_lines(module, what, text):
    try:
        return [json.loads(line) for line in text.splitlines() if line.strip()]
    except ValueError as error:
        module.fail_json(msg='%s: not JSON: %s' % (what, error))


def area_facts(area):
    if area is None:
        return None
    facts = dict(state=area['state'])
    if area['state'] == 'ok':
        facts['fields'] = dict((field['name'], field['value']) for field in area['fields'])
        if 'manufacturing_time' in area:
            facts['manufacturing_time'] = area['manufacturing_time']
    elif area.get('error'):
        facts['message'] = area['error'].get('message')
    return facts


def bmc_facts(module, tools):
    rc, out, err = tools.run('pellam', ['--json', '--bmc-info'])
    identities = json_lines(module, 'pellam --json --bmc-info', out)
    if rc != 0 or len(identities) != 1:
        fail_run(module, "reading the BMC's identity", rc, out, err)
    return identities[0]


def fru_facts(module, tools):
    rc, out, err = tools.run('pellam', ['--json', '/D', 'FRU'])
    devices = json_lines(module, 'pellam --json /D FRU', out)
    if not devices or 'error' in devices[0]:
        fail_run(module, 'reading the FRU device', rc, out, err)
    device = devices[0]
    facts = dict((name, area_facts(device.get(name))) for name in INFO_AREAS)
    facts['multirecords'] = len(device.get('multirecords') or [])
    facts['complete'] = rc == 0
    return facts


def sel_facts(module, tools):
    rc, out, err = tools.run('vantrel', ['--json', '/SAVE', '-'])
    if rc == EXIT_NOT_READ and EMPTY_LOG in err:
        return dict(entries=0, first_time=None, last_time=None, last_event=None, assertions=0)
    if rc != 0:
        fail_run(module, 'reading the event log', rc, out, err)
    records = json_lines(module, 'vantrel --json /SAVE -', out)
    times = [r['timestamp']['iso8601'] for r in records
             if r.get('timestamp') and r['timestamp'].get('iso8601')]
    shown = [r for r in records if r.get('text')]
    return dict(
        entries=len(records),
        first_time=min(times) if times else None,
        last_time=max(times) if times else None,
        last_event=shown[-1]['text']['description'] if shown else None,
        assertions=sum(1 for r in records if r.get('direction') == 'assertion'),
    )


GATHERERS = dict(bmc=bmc_facts, fru=fru_facts, sel=sel_facts)


def main():
    module = AnsibleModule(
        argument_spec=connection_args(
            gather=dict(type='list', elements='str', choices=list(GATHERERS),
                        default=list(GATHERERS)),
        ),
        supports_check_mode=True,
    )
    tools = BmcTools(module)
    facts = dict((name, GATHERERS[name](module, tools)) for name in module.params['gather'])
    module.exit_json(changed=False, ansible_facts=dict(pellam_bmc=facts))


if __name__ == '__main__':
    main()
