# -*- coding: utf-8 -*-
# Copyright: pellam developers
# GNU General Public License v3.0+ (see LICENSE or https://www.gnu.org/licenses/gpl-3.0.txt)

from __future__ import absolute_import, division, print_function
__metaclass__ = type


class ModuleDocFragment(object):
    # Where the modules that write FRU devices and the SDR repository keep
    # what those held.
    BACKUP = r'''
options:
  backup_dir:
    description:
      - Folder on the host the module runs on where pellam saves each FRU device's former
        contents before it writes, and the SDR repository's records before it clears it
        (C(BMC_BACKUP_DIR)); made (mode 0700) when missing.
      - C(pellam --restore-fru FILE /D FRU) writes a FRU backup back, C(pellam /SDR FILE)
        an SDR backup.
    type: path
    default: ~/.pellam/backups
'''

    # How every module of the collection reaches a BMC.
    DOCUMENTATION = r'''
options:
  bin_dir:
    description:
      - Folder holding the C(pellam) and C(vantrel) programs.
      - Default is the search path of the managed host (or of the controller with C(delegate_to)).
    type: path
  platform:
    description:
      - C(sim) runs against the simulated machine in I(machine); C(hw) against the host's own BMC.
      - Default is what the programs choose (C(BMC_PLATFORM), else C(sim)).
    type: str
    choices: [sim, hw]
  machine:
    description:
      - The simulated machine's file (C(BMC_MACHINE)), for tests and for preparing packages.
    type: path
  transport:
    description:
      - How the BMC is reached. C(dev) is the kernel's IPMI driver (in-band), C(kcs) and C(smbus)
        the host's ports, C(lan) an IPMI 2.0 RMCP+ session with the BMC at I(host).
      - Default is C(lan) when I(host) is given, else what the programs choose.
    type: str
    choices: [dev, kcs, smbus, lan]
  host:
    description:
      - The BMC's name or address, for C(lan). Usually run with C(delegate_to) the controller.
    type: str
  port:
    description: The BMC's RMCP+ port (623).
    type: int
  user:
    description: The BMC user for C(lan).
    type: str
  password:
    description:
      - The BMC user's password for C(lan). It reaches the programs through a file only the
        module's user can read, removed when the module ends; never on a command line.
    type: str
  kg_key:
    description: The BMC's K_g key for C(lan), when it has one (C(0x) and hex digits, or text).
    type: str
  cipher:
    description: The RMCP+ cipher suite (3 by default; 17 where the BMC offers it).
    type: int
  privilege:
    description: The session's privilege level.
    type: str
    choices: [USER, OPERATOR, ADMINISTRATOR]
  timeout:
    description: Milliseconds before a LAN request is sent again (1000).
    type: int
  retries:
    description: How often a LAN request is sent again (3).
    type: int
'''
