# shellcheck shell=bash disable=SC2034,SC2054 # variables and functions read by tests/peer/run
case_about="pc without a BMC: pellam exits 5 after the usage text, the viewer's open gives -400"
# KCS reads FFh. i440fx has no 00:1F.3: the PCI BIOS word call succeeds
# there with FFFFh (a read of an absent function), which detection takes as
# no controller, so the interface kind stays 1: the usage text is the BMC
# variant, exit code 5 and no error line. The viewer's PCI scan finds no
# listed controller: -400 and the state stays 1 (KCS).
case_guest() {
  echo 'run usage pellam'
  echo 'run smb pellam /D SMB'
  echo 'run open vantrelprobe open'
}
case_check() {
  expect_rc usage 5
  expect_in usage '^ Pellam Load Utility Version 6\.7 $'
  expect_in usage '^Usage:  PELLAM $'
  expect_in usage '^        /d \{smb,fru,sdr\}      Only displays requested area\. $'
  expect_in usage "^Note: Users may alternatively use a '-' instead of the '/'\. \$"
  refute_in usage '^Error'
  expect_rc smb 5
  expect_in smb '^Error, could not detect BMC through ISA/SMBUS driver$'
  refute_in smb '^Displaying SM BIOS Area'
  expect_rc open 1
  expect_in open '^open result -400 state 1 version 0 smbus 0000 took [0-9]+ ms$'
}
