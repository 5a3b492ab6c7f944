#!/usr/bin/env bash
# shellcheck disable=SC2034 # rc_LABEL variables are read through expect_rc
# pellam and vantrel over BMC_TRANSPORT=lan against OpenIPMI's ipmi_sim on
# 127.0.0.1, with ipmitool over the same LAN channel as the oracle. The
# password reaches the programs in a file (BMC_PASSWORD_FILE) and ipmitool
# in its environment, never on a command line.
#   lan_ipmi_sim.sh BIN_DIR CASE     CASE: sdr, fru, sel, master, identity, faults or sigkill
# Exit 77 (skipped) when ipmi_sim or ipmitool is not installed.
set -euo pipefail
bin=$(cd "$1" && pwd)
case_name=$2
src=$(cd "$(dirname "$0")/../.." && pwd)
here=$src/tests/peer
for tool in ipmi_sim ipmitool ss python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
# shellcheck source-path=SCRIPTDIR source=../peer/ipmi_sim/peer.sh
. "$here/ipmi_sim/peer.sh"
build=$(dirname "$bin") # read by fru_peer.sh
# shellcheck source-path=SCRIPTDIR source=../peer/fru_peer.sh
. "$here/fru_peer.sh"
records=$here/sdr_records.py
dir=$(mktemp -d)
trap 'kill -CONT "${sim_pid:-}" 2>/dev/null || true; ipmi_sim_stop; [ -n "${LAN_KEEP:-}" ] || rm -rf "$dir"' EXIT
cd "$dir"
export TZ=UTC LC_ALL=C
failures=()
fail() { failures+=("$*"); }

start_sim() { # EMU
  if ! ipmi_sim_start "$dir" "$1" >"$dir/start.txt"; then
    echo "skipped: $(cat "$dir/start.txt")"
    exit 77
  fi
  umask 077
  printf '%s\n' "$sim_password" >"$dir/password"
}

# Runs a program over the LAN session: LABEL PROGRAM ARGS...; output in
# LABEL.out, standard error in LABEL.err, exit code in rc_LABEL.
lan() {
  local label=$1 program=$2
  shift 2
  local rc=0
  env BMC_TRANSPORT=lan BMC_HOST=127.0.0.1 BMC_PORT="$lan_port" BMC_USER=admin \
    BMC_PASSWORD_FILE="$dir/password" BMC_SCREEN=headless "${lan_env[@]}" \
    "$bin/$program" "$@" >"$label.out" 2>"$label.err" </dev/null || rc=$?
  printf -v "rc_$label" '%s' "$rc"
}
lan_env=()

