# shellcheck shell=bash disable=SC2034,SC2054 # variables and functions read by tests/peer/run
case_about="the viewer's memory device and processor names from the firmware's type 17 and type 4 structures"
# Two sockets (one CPU started) give two type 4 structures, "CPU 0" and
# "CPU 1": the name is the first word. -m 256 gives one memory device, its
# device locator "PeerSlot 0" and bank locator "PeerBank": they differ, so
# the name is both with a trailing blank.
case_qemu=(
  -smp 1,sockets=2,maxcpus=2
  -smbios type=17,loc_pfx=PeerSlot,bank=PeerBank
)
case_guest() {
  echo 'run names vantrelprobe names'
  echo 'run smbios bmcprobe smbios'
}
case_check() {
  expect_rc smbios 0
  expect_string smbios 17 "PeerSlot 0"
  expect_string smbios 17 PeerBank
  expect_string smbios 4 "CPU 0"
  [ "$(section smbios | grep -c '^type 4 ')" -eq 2 ] ||
    failures+=("smbios: expected two type 4 structures")
  [ "$(section smbios | grep -c '^type 17 ')" -eq 1 ] ||
    failures+=("smbios: expected one type 17 structure")
  expect_rc names 0
  expect_in names '^memory 0 "PeerSlot 0 PeerBank "$'
  expect_in names '^memory 1 none$'
  expect_in names '^memory 3 none$'
  expect_in names '^processor 0 "CPU"$'
  expect_in names '^processor 1 "CPU"$'
}
