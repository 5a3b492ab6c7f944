# shellcheck shell=bash disable=SC2034,SC2054 # variables and functions read by tests/peer/run
case_about="a table too big for the F segment lies above 1 MB and is read through mmap"
values=$(for i in $(seq -w 1 40); do printf ",value=peer-oem-string-%s" "$i"; done)
case_qemu=(-smbios "type=11${values}")
case_guest() {
  echo 'run smbios bmcprobe smbios'
}
case_check() {
  expect_rc smbios 0
  expect_in smbios '^smbios entry F[0-9A-F]{4} .* origin firmware .* above-1mb yes$'
  expect_string smbios 11 peer-oem-string-01
  expect_string smbios 11 peer-oem-string-40
}
