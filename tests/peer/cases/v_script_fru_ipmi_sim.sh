# shellcheck shell=bash disable=SC2034,SC2054,SC2154 # variables and functions read by tests/peer/run
case_about="script on ipmi_sim: PROBE BMC_TYPE and BOARD_ID (SeaBIOS type 2 product) decide, then FRUNAME/FRUAREA/FRUFIELD program FRU 0 over KCS and compare it again; ipmitool fru print 0 on the host shows the fields"
# ipmi_sim's FRU 0 first holds the simulated server board's image. The
# guest's script programs the example BOARD.FRU (every area its header
# names) only when the KCS BMC answers and the baseboard is "PeerBoard"; the
# board serial number comes from the script, the other fields from the file.
# (The probes end with a carriage-return line, so the next text shares its
# console line.) A second script asks for
# another board and writes nothing.
# shellcheck source=tests/peer/fru_peer.sh
. "$here/fru_peer.sh"

case_setup() {
  local dir=$1
  ipmi_sim_with_fru "$dir" || return 1
  case_qemu+=(-smbios type=2,manufacturer=Peer,product=PeerBoard)
}
case_teardown() {
  [ -n "${sim_pid:-}" ] || return 0
  sim_ipmitool fru print 0 >"$1/after.txt" 2>&1 || true
  ipmi_sim_stop
}
script() { # BOARD [COMPARE]
  local mode=${2:-}
  cat <<CFG
PROBE BMC_TYPE
PROBE BOARD_ID $1
FOUND MATCH OTHER
IFSET BMC_TORVALE MATCH
    DISPLAY "Programming the board FRU"
    FRUNAME BOARD.FRU
    FRUAREA HEADER${mode:+ $mode}
    FRUAREA CHASSIS${mode:+ $mode}
    FRUFIELD CT @DEF
    FRUFIELD P# @DEF
    FRUFIELD S# @DEF
    FRUAREA BOARD${mode:+ $mode}
    FRUFIELD MN @DEF
    FRUFIELD PN @DEF
    FRUFIELD S# SCRIPT-SN-0042
    FRUFIELD P# @DEF
    FRUFIELD ID @DEF
    FRUAREA PRODUCT${mode:+ $mode}
    FRUFIELD MN @DEF
    FRUFIELD PN @DEF
    FRUFIELD P# @DEF
    FRUFIELD PV @DEF
    FRUFIELD S# @DEF
    FRUFIELD AT @DEF
    FRUFIELD ID @DEF
    FRUAREA MULTIREC 1${mode:+ $mode}
    FRUAREA MULTIREC 2${mode:+ $mode}
    FRUAREA MULTIREC 3${mode:+ $mode}
ELSE
    DISPLAY "Not this package's board"
ENDIF
CFG
}
case_guest() {
  echo "cat >BOARD.FRU <<'FRU'"
  tr -d '\r' <"$here/../../examples/fru/BOARD.FRU"
  echo 'FRU'
  echo "cat >OTHER.CFG <<'CFG'"
  script OtherBoard
  echo 'CFG'
  echo "cat >PEER.CFG <<'CFG'"
  script PeerBoard
  echo 'CFG'
  echo 'run other pellam /CFG OTHER.CFG'
  echo 'run peer pellam /CFG PEER.CFG'
  echo "cat >VERIFY.CFG <<'CFG'"
  script PeerBoard COMPARE
  echo 'CFG'
  echo 'run verify pellam /CFG VERIFY.CFG'
  echo 'run after pellam /D FRU'
}
case_check() {
  local dir
  dir=$(dirname "$console")
  expect_rc other 0
  expect_in other "Not this package's board$"
  refute_in other 'FRU IMBDEVICE|Loading'
  expect_rc peer 0
  expect_in peer 'Programming the board FRU$'
  expect_in peer 'FRU File Area\(s\) successfully loaded into FRU memory\.'
  # The same script with every area compared: no difference.
  expect_rc verify 0
  expect_in verify 'Verification of FRU Area\(s\) Succeeded!'
  refute_in verify 'Writing FRU|different'
  expect_rc after 0
  expect_same_fru_fields after "$dir/after.txt" no-file-id
  grep -Eq '^ *Board Serial *: SCRIPT-SN-0042$' "$dir/after.txt" ||
    failures+=("ipmitool: the board serial number is not the script's")
  grep -Eq '^ *Chassis Part Number *: CS2400CHS$' "$dir/after.txt" ||
    failures+=("ipmitool: no chassis part number from the file")
}
