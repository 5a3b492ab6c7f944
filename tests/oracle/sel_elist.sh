#!/usr/bin/env bash
# Oracle: the sensor type and event meaning the viewer's decoder shows for a
# set of standard events agree with ipmitool's "sel elist". The events are
# added to OpenIPMI's ipmi_sim over RMCP+ on 127.0.0.1, read back as bytes,
# loaded into a simulated board and read by the viewer's own SEL walk.
# Exit 77 (skipped) when ipmi_sim or ipmitool is not installed.
#   sel_elist.sh BIN_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")/../peer" && pwd)
for tool in ipmi_sim ipmitool ss; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
# shellcheck source-path=SCRIPTDIR source=../peer/ipmi_sim/peer.sh
. "$here/ipmi_sim/peer.sh"
dir=$(mktemp -d)
trap 'ipmi_sim_stop; rm -rf "$dir"' EXIT
if ! ipmi_sim_start "$dir" "$here/ipmi_sim/bmc.emu" >"$dir/start.txt"; then
  echo "skipped: $(cat "$dir/start.txt")"
  exit 77
fi

# EvMRev 04h, generator 0020h: sensor type, number, direction/type, ED1-3.
events=(
  "01 30 01 59 5A 50"  # temperature, upper critical going high
  "01 30 81 59 50 50"  # ... deasserted
  "02 41 01 52 AA AB"  # voltage, lower critical going low
  "07 08 6F 00 FF FF"  # processor IERR
  "07 09 6F 01 FF FF"  # processor thermal trip
  "0C 0A 6F 00 FF FF"  # memory correctable ECC
  "0C 0A 6F 01 FF FF"  # memory uncorrectable ECC
  "08 0D 6F 01 FF FF"  # power supply failure
  "1D 05 6F 00 FF FF"  # system boot: power up
  "23 01 6F 01 FF FF"  # watchdog 2: hard reset
  "10 02 6F 02 FF FF"  # event log cleared
  "04 20 03 01 00 00"  # two-state: state asserted, ED2 and ED3 unspecified
  "0F 04 6F 00 00 00"  # system firmware error, ED2 and ED3 unspecified
)
sim_ipmitool sel clear >/dev/null
sleep 0.5
for event in "${events[@]}"; do
  # shellcheck disable=SC2046,SC2086 # the bytes are separate arguments
  sim_ipmitool raw 0x0a 0x44 0x00 0x00 0x02 0 0 0 0 0x20 0x00 0x04 $(printf ' 0x%s' $event) >/dev/null
done

# Only the entry lines: "ID | date | time | sensor | event | direction".
elist=$(sim_ipmitool sel elist 2>/dev/null | grep -E '^ *[0-9a-fA-F]+ *[|]' || true)
machine=$dir/machine.json
"$bin/bmcsim" new none "$machine" >/dev/null 2>&1
sed -i 's/"interface": *"none"/"interface": "kcs"/' "$machine"
ids=$(awk -F'|' '{ gsub(/ /, "", $1); print $1 }' <<<"$elist")
for id in $ids; do
  value=$((16#$id))
  raw=$(sim_ipmitool raw 0x0a 0x43 0 0 $((value & 255)) $((value >> 8)) 0 0xff | tr -d ' \n')
  "$bin/bmcsim" add-sel "$machine" "${raw:4:32}"
done
decoded=$(cd "$bin" && BMC_MACHINE=$machine "$bin/vantrelprobe" sel vivurir.str)

norm() { tr '[:upper:]' '[:lower:]' | tr -cd 'a-z0-9'; }
# Field N of a line split at "|", without the blanks around it.
field() { awk -F'|' -v n="$2" '{ gsub(/^ +| +$/, "", $n); print $n }' <<<"$1"; }
fail=0
count=$(wc -l <<<"$elist")
rows=$(grep -c ' | ' <<<"$decoded" || true)
if [ "$count" -ne "${#events[@]}" ] || [ "$rows" -ne "$count" ]; then
  echo "FAIL: ${#events[@]} events added, ipmitool lists $count, the viewer shows $rows"
  printf '%s\n%s\n' "$elist" "$decoded"
  exit 1
fi
for i in $(seq 1 "$count"); do
  theirs=$(sed -n "${i}p" <<<"$elist")
  ours=$(grep ' | ' <<<"$decoded" | sed -n "${i}p")
  their_sensor=$(field "$theirs" 4)
  their_event=$(field "$theirs" 5)
  their_dir=$(field "$theirs" 6)
  our_sensor=$(field "$ours" 3)
  our_event=$(field "$ours" 4)
  # Sensor type names and numbers: "Watchdog2 #0x01" against "Watchdog 2 #01h".
  their_type=$(norm <<<"${their_sensor%% #*}")
  our_type=$(norm <<<"${our_sensor%% #*}")
  their_hex=${their_sensor##*#0x}
  our_hex=${our_sensor##*#}
  their_number=$((16#${their_hex:0:2}))
  our_number=$((16#${our_hex:0:2}))
  # The event: ipmitool's words, without punctuation, inside the viewer's.
  case $our_event in
  *" - deasserted") our_dir=Deasserted ;;
  *) our_dir=Asserted ;;
  esac
  # Known wording differences, each of the same meaning: ipmitool names
  # sensor type 0Fh "System Firmwares" and a firmware error without an
  # error code (ED2 unspecified) "Unknown Error".
  case $their_type in systemfirmwares) their_type=systemfirmwareprogress ;; esac
  case "$their_event|$our_event" in
  "Unknown Error|System firmware error - asserted") their_event="System firmware error" ;;
  esac
  # A two-state event whose ED2 is unspecified reads its state alone: no
  # severity read from ED2's bits.
  exact_ok=1
  case $their_event in
  "State Asserted" | "State Deasserted")
    [ "$(norm <<<"$our_event")" = "$(norm <<<"$their_event - $our_dir")" ] || exact_ok=0
    ;;
  esac
  if [ "$exact_ok" = 0 ] || [ "$their_type" != "$our_type" ] || [ "$their_number" != "$our_number" ] ||
    [[ "$(norm <<<"$our_event")" != *"$(norm <<<"$their_event")"* ]] ||
    [ "$their_dir" != "$our_dir" ]; then
    echo "FAIL: ipmitool: $theirs"
    echo "      viewer:   $ours"
    fail=1
  else
    echo "ok: $their_sensor / $their_event / $their_dir == $our_sensor / $our_event"
  fi
done
exit $fail
