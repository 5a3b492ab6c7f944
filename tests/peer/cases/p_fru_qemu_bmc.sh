# shellcheck shell=bash disable=SC2034,SC2054,SC2154 # variables and functions read by tests/peer/run
case_about="FRU on QEMU's BMC: /D FRU of the device frudatafile= fills shows the text fields FreeIPMI's ipmi-fru reads from the same file"
# shellcheck source=tests/peer/fru_peer.sh
. "$here/fru_peer.sh"

case_setup() {
  local dir=$1
  command -v ipmi-fru >/dev/null || { echo "FreeIPMI's ipmi-fru is not installed"; return 1; }
  preset_fru_image "$dir/fru.bin" 2048
  ipmi-fru --fru-file="$dir/fru.bin" >"$dir/peer.txt" 2>&1 || { echo "ipmi-fru failed"; return 1; }
  case_qemu=(-device "ipmi-bmc-sim,id=bmc0,fruareasize=2048,frudatafile=$dir/fru.bin"
    -device isa-ipmi-kcs,bmc=bmc0)
}
case_guest() {
  echo 'run show pellam /D FRU'
  echo 'run dump pellam /DMP /D FRU'
}
case_check() {
  local dir
  dir=$(dirname "$console")
  expect_rc show 0
  expect_in show '^Board Information Area \(Version 1, Length 72\)$'
  expect_same_fru_fields show "$dir/peer.txt"
  expect_rc dump 0
}