expect_rc() { # LABEL CODE
  local var="rc_$1"
  [ "${!var}" = "$2" ] || fail "$1: exit code ${!var}, expected $2: $(head -c 400 "$1.err" "$1.out" | tr '\n' '|')"
}
expect_in() { # LABEL PATTERN (output and standard error)
  grep -Eq -- "$2" "$1.out" "$1.err" || fail "$1: no line matching '$2'"
}
refute_in() {
  ! grep -Eq -- "$2" "$1.out" "$1.err" || fail "$1: a line matches '$2'"
}
# The secret appears in no output of any run.
no_password() {
  local file
  for file in "$dir"/*.out "$dir"/*.err; do
    ! grep -qF -- "$sim_password" "$file" || fail "$(basename "$file"): shows the password"
  done
}

case_sdr() {
  { grep -v '^mc_enable' "$here/ipmi_sim/bmc.emu"
    "$records" emu all
    grep '^mc_enable' "$here/ipmi_sim/bmc.emu"; } >bmc.emu
  start_sim bmc.emu
  sim_ipmitool sdr dump before.bin >/dev/null
  "$records" display-file before.bin >display.expected
  lan show pellam /D SDR
  expect_rc show 0
  awk '/^Reading SDR Repository\./ { on = 1 } on' show.out >display.got
  cmp -s display.got display.expected ||
    fail "/D SDR differs from ipmitool's records: $(diff display.got display.expected | head -3 | tr '\n' '|')"
  # The trace shows the bytes as on KCS: Get Device ID, one Reserve SDR
  # Repository for the pass, Get SDR with the reservation: the first record
  # asked for whole (59 bytes), refused, then in the 29 bytes the simulator
  # takes.
  lan trace pellam /TST /D SDR
  expect_rc trace 0
  expect_in trace '^Snd: 18 01 $'
  expect_in trace '^Rec: 1C 01 00 '
  [ "$(grep -c '^Snd: 28 22 $' trace.out)" = 1 ] ||
    fail "trace: $(grep -c '^Snd: 28 22 $' trace.out) Reserve SDR Repository requests, expected 1"
  expect_in trace '^Snd: 28 23 [0-9A-F]{2} [0-9A-F]{2} 00 00 00 3B $'
  expect_in trace '^Snd: 28 23 [0-9A-F]{2} [0-9A-F]{2} 00 00 00 1D $'
  # ipmi_sim has no Partial Add SDR (C1h), and its Add SDR, which the
  # writing then tries, refuses the records (80h: it reads the length from
  # the wrong byte): the package fails, and the repository holds what it
  # held.
  "$records" package >peer.sdr
  lan load pellam /SDR peer.sdr
  expect_rc load 7
  expect_in load '^Error, SDR file unsuccessfully written'
  refute_in load 'successfully written!|Programming complete'
  sim_ipmitool sdr dump after.bin >/dev/null
  cmp -s before.bin after.bin || fail "the repository changed after the failed /SDR"
  # What has no LAN form says so and ends non-zero.
  lan table pellam /D TBL
  lan smbios pellam /D SMB
  printf 'MBMC_RMW 0100 F0 03\r\n' >rmw.cfg
  printf 'MBMC_PGM 0100 5A\r\n' >pgm.cfg
  lan rmw pellam /CFG rmw.cfg
  lan pgm pellam /CFG pgm.cfg
  expect_in rmw '^MBMC_RMW: the mini-BMC.s SMBus has no LAN form'
  expect_in pgm '^MBMC_PGM: the mini-BMC.s SMBus has no LAN form'
  for label in table smbios rmw pgm; do
    local var="rc_$label"
    [ "${!var}" != 0 ] || fail "$label: exit code 0 over LAN"
    expect_in "$label" 'no LAN form'
  done
}

case_fru() {
  ipmi_sim_with_fru "$dir" >start.txt || { echo "skipped: $(cat start.txt)"; exit 77; }
  ipmi_sim_stop
  start_sim bmc.emu
  sim_ipmitool fru print 0 >before.txt 2>&1
  lan show pellam /D FRU
  expect_rc show 0
  local ours theirs
  ours=$(grep -F '(ASCII)' show.out | grep -v 'FRU File ID' | sed -E 's/^[^=]*= //; s/ *$//' | sort)
  theirs=$(peer_fru_values before.txt | sort)
  { [ -n "$ours" ] && [ "$ours" = "$theirs" ]; } ||
    fail "/D FRU's text fields differ from ipmitool's: [$(tr '\n' '|' <<<"$ours")] [$(tr '\n' '|' <<<"$theirs")]"
  cp "$src/examples/fru/BOARD.FRU" .
  echo y >yes.txt
  lan_program() {
    env BMC_TRANSPORT=lan BMC_HOST=127.0.0.1 BMC_PORT="$lan_port" BMC_USER=admin \
      BMC_PASSWORD_FILE="$dir/password" "${lan_env[@]}" "$bin/pellam" "$@"
  }
  rc_program=0
  lan_program /FRU BOARD.FRU <yes.txt >program.out 2>program.err || rc_program=$?
  expect_rc program 0
  expect_in program 'FRU File Area\(s\) successfully loaded into FRU memory\.'
  sim_ipmitool fru print 0 >after.txt 2>&1
  local field
  for field in CS2400CHS QCHS80110007 'Calder Systems' CS2400BB BQCS80110042 'CS2400 Server' \
    'Asset 0107'; do
    grep -qF "$field" after.txt || fail "ipmitool fru print 0 after /FRU: no '$field'"
  done
  # The simulator stops mid-write: a relay in front of it counts the
  # datagrams of a healthy run, and in a second run stops the simulator
  # (SIGSTOP) just before the second Write FRU Data (NetFn 28h, command 12h)
  # reaches it. The run ends non-zero with the session's line, and the
  # device keeps what it held (the first write put back the same bytes).
  sim_ipmitool raw 0x0a 0x11 0 0 0 32 >held.txt 2>&1
  relay count.txt
  lan_env=(BMC_PORT="$relay_port")
  rc_count=0
  lan_program /TST /FRU BOARD.FRU <yes.txt >count.out 2>count.err || rc_count=$?
  expect_rc count 0
  relay_stop
  local sent first setup
  sent=$(grep -c '^Snd:' count.out)
  first=$(grep '^Snd:' count.out | grep -n '^Snd: 28 12 ' | sed -n '1s/:.*//p')
  setup=$(($(cat count.txt) - sent))
  relay stopped.txt $((setup + first + 1))
  lan_env=(BMC_PORT="$relay_port" BMC_TIMEOUT=300 BMC_RETRIES=1)
  rc_stopped=0
  lan_program /TST /FRU BOARD.FRU <yes.txt >stopped.out 2>stopped.err || rc_stopped=$?
  relay_stop
  kill -CONT "$sim_pid"
  lan_env=()
  [ "$rc_stopped" != 0 ] || fail "stopped: exit code 0 with the BMC stopped"
  [ "$(cat stopped.txt)" -ge $((setup + first + 1)) ] ||
    fail "stopped: the run ended before its second write"
  # Standard error: the session's two lines (the lost answer, the failed
  # reopening), then only the run's own error lines.
  [ "$(grep -c '^BMC ' stopped.err)" = 2 ] ||
    fail "stopped: $(grep -c '^BMC ' stopped.err) session lines on standard error"
  ! grep -qv '^BMC \|^Error, ' stopped.err || fail "stopped: other lines on standard error"
  expect_in stopped "BMC 127\.0\.0\.1:$relay_port: no answer"
  refute_in stopped 'successfully loaded|Programming complete'
  sim_ipmitool raw 0x0a 0x11 0 0 0 32 >kept.txt 2>&1
  cmp -s held.txt kept.txt || fail "the FRU device changed after the failed /FRU"
}

