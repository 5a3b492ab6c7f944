#!/usr/bin/env bash
# Over the LAN transport against OpenIPMI's ipmi_sim on 127.0.0.1: datagrams
# sent and whole-process time (median of RUNS interleaved runs) of
#   pellam /D SDR   against ipmitool sdr dump and ipmi-sensors --sdr-cache-recreate,
#                   at 100 and 300 records;
#   pellam /FRU     against ipmitool fru write + fru read;
#   vantrel /save   against ipmitool sel elist and ipmi-sel, 100 events.
# Datagrams are counted by tests/lan/udp_relay.py in front of the simulator
# in one extra run (session set-up included, for every tool alike); times
# are taken straight to the simulator. ipmitool is timed twice: as installed
# (it reads the 4.7 MB enterprise-number registry at every start) and, as
# "bare", in a user and mount namespace where the registry holds only its
# first 20 entries (unshare -rm; ipmitool refuses to start without one; the
# namespace and the shell are included in its figure).
#   bench/lan_bench.sh [BIN_DIR] [RUNS]
set -euo pipefail
bin=$(cd "${1:-build/default/bin}" && pwd)
runs=${2:-5}
src=$(cd "$(dirname "$0")/.." && pwd)
here=$src/tests/peer
build=$(dirname "$bin") # read by fru_peer.sh
# shellcheck source-path=SCRIPTDIR source=../tests/peer/fru_peer.sh
. "$here/fru_peer.sh"
work=$(mktemp -d)
trap 'kill "${relay_pid:-}" 2>/dev/null || true; ipmi_sim_stop; rm -rf "$work"' EXIT
cd "$work"
mkdir cache
export TZ=UTC BMC_SCREEN=headless

start() { # EMU
  ipmi_sim_start "$work" "$1" >/dev/null
  printf '%s\n' "$sim_password" >password
  printf 'username admin\npassword %s\nprivilege-level ADMIN\ncipher-suite-id 3\n' \
    "$sim_password" >freeipmi.conf
  chmod 600 password freeipmi.conf
  rm -f relay.port count.txt
  python3 "$src/tests/lan/udp_relay.py" "$lan_port" relay.port count.txt &
  relay_pid=$!
  for _ in $(seq 50); do [ -s relay.port ] && break; sleep 0.1; done
  relay_port=$(cat relay.port)
}
port=0
stop() {
  kill "$relay_pid" 2>/dev/null || true
  wait "$relay_pid" 2>/dev/null || true
  ipmi_sim_stop
}

# The inner shell of the "bare" ipmitool runs: the registry files (where
# ipmitool looks for them) hold the first 20 entries ($1), then the command.
registry=/usr/share/misc/enterprise-numbers.txt
sed '/^20$/,$d' "$registry" >"$work/registry.txt"
# shellcheck disable=SC2016 # expanded by the inner shell
no_registry='small=$1; shift
for f in /usr/share/misc/enterprise-numbers.txt \
  "$HOME/.local/usr/share/misc/enterprise-numbers.txt"; do
  [ ! -e "$f" ] || mount --bind "$small" "$f"; done; exec "$@"'

# Each tool's command line, with the relay's port.
tool() { # NAME
  case $1 in
  pellam-sdr) env BMC_TRANSPORT=lan BMC_HOST=127.0.0.1 BMC_PORT="$port" BMC_USER=admin \
    BMC_PASSWORD_FILE=password "$bin/pellam" /D SDR ;;
  pellam-fru) env BMC_TRANSPORT=lan BMC_HOST=127.0.0.1 BMC_PORT="$port" BMC_USER=admin \
    BMC_PASSWORD_FILE=password "$bin/pellam" /FRU BOARD.FRU <yes.txt ;;
  # A file from the run before would be kept (vantrel asks before it
  # overwrites one, and the answer is no): each run saves anew.
  vantrel) rm -f sel.txt && env BMC_TRANSPORT=lan BMC_HOST=127.0.0.1 BMC_PORT="$port" BMC_USER=admin \
    BMC_PASSWORD_FILE=password "$bin/vantrel" /save sel.txt ;;
  ipmitool-*) IPMI_PASSWORD=$sim_password ipmitool -I lanplus -C 3 -H 127.0.0.1 \
    -p "$port" -U admin -E "${@:2}" ;;
  bare-ipmitool-*) IPMI_PASSWORD=$sim_password unshare -rm sh -c "$no_registry" sh \
    "$work/registry.txt" ipmitool -I lanplus -C 3 -H 127.0.0.1 -p "$port" -U admin -E "${@:2}" ;;
  ipmi-sensors) ipmi-sensors -D LAN_2_0 -h "127.0.0.1:$port" --config-file=freeipmi.conf \
    -W opensesspriv --sdr-cache-recreate --sdr-cache-directory="$work/cache" ;;
  # The simulator's repository is empty here, which FreeIPMI's SDR cache
  # refuses: ipmi-sel names sensors by number, as vantrel does.
  ipmi-sel) ipmi-sel -D LAN_2_0 -h "127.0.0.1:$port" --config-file=freeipmi.conf \
    -W opensesspriv --ignore-sdr-cache ;;
  esac
}

