# shellcheck shell=bash disable=SC2034,SC2054,SC2154 # variables and functions read by tests/peer/run
case_about="a KCS interface left in its error state by another host program: the next pellam and viewer runs recover it"
# bmcprobe kcs-break gives up in the middle of an answer (a data byte that
# is not READ): QEMU's KCS then stays in its error state, and a new
# WRITE_START does not leave it. Each program runs the KCS error exit first
# and talks to the BMC as usual.
case_qemu=(-device ipmi-bmc-sim,id=bmc0 -device isa-ipmi-kcs,bmc=bmc0)
case_guest() {
  echo 'run break1 bmcprobe kcs-break'
  echo 'run pellam pellam /?'
  echo 'run break2 bmcprobe kcs-break'
  echo 'run viewer vantrelprobe exchange 06 01'
  echo 'run after bmcprobe kcs'
}
case_check() {
  local label
  for label in break1 break2; do
    expect_rc "$label" 0
    expect_in "$label" '^kcs-break status 0CA3h=C[0-9A-F]$'
  done
  expect_rc pellam 0
  refute_in pellam 'could not detect BMC'
  expect_rc viewer 0
  expect_in viewer '^exchange result 0 netfn 07 lun 0 cmd 01 cc 00 '
  expect_in after '^kcs status 0CA3h=00 '
}