# The relay of udp_relay.py in front of the simulator: COUNT-FILE
# [STOP-AT [PID KILL]] (the simulator stopped, or PID killed); sets
# relay_port and relay_pid.
relay() {
  rm -f relay.port
  python3 "$src/tests/lan/udp_relay.py" "$lan_port" relay.port "$1" ${2:+"$2" "${3:-$sim_pid}"} \
    ${4:+"$4"} &
  relay_pid=$!
  for _ in $(seq 50); do
    [ -s relay.port ] && break
    sleep 0.1
  done
  relay_port=$(cat relay.port)
}
relay_stop() {
  kill "$relay_pid" 2>/dev/null || true
  wait "$relay_pid" 2>/dev/null || true
}

# pellam killed (SIGKILL) while it writes the FRU, after a few of its
# Write FRU Data requests: the backup it saved first is named nowhere but
# on disk, /D FRU names a damaged area, and --restore-fru writes the old
# image back, byte for byte as ipmitool reads it.
case_sigkill() {
  ipmi_sim_with_fru "$dir" >start.txt || { echo "skipped: $(cat start.txt)"; exit 77; }
  ipmi_sim_stop
  start_sim bmc.emu
  cp "$src/examples/fru/BOARD.FRU" .
  echo y >yes.txt
  sim_ipmitool fru read 0 old.bin >/dev/null 2>&1
  lan_program() {
    env BMC_TRANSPORT=lan BMC_HOST=127.0.0.1 BMC_PORT="$lan_port" BMC_USER=admin \
      BMC_PASSWORD_FILE="$dir/password" "${lan_env[@]}" "$bin/pellam" "$@"
  }
  # A whole run through a counting relay: where its writes are.
  relay count.txt
  lan_env=(BMC_PORT="$relay_port")
  lan_program /TST /FRU BOARD.FRU <yes.txt >count.out 2>count.err || fail "count: exit $?"
  relay_stop
  lan_env=()
  sim_ipmitool fru write 0 old.bin >/dev/null 2>&1
  local sent setup writes at n damaged=0
  sent=$(grep -c '^Snd:' count.out)
  setup=$(($(cat count.txt) - sent))
  writes=$(grep '^Snd:' count.out | grep -n '^Snd: 28 12 ' | sed 's/:.*//' | tr '\n' ' ')
  read -r -a writes <<<"$writes"
  [ "${#writes[@]}" -ge 4 ] || fail "count: ${#writes[@]} Write FRU Data requests"
  for n in 2 3 "${#writes[@]}"; do
    at=${writes[$((n - 1))]}
    rm -f FRU-*.BIN pellam.pid
    relay "killed$n.txt" $((setup + at + 1)) @pellam.pid KILL
    # exec: the background job is pellam itself, the process the relay kills.
    (exec env BMC_TRANSPORT=lan BMC_HOST=127.0.0.1 BMC_PORT="$relay_port" BMC_USER=admin \
      BMC_PASSWORD_FILE="$dir/password" "$bin/pellam" /FRU BOARD.FRU <yes.txt >"killed$n.out" 2>&1) &
    echo $! >pellam.pid
    local rc=0
    wait $! || rc=$?
    relay_stop
    [ "$rc" = 137 ] || fail "killed after write $n: exit code $rc, not killed"
    local backups=(FRU-*.BIN)
    [ -f "${backups[0]}" ] || { fail "killed after write $n: no backup"; continue; }
    lan "show$n" pellam /D FRU
    local var="rc_show$n"
    if [ "${!var}" != 0 ]; then
      expect_in "show$n" '^(Error|Warning), '
      damaged=$((damaged + 1))
    fi
    lan "restore$n" pellam --restore-fru "${backups[0]}" /D FRU
    expect_in "restore$n" 'The FRU device was restored and verified'
    sim_ipmitool fru read 0 "restored$n.bin" >/dev/null 2>&1
    cmp -s old.bin "restored$n.bin" || fail "killed after write $n: the old image is not back"
  done
  [ "$damaged" -gt 0 ] || fail "no kill left an area that /D FRU names as damaged"
}

