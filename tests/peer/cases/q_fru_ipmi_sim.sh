# shellcheck shell=bash disable=SC2034,SC2154 # variables and functions read by tests/peer/run
case_about="FRU on ipmi_sim: /D FRU shows what ipmitool fru print shows; /FRU of the example board file over it, read back by ipmitool"
# ipmi_sim's FRU 0 (2 KB, writable, kept in a file) first holds the simulated
# server board's image: the guest shows it. Then the guest programs the
# example BOARD.FRU over it (every area of the file is written, then read
# back and compared), runs it once more over its own result, and ipmitool
# on the host reads the programmed fields. ipmitool's listing leaves out
# the FRU File ID fields, so they are left out of the comparison.
# shellcheck source=tests/peer/fru_peer.sh
. "$here/fru_peer.sh"

case_setup() {
  local dir=$1
  ipmi_sim_with_fru "$dir" || return 1
  if ! sim_ipmitool fru print 0 >"$dir/before.txt" 2>&1; then
    ipmi_sim_stop
    echo "ipmitool could not read ipmi_sim's FRU 0"
    return 1
  fi
}
case_teardown() {
  [ -n "${sim_pid:-}" ] || return 0
  sim_ipmitool fru print 0 >"$1/after.txt" 2>&1 || true
  ipmi_sim_stop
}
case_guest() {
  echo 'run show pellam /D FRU'
  echo "cat >BOARD.FRU <<'FRU'"
  tr -d '\r' <"$here/../../examples/fru/BOARD.FRU"
  echo 'FRU'
  echo 'echo y >yes.txt'
  echo 'run program pellam /FRU BOARD.FRU <yes.txt'
  echo 'run again pellam /FRU BOARD.FRU </dev/null'
  echo 'run after pellam /D FRU'
}
case_check() {
  local dir
  dir=$(dirname "$console")
  expect_rc show 0
  expect_same_fru_fields show "$dir/before.txt" no-file-id
  expect_rc program 0
  expect_in program 'FRU File Area\(s\) successfully loaded into FRU memory\.'
  expect_in program 'Programming complete, reboot server for normal operation'
  # The second run finds its own header: no question, the same bytes again.
  expect_rc again 0
  refute_in again '\[Y/N\]'
  expect_in again 'FRU File Area\(s\) successfully loaded into FRU memory\.'
  expect_rc after 0
  expect_same_fru_fields after "$dir/after.txt" no-file-id
  grep -q 'CS2400CHS' "$dir/after.txt" || failures+=("ipmitool: no chassis part number after /FRU")
  grep -q 'QCHS80110007' "$dir/after.txt" || failures+=("ipmitool: no programmed chassis serial")
}
