# shellcheck shell=bash disable=SC2034,SC2054 # variables and functions read by tests/peer/run
case_about="QEMU's BMC on KCS: 0CA3h answers (not FFh)"
case_qemu=(-device ipmi-bmc-sim,id=bmc0 -device isa-ipmi-kcs,bmc=bmc0)
case_guest() {
  echo 'run kcs bmcprobe kcs'
}
case_check() {
  expect_rc kcs 0
  expect_in kcs '^kcs status 0CA3h=[0-9A-F]{2} data 0CA2h=[0-9A-F]{2}$'
  refute_in kcs '0CA3h=FF'
}
