# shellcheck shell=bash disable=SC2034,SC2054,SC2154 # variables and functions read by tests/peer/run
case_about="SDR on ipmi_sim: /D SDR shows what ipmitool reads, the type 12h record saves as hex data and loads back, /SDR fails without Partial Add"
# ipmi_sim holds the records of its command file (main_sdr_add; record IDs
# from 0001h), and ipmitool's sdr dump on the host reads them before the
# guest runs and after it. ipmi_sim answers C1h to Enter/Exit SDR Repository
# Update Mode and to Partial Add SDR. Its Clear SDR Repository answers
# "erase completed" (01h) to the initiate request but removes nothing, and
# a get-erasure-status request (action 00h) kills the simulator: /SDR must
# not poll when the erase already reports completion. So /SDR clears (one
# attempt, 10 s settle in real time), the first Partial Add fails silently,
# the read-back finds all the old records and the comparison fails with 169
# (exit code 7). The repository afterwards holds exactly what it held before.
# shellcheck source=tests/peer/sdr_peer.sh
. "$here/sdr_peer.sh"
# shellcheck source=tests/peer/ipmi_sim/peer.sh
. "$here/ipmi_sim/peer.sh"

case_setup() {
  local dir=$1
  { grep -v '^mc_enable' "$here/ipmi_sim/bmc.emu"
    "$records" emu all
    grep '^mc_enable' "$here/ipmi_sim/bmc.emu"; } >"$dir/bmc.emu"
  ipmi_sim_start "$dir" "$dir/bmc.emu" || return 1
  if ! sim_ipmitool sdr dump "$dir/before.bin" >/dev/null 2>&1; then
    ipmi_sim_stop
    echo "ipmitool could not dump ipmi_sim's SDR repository"
    return 1
  fi
  "$records" display-file "$dir/before.bin" >"$dir/display.expected"
}
case_teardown() {
  [ -n "${sim_pid:-}" ] || return 0
  sim_ipmitool sdr dump "$1/after.bin" >/dev/null 2>&1 || true
  ipmi_sim_stop
}
case_guest() {
  echo 'run show pellam /D SDR'
  echo 'run save pellam /S saved.sdr /D SDR'
  echo 'run savedhex xxd -p saved.sdr'
  guest_package
  echo 'run load pellam /SDR peer.sdr'
  echo 'run after pellam /D SDR'
}
case_check() {
  local dir
  dir=$(dirname "$console")
  # ipmitool read what the command file gave.
  if [ "$("$records" records "$dir/before.bin")" != "$("$records" hex all 1)" ]; then
    failures+=("ipmitool's sdr dump differs from the records given to ipmi_sim")
  fi
  expect_rc show 0
  expect_display show "$dir/display.expected"
  expect_rc save 0
  expect_display save "$dir/display.expected"
  # The management controller locator (3rd record) has no save layout of
  # its own: its bytes are saved as hex data lines and the file loads back.
  expect_rc savedhex 0
  saved_file savedhex "$dir/saved.sdr"
  # (A DOS text file: lines end in CR LF.)
  local saved_text
  saved_text=$(tr -d '\r' <"$dir/saved.sdr")
  grep -Pzq '\n_SDR_TYPE\t12\n_REC_LEN\t0013\n\t[0-9A-F]{4}\t\t// Record ID\n' <<<"$saved_text" ||
    failures+=("saved.sdr: the type 12h record does not keep its header lines")
  grep -q 'Help!' <<<"$saved_text" && failures+=("saved.sdr: a record saved as Help!")
  host_reload "$dir/saved.sdr" "$dir"
  [ "$reload_rc" = 0 ] || failures+=("host reload: exit code $reload_rc, expected 0")
  reload_in '^SDR file was successfully written!$'
  # Loading the package: the repository backed up, one clear, the first
  # Partial Add refused, the old records read back; then the backup goes back
  # the same way, which ipmi_sim refuses as well (its refusal is said then).
  expect_rc load 7
  expect_in load '^SDR backup saved to SDR-IMBDEVICE-FF-20-'
  expect_in load '^Clearing SDR Repository\.\.\.$'
  expect_in load '^Writing SDR Record #1    $'
  refute_in load 'Writing SDR Record #2'
  expect_in load '^Reading SDR Repository\.\.\.\.$'
  expect_in load '^Error, SDR file unsuccessfully written$'
  expect_in load '^Restoring the SDR repository from SDR-IMBDEVICE-FF-20-'
  refute_in load 'No Sensor Data Records|^SDR file was successfully|Programming complete'
  # Afterwards: the same records, in the guest and for ipmitool.
  expect_rc after 0
  expect_display after "$dir/display.expected"
  if ! cmp -s "$dir/before.bin" "$dir/after.bin"; then
    failures+=("ipmitool's sdr dump after the guest differs from the one before")
  fi
}