case_sel() {
  start_sim "$here/ipmi_sim/bmc.emu"
  printf '%s\n' '0x04 0x01 0x30 0x01 0x59 0x00 0x00' '0x04 0x02 0x12 0x01 0x57 0x00 0x00' \
    '0x04 0x0c 0x01 0x6f 0x00 0x00 0x00' >events.txt
  sim_ipmitool sel time set now >/dev/null 2>&1
  sim_ipmitool sel add events.txt >/dev/null 2>&1
  sim_ipmitool sel list >list.txt 2>&1
  lan save vantrel /save sel.txt
  expect_rc save 0
  # One row per entry: record ID and sensor number as ipmitool lists them.
  local ours theirs
  theirs=$(awk -F' *[|] *' '{ id = $1; gsub(/ /, "", id); n = $4; sub(/.*#0x/, "", n);
                              print toupper(substr("0000" id, length(id) + 1)), toupper(n) }' list.txt)
  lan hex vantrel /save raw.txt /hex
  expect_rc hex 0
  ours=$(tr -d '\r' <raw.txt | awk '/^ID: / { printf "%s%s %s\n", $3, $2, $19 }')
  { [ -n "$theirs" ] && [ "$ours" = "$theirs" ]; } ||
    fail "saved rows differ from ipmitool's: [$(tr '\n' '|' <<<"$ours")] [$(tr '\n' '|' <<<"$theirs")]"
  [ "$(tr -d '\r' <sel.txt | awk -F'\t' '$1 ~ /^[0-9]+ *$/' | wc -l)" = "$(wc -l <list.txt)" ] ||
    fail "/save: $(wc -l <list.txt) entries listed by ipmitool, other count of rows in sel.txt"
  lan clear vantrel /clear
  expect_rc clear 0
  sim_ipmitool sel info >info.txt 2>&1
  grep -Eq '^Entries *: 0$' info.txt || fail "ipmitool sel info after /clear: $(grep Entries info.txt)"
}

