# shellcheck shell=bash disable=SC2034,SC2054,SC2154 # variables and functions read by tests/peer/run
case_about="PROBE on ipmi_sim over KCS: BMC_TYPE finds the KCS BMC; SYSTEM, HWID and BOARD_ID read SeaBIOS's tables"
# ipmi_sim answers on QEMU's KCS interface; SeaBIOS builds the SMBIOS tables
# from the -smbios strings. Each probe that should find its target is paired
# with one that should not, so a probe that always (or never) finds cannot pass.
# shellcheck source=tests/peer/ipmi_sim/peer.sh
. "$here/ipmi_sim/peer.sh"

case_setup() {
  ipmi_sim_start "$1" "$here/ipmi_sim/bmc.emu" || return 1
  case_qemu+=(
    -smbios type=0,vendor=PeerBios,version=PEER.86B.0001.D01
    -smbios type=2,manufacturer=BoardWorks,product=PeerBoard,version=BrdV2,serial=BRD-7
    -smbios type=11,value=peer-platform-one,value=peer-oem-two
  )
}
case_teardown() {
  ipmi_sim_stop
}
case_guest() {
  cat <<'GUEST'
cat >probe.cfg <<'CFG'
PROBE BMC_TYPE
FOUND BMC_SEEN NO_BMC_SEEN
IFSET BMC_TORVALE BMC_SEEN
  DISPLAY "probe: BMC_TYPE found BMC_TORVALE"
ENDIF
IFSET BMC_NONE
  DISPLAY "probe: BMC_NONE"
ENDIF
PROBE BOARD_ID peerboard
FOUND BOARD_YES BOARD_NO
IFSET BOARD_YES
  DISPLAY "probe: BOARD_ID PeerBoard found"
ENDIF
PROBE BOARD_ID OtherBoard
FOUND OTHER_YES OTHER_NO
IFSET OTHER_NO
  DISPLAY "probe: BOARD_ID OtherBoard not found"
ENDIF
PROBE SYSTEM PEER
FOUND BIOS_YES BIOS_NO
IFSET BIOS_YES
  DISPLAY "probe: SYSTEM PEER found"
ENDIF
PROBE SYSTEM CS24
FOUND CS24_YES CS24_NO
IFSET CS24_NO
  DISPLAY "probe: SYSTEM CS24 not found"
ENDIF
PROBE HWID platform-one
FOUND HWID_YES HWID_NO
IFSET HWID_YES
  DISPLAY "probe: HWID platform-one found"
ENDIF
PROBE HWID platform-three
FOUND HWID3_YES HWID3_NO
IFSET HWID3_NO
  DISPLAY "probe: HWID platform-three not found"
ENDIF
CFG
GUEST
  echo 'run probe pellam /CFG probe.cfg'
  echo 'run trace pellam /TST /CFG probe.cfg'
}
case_check() {
  expect_rc probe 0
  expect_in probe 'probe: BMC_TYPE found BMC_TORVALE$'
  refute_in probe 'probe: BMC_NONE'
  expect_in probe 'probe: BOARD_ID PeerBoard found$'
  expect_in probe 'probe: BOARD_ID OtherBoard not found$'
  expect_in probe 'probe: SYSTEM PEER found$'
  expect_in probe 'probe: SYSTEM CS24 not found$'
  expect_in probe 'probe: HWID platform-one found$'
  expect_in probe 'probe: HWID platform-three not found$'
  # With /TST the BIOS string, cut at its first ".", is shown.
  expect_rc trace 0
  expect_in trace '^BIOS String = PEER$'
}
