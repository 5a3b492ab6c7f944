# shellcheck shell=bash disable=SC2034,SC2054,SC2154 # variables and functions read by tests/peer/run
case_about="OpenIPMI ipmi_sim as an external BMC on KCS, cross-checked with ipmitool"
# shellcheck source=tests/peer/ipmi_sim/peer.sh
. "$here/ipmi_sim/peer.sh"

case_setup() {
  ipmi_sim_start "$1" "$here/ipmi_sim/bmc.emu"
}
case_teardown() {
  ipmi_sim_stop
}
case_guest() {
  echo 'run kcs bmcprobe kcs'
}
case_check() {
  expect_rc kcs 0
  expect_in kcs '^kcs status 0CA3h=[0-9A-F]{2} data 0CA2h=[0-9A-F]{2}$'
  refute_in kcs '0CA3h=FF'
}
