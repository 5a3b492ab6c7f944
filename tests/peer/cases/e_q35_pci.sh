# shellcheck shell=bash disable=SC2034,SC2054 # variables and functions read by tests/peer/run
case_about="q35: SMBus controller 00:1F.3 config through mechanism 1 and the PCI BIOS word"
case_machine=q35
case_guest() {
  echo 'run id bmcprobe pci 00:1f.3 0'
  echo 'run base bmcprobe pci 00:1f.3 20'
}
case_check() {
  expect_rc id 0
  expect_in id '^pci 00:1f\.3 reg 00 mech1=29308086 bios=29308086 status=00,00$'
  expect_rc base 0
  expect_in base '^pci 00:1f\.3 reg 20 mech1=00000701 bios=00000701 status=00,00$'
}