# The example master package tells its boards apart by SMBIOS, which has no
# LAN form; over the LAN it asks the BMC's product ID instead. ipmi_sim plays
# a CS2400 (product 0021h) holding what the package wrote on a simulated
# board with one processor: the compare choice finds every area equal, exit 0, and nothing on
# the BMC changes. With one sensor record missing the compare fails, and
# still nothing changes.
master_emu() { # MACHINE FRU-FILE [DROP-LAST]
  python3 - "$@" <<'PY'
import json, sys
machine = json.load(open(sys.argv[1]))
records = machine["sdr"]["records"]
if len(sys.argv) > 3:
    records = records[:-1]
for text in records:
    print("main_sdr_add 0x20 " + " ".join(f"0x{b:02x}" for b in bytes.fromhex(text)))
image = bytes.fromhex(machine["fru"]["00"]["data"])
open(sys.argv[2], "wb").write(image + b"\xff" * (2048 - len(image)))
PY
}
master_run() { # LABEL
  local label=$1
  rm -rf package
  cp -r "$src/examples" package
  (cd package && printf 3 | env BMC_TRANSPORT=lan BMC_HOST=127.0.0.1 BMC_PORT="$lan_port" \
    BMC_USER=admin BMC_PASSWORD_FILE="$dir/password" BMC_SCREEN=headless \
    "$bin/pellam" /CFG MASTER.CFG >"$dir/$label.out" 2>"$dir/$label.err") &&
    printf -v "rc_$label" 0 || printf -v "rc_$label" %s $?
}
case_master() {
  local machine=$dir/programmed.json
  "$bin/bmcsim" new server "$machine" >/dev/null
  # Over the LAN the processors cannot be counted (SMBIOS): the package
  # takes one, so the reference board has one too.
  python3 - "$machine" <<'PY'
import json, sys
machine = json.load(open(sys.argv[1]))
smbios = machine["smbios"]
cpus = [s for s in smbios["structures"] if s["type"] == 4]
smbios["structures"] = [s for s in smbios["structures"] if s not in cpus[1:]]
json.dump(machine, open(sys.argv[1], "w"))
PY
  cp -r "$src/examples" programmed
  (cd programmed && printf 1 | BMC_MACHINE=$machine BMC_BACKUP_DIR=$dir \
    "$bin/pellam" /CFG MASTER.CFG >"$dir/programmed.out" 2>&1) ||
    { echo "the master package did not program the simulated board"; exit 1; }
  local drop label
  for label in master differ; do
    drop=()
    [ "$label" = differ ] && drop=(drop-last)
    { grep -v '^mc_enable' "$here/ipmi_sim/bmc.emu" | sed 's/0x1291 0xf02/0x0157 0x0021/'
      master_emu "$machine" "$dir/fru.bin" "${drop[@]}"
      echo "mc_add_fru_data 0x20 0 2048 file 0 \"$dir/fru.bin\""
      grep '^mc_enable' "$here/ipmi_sim/bmc.emu"; } >"$label.emu"
    start_sim "$label.emu"
    sim_ipmitool sdr dump "$label.before.bin" >/dev/null
    sim_ipmitool fru read 0 "$label.before.fru" >/dev/null
    master_run "$label"
    sim_ipmitool sdr dump "$label.after.bin" >/dev/null
    sim_ipmitool fru read 0 "$label.after.fru" >/dev/null
    ipmi_sim_stop
    cmp -s "$label.before.bin" "$label.after.bin" || fail "$label: the repository changed"
    cmp -s "$label.before.fru" "$label.after.fru" || fail "$label: the FRU device changed"
    expect_in "$label" '^Unable to locate the SM BIOS table information'
    expect_in "$label" '^Board: Calder CS2400 \(BMC\)'
    refute_in "$label" 'does not fit'
  done
  expect_rc master 0
  expect_in master 'Verification of FRU Area\(s\) Succeeded!'
  expect_in master 'FRU MultiRecord Area 3 Compared Successfully!'
  refute_in master '^Error'
  [ "$rc_differ" != 0 ] || fail "differ: exit code 0 with a sensor record missing"
  expect_in differ '^Error, SDR file does not match'
}

