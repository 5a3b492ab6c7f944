# shellcheck shell=bash disable=SC2034,SC2054,SC2154 # variables and functions read by tests/peer/run
case_about="SEL on QEMU's BMC: entries added in the guest are saved by vantrel /save (hex and decoded), /clear empties the SEL"
# QEMU's BMC starts with an empty SEL (record IDs from 0000h, time stamps
# from its own clock): the guest adds two system events through
# vantrelprobe (Add SEL Entry), the viewer saves them and clears the SEL,
# and a Get SEL Info afterwards counts 0.
case_qemu=(-device ipmi-bmc-sim,id=bmc0 -device isa-ipmi-kcs,bmc=bmc0)

case_guest() {
  # Record ID, type 02h, time stamp, generator 20h, EvM 04h, sensor type,
  # sensor number, direction/type, event data 1-3.
  echo 'run add1 vantrelprobe exchange 0A 44 00 00 02 00 00 00 00 20 00 04 01 30 01 59 00 00'
  echo 'run add2 vantrelprobe exchange 0A 44 00 00 02 00 00 00 00 20 00 04 0C 01 6F 00 00 00'
  echo 'run hex vantrel /save raw.txt /hex </dev/null'
  echo 'run raw cat raw.txt'
  echo 'run save vantrel /save sel.txt </dev/null'
  echo 'run saved cat sel.txt'
  echo 'run clear vantrel /clear </dev/null'
  echo 'run info vantrelprobe exchange 0A 40'
}
case_check() {
  expect_rc add1 0
  expect_rc add2 0
  expect_rc hex 0
  local rows
  rows=$(section raw | tr -d '\r' | awk '/^ID: / { print $2 $3, $17, $19, $21 }')
  [ "$rows" = "$(printf '0000 01 30 01\n0100 0C 01 6F')" ] ||
    failures+=("raw rows: [$(tr '\n' '|' <<<"$rows")], expected the two added entries")
  expect_rc save 0
  expect_in saved $'^1 *\t[0-9]{2}/[0-9]{2}/[0-9]{4} [0-9:]{8}\tTemperature #30h'
  expect_in saved $'^2 *\t[0-9]{2}/[0-9]{2}/[0-9]{4} [0-9:]{8}\tMemory #01h'
  expect_rc clear 0
  # Get SEL Info: version 51h, then the entry count (LSB first) 0.
  expect_in info 'cc 00 data 51 00 00 '
}
