# shellcheck shell=bash disable=SC2034,SC2054 # variables and functions read by tests/peer/run
case_about="SMBIOS 3 only: a synthesized 2.x entry point finds the kernel's table"
case_machine=q35,smbios-entry-point-type=64
case_qemu=(
  -smbios type=1,manufacturer=Smb3Maker,product=Smb3System,serial=S3-1
  -smbios type=11,value=smb3-oem
)
case_guest() {
  echo 'run anchor bmcprobe mem F0000 10000'
  echo 'run smbios bmcprobe smbios'
  echo 'run pnp bmcprobe pnp'
}
case_check() {
  expect_rc smbios 0
  expect_in smbios '^smbios entry F[0-9A-F]{4} version 3\.[0-9]+ origin synthesized '
  expect_string smbios 1 Smb3Maker
  expect_string smbios 1 Smb3System
  expect_string smbios 11 smb3-oem
  # The entry point is in what read() of the F segment returns.
  expect_rc anchor 0
  expect_in anchor ': 5F 53 4D 5F [0-9A-F]{2} 1F 03 '
  expect_rc pnp 0
  expect_in pnp '^51h code 00 types 0 1 .*11 .*127$'
}