# The controller's identity: every field of pellam --json --bmc-info as
# ipmitool's mc info gives it over the same channel.
case_identity() {
  start_sim "$here/ipmi_sim/bmc.emu"
  sim_ipmitool mc info >mcinfo.txt
  lan identity pellam --json --bmc-info
  expect_rc identity 0
  python3 - identity.out mcinfo.txt >compare.txt 2>&1 <<'PY' || fail "--bmc-info against mc info: $(tr '\n' '|' <compare.txt)"
import json, re, sys
got = json.load(open(sys.argv[1]))
info, below, key = {}, {}, None
for line in open(sys.argv[2]):
    if m := re.match(r"^(\S.*?)\s*: ?(.*)$", line):
        key, info[m.group(1)] = m.group(1), m.group(2).strip()
    elif key and line.strip():
        below.setdefault(key, []).append(line.strip())
support = [s.lower().replace(" device", "").replace(" ", "_")
           for s in below.get("Additional Device Support", [])]
aux = "".join("%02X" % int(b, 16) for b in below.get("Aux Firmware Rev Info", [])) or None
expected = {
    "device_id": int(info["Device ID"]), "device_revision": int(info["Device Revision"]),
    "firmware_revision": info["Firmware Revision"].upper(), "ipmi_version": info["IPMI Version"],
    "manufacturer_id": int(info["Manufacturer ID"]),
    "product_id": int(info["Product ID"].split()[0]),
    "provides_device_sdrs": info["Provides Device SDRs"] == "yes",
    "additional_device_support": support, "aux_firmware": aux, "interface": "lan"}
differs = {k: (got.get(k), v) for k, v in expected.items() if got.get(k) != v}
if differs:
    sys.exit(f"differs: {differs}")
PY
  # A stopped controller: no identity, exit 5, nothing on standard output.
  kill -STOP "$sim_pid"
  lan_env=(BMC_TIMEOUT=200 BMC_RETRIES=1)
  lan stopped pellam --json --bmc-info
  lan_env=()
  kill -CONT "$sim_pid"
  [ "$rc_stopped" != 0 ] || fail "stopped: exit code 0"
  [ ! -s stopped.out ] || fail "stopped: wrote $(head -c 200 stopped.out)"
}

case_faults() {
  start_sim "$here/ipmi_sim/bmc.emu"
  local wrong=$dir/wrong
  echo "not-$sim_password" >"$wrong"
  lan_env=(BMC_PASSWORD_FILE="$wrong")
  lan password pellam /D SDR
  lan_env=(BMC_USER=nobody)
  lan user pellam /D SDR
  lan_env=(BMC_CIPHER=17)
  lan cipher17 pellam /D SDR
  # Cipher suite 17 where the simulator offers it (ipmitool is asked), a
  # clear refusal where it does not.
  if IPMI_PASSWORD=$sim_password timeout 10 ipmitool -I lanplus -C 17 -H 127.0.0.1 \
    -p "$lan_port" -U admin -E mc info >/dev/null 2>&1; then
    expect_rc cipher17 0
  else
    expect_rc cipher17 10
    expect_in cipher17 'refused a session with cipher suite 17 \(BMC_CIPHER\)'
  fi
  lan_env=(BMC_CIPHER=0)
  lan cipher0 pellam /D SDR
  lan_env=(BMC_PORT="$(free_port)" BMC_TIMEOUT=200 BMC_RETRIES=1)
  lan silent pellam /D SDR
  lan_env=()
  # Each: exit 10 (the program cannot start) and one line saying why.
  local label pattern
  while read -r label pattern; do
    expect_rc "$label" 10
    expect_in "$label" "$pattern"
    [ "$(wc -l <"$label.err")" = 1 ] || fail "$label: $(wc -l <"$label.err") lines on standard error"
  done <<'CASES'
password refused the password of user "admin"
user does not know user "nobody"
cipher0 cipher suite 0 has no authentication and is refused
silent no answer
CASES
  # The password is never traced or shown.
  lan trace pellam /TST /D SDR
  expect_rc trace 0
  no_password
}

"case_$case_name"
no_password
if [ ${#failures[@]} -gt 0 ]; then
  printf 'FAIL: %s\n' "${failures[@]}"
  exit 1
fi
echo "lan.$case_name: passed"
