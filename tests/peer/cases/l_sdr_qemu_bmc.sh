# shellcheck shell=bash disable=SC2034,SC2054,SC2154 # variables and functions read by tests/peer/run
case_about="SDR on QEMU's BMC: /D SDR shows the preloaded records, /S saves a file the host loads back, /SDR fails without Partial Add"
# QEMU's BMC holds the records of sdrfile= (record IDs from 0000h; its
# Get SDR needs no reservation at offset 0). It clears its repository, but
# answers C1h to Enter/Exit SDR Repository Update Mode and to Partial Add
# SDR, and CCh to Add SDR. So /SDR clears (one attempt: the erase reports
# "completed" at once, no status poll; the 10 s settle of the clear is real
# time here), the first Partial Add fails silently (no record read yet, so
# completion codes are not reported), the read-back finds the repository
# empty and the comparison fails with 169 (exit code 7). The repository is
# empty afterwards: the records preloaded are gone, none were written.
# shellcheck source=tests/peer/sdr_peer.sh
. "$here/sdr_peer.sh"

case_setup() {
  "$records" bin plain 0 "$1/preload.bin"
  "$records" display plain 0 >"$1/display.expected"
  case_qemu=(-device "ipmi-bmc-sim,id=bmc0,sdrfile=$1/preload.bin" -device isa-ipmi-kcs,bmc=bmc0)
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
  expect_rc show 0
  expect_display show "$dir/display.expected"
  # The save run shows the same and writes the file first.
  expect_rc save 0
  expect_display save "$dir/display.expected"
  expect_rc savedhex 0
  saved_file savedhex "$dir/saved.sdr"
  # A DOS text file: lines end in CR LF.
  local saved_text
  saved_text=$(tr -d '\r' <"$dir/saved.sdr")
  # After /D without a description file: format 1.4 header, the version
  # text from the last OEM record ("... 1.20"); the data length runs from
  # the first record's ID (bytes 0-1 read MS byte first) to the end of the
  # last record under the same reading.
  local last
  read -ra last <<<"$("$records" hex plain 0 | tail -n 1)"
  local data_len
  data_len=$(printf '%04X' $(((0x${last[0]} * 256 + 0x${last[1]} + 0x${last[4]} + 5) & 0xFFFF)))
  for line in "_LF_VERSION    '1.20'" "_LF_FMT_VER    '1.40'" "_IPMI_VERSION  '0.90'" \
    "_START_ADDR    0000" "_DATA_LEN      $data_len"; do
    grep -Fxq -- "$line" <<<"$saved_text" || failures+=("saved.sdr: no line $line")
  done
  # Loaded on the host, the file programs and verifies, and the host's
  # repository then holds the preloaded records (the host numbers them).
  host_reload "$dir/saved.sdr" "$dir"
  [ "$reload_rc" = 0 ] || failures+=("host reload: exit code $reload_rc, expected 0")
  reload_in '^SDR file was successfully written!$'
  if [ "$("$records" machine-records "$dir/host.json")" != "$("$records" bodies plain)" ]; then
    failures+=("host reload: the host's repository does not hold the preloaded records")
  fi
  # Loading the package: cleared, the first Partial Add refused, nothing read back.
  expect_rc load 7
  expect_in load '^Clearing SDR Repository\.\.\.$'
  expect_in load '^Writing SDR Record #1    $'
  refute_in load 'Writing SDR Record #2'
  expect_in load '^Reading SDR Repository\.$'
  expect_in load '^No Sensor Data Records found on the server $'
  expect_in load '^Error, SDR file unsuccessfully written$'
  refute_in load 'bad completion code|^SDR file was successfully|Programming complete'
  # Afterwards the repository is empty.
  expect_rc after 0
  expect_in after '^No Sensor Data Records found on the server $'
  refute_in after 'Displaying SDR area'
}