# Median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# LABEL TOOL... (each TOOL "name args"): RUNS interleaved runs of each,
# then one line per tool: datagrams and median milliseconds.
measure() {
  local label=$1 job t0 t1 before
  shift
  declare -A times=() counts=()
  # Time straight to the simulator (the relay adds its own latency).
  port=$lan_port
  for _ in $(seq "$runs"); do
    for job in "$@"; do
      t0=$(date +%s%N)
      # shellcheck disable=SC2086 # the job's words are separate arguments
      tool $job >/dev/null 2>&1 || echo "  ($job failed)"
      t1=$(date +%s%N)
      times[$job]+="$(((t1 - t0) / 1000000)) "
    done
  done
  # One more run of each through the relay, counted.
  port=$relay_port
  for job in "$@"; do
    before=$(cat count.txt 2>/dev/null || echo 0)
    # shellcheck disable=SC2086
    tool $job >/dev/null 2>&1 || true
    counts[$job]=$(($(cat count.txt 2>/dev/null || echo 0) - before))
  done
  for job in "$@"; do
    printf '%-14s %-45s %5s datagrams %5s ms\n' "$label" "$job" "${counts[$job]}" \
      "$(tr ' ' '\n' <<<"${times[$job]}" | grep . | median)"
  done
}

for records in 100 300; do
  { grep -v '^mc_enable' "$here/ipmi_sim/bmc.emu"
    "$here/sdr_records.py" emu "many:$records"
    grep '^mc_enable' "$here/ipmi_sim/bmc.emu"; } >sdr.emu
  start sdr.emu
  measure "SDR $records" pellam-sdr "ipmitool-sdr sdr dump dump.bin" \
    "bare-ipmitool-sdr sdr dump dump.bin" ipmi-sensors
  stop
done

cp "$src/examples/fru/BOARD.FRU" .
echo y >yes.txt
ipmi_sim_with_fru "$work" >/dev/null
ipmi_sim_stop
start bmc.emu
port=$lan_port
tool pellam-fru >/dev/null 2>&1
sim_ipmitool fru read 0 image.bin >/dev/null 2>&1
measure "FRU" pellam-fru "ipmitool-fruw fru write 0 image.bin" "ipmitool-frur fru read 0 read.bin" \
  "bare-ipmitool-fruw fru write 0 image.bin" "bare-ipmitool-frur fru read 0 read.bin"
# pellam's FRU requests by kind, from its trace: before the last write
# (reading the device, writing) and after it (the read-back).
port=$lan_port
env BMC_TRANSPORT=lan BMC_HOST=127.0.0.1 BMC_PORT="$port" BMC_USER=admin \
  BMC_PASSWORD_FILE=password "$bin/pellam" /TST /FRU BOARD.FRU <yes.txt >fru-trace.txt 2>&1 || true
grep '^Snd:' fru-trace.txt | awk '
  { kind = $2 " " $3; sent[NR] = kind; if (kind == "28 12") last = NR }
  END { for (i = 1; i <= NR; i++) { if (i <= last) before[sent[i]]++; else after[sent[i]]++ }
        printf "FRU requests   pellam /FRU: %d Read FRU Data + %d Get FRU Inventory Area Info + %d Write FRU Data, then a read-back of %d Read FRU Data + %d Get FRU Inventory Area Info (%d requests in all, session set-up not included)\n",
          before["28 11"], before["28 10"], before["28 12"], after["28 11"], after["28 10"], NR }'
stop

start "$here/ipmi_sim/bmc.emu"
for i in $(seq 100); do
  printf '0x04 0x01 0x%02x 0x01 0x59 0x00 0x00\n' $((i % 200 + 1))
done >events.txt
sim_ipmitool sel add events.txt >/dev/null 2>&1
measure "SEL 100" vantrel "ipmitool-sel sel elist" "bare-ipmitool-sel sel elist" ipmi-sel
stop
