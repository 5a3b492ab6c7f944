# shellcheck shell=bash disable=SC2034,SC2054 # variables and functions read by tests/peer/run
case_about="SeaBIOS table in the F segment: -smbios strings of types 1, 2, 3, 11; PnP 50h/51h"
case_qemu=(
  -smbios type=1,manufacturer=PeerMaker,product=PeerSystem,version=SysV1,serial=SYS-0042
  -smbios type=2,manufacturer=BoardWorks,product=PeerBoard,version=BrdV2,serial=BRD-7
  -smbios type=3,manufacturer=CaseCo,version=ChV3,serial=CH-9,asset=TAG-5
  -smbios type=11,value=peer-oem-one,value=peer-oem-two
)
case_guest() {
  echo 'run smbios bmcprobe smbios'
  echo 'run pnp bmcprobe pnp'
}
case_check() {
  expect_rc smbios 0
  expect_in smbios '^smbios entry F[0-9A-F]{4} version 2\.[0-9]+ origin firmware .* above-1mb no$'
  expect_string smbios 1 PeerMaker
  expect_string smbios 1 PeerSystem
  expect_string smbios 1 SYS-0042
  expect_string smbios 2 BoardWorks
  expect_string smbios 2 PeerBoard
  expect_string smbios 3 CaseCo
  expect_string smbios 3 TAG-5
  expect_string smbios 11 peer-oem-one
  expect_string smbios 11 peer-oem-two
  expect_rc pnp 0
  expect_in pnp '^pnp header F[0-9A-F]{4} version 10 length 33 '
  expect_in pnp '^50h code 00 revision [0-9]{2} '
  expect_in pnp '^51h code 00 types 0 1 2 3 .*11 .*127$'
}
