#!/usr/bin/env bash
# The collection out-of-band: 8 OpenIPMI ipmi_sim BMCs on 127.0.0.1 ports,
# forks 8, one of them stopped (SIGSTOP): its FRU is programmed and its log
# collected on the next run. ipmitool checks what the others hold and gave. Exit 77 (skipped) when ansible-playbook, ipmi_sim or ipmitool is
# missing.
#   tests/ansible/outofband.sh BIN_DIR
set -euo pipefail

bin_dir=$(cd "$1" && pwd)
ansible_tests=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$ansible_tests/../.." && pwd)
for tool in ansible-playbook ipmi_sim ipmitool ss; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done
work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill -CONT "$pid" 2>/dev/null || true
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

here=$root/tests/peer # read by peer.sh and fru_peer.sh
build=$(dirname "$bin_dir")
# shellcheck source-path=SCRIPTDIR source=../peer/ipmi_sim/peer.sh
. "$here/ipmi_sim/peer.sh"
# shellcheck source-path=SCRIPTDIR source=../peer/fru_peer.sh
. "$here/fru_peer.sh"
export ANSIBLE_COLLECTIONS_PATH="$root" ANSIBLE_LOCAL_TEMP="$work/ansible-local"
export ANSIBLE_REMOTE_TEMP="$work/ansible-remote"
failed_checks=0
fail() { echo "FAIL: $*"; failed_checks=$((failed_checks + 1)); }

# Eight simulators with the server preset's FRU, each with its own events
# (i of them).
ports=()
for i in $(seq 8); do
    mkdir -p "$work/sim$i"
    if ! ipmi_sim_with_fru "$work/sim$i" >"$work/start.txt"; then
        echo "skipped: $(cat "$work/start.txt")"
        exit 77
    fi
    ports[i]=$lan_port
    pids+=("$sim_pid")
    sim_pid=
    for ((n = 1; n <= i; n++)); do
        printf '0x04 0x01 0x%02x 0x01 0x59 0x00 0x00\n' $((0x30 + n))
    done >"$work/sim$i/events.txt"
    sim_ipmitool sel add "$work/sim$i/events.txt" >/dev/null 2>&1
done

mkdir -p "$work/sel"
{
    echo "bmcs:"
    echo "  vars:"
    echo "    ansible_connection: local"
    echo "    ansible_python_interpreter: $(command -v python3)"
    echo "    bin_dir: $bin_dir"
    echo "    package_dir: $root/examples"
    echo "    sel_dir: $work/sel"
    echo "    backup_dir: $work/backups/{{ inventory_hostname }}"
    echo "    bmc_password: $sim_password"
    echo "  hosts:"
    for i in $(seq 8); do echo "    bmc$i: {bmc_port: ${ports[i]}}"; done
} >"$work/hosts.yml"

play() { python3 "$ansible_tests/run_playbook.py" "$work/hosts.yml" "$ansible_tests/lan.yml" -f 8 || true; }

# bmc4 stops answering: it alone fails; the others get the FRU (changed)
# and give their logs (changed).
kill -STOP "${pids[3]}"
out=$(play)
grep -q '^bmc4 .*failed=1' <<<"$out" || fail "the stopped BMC was not reported failed"$'\n'"$out"
grep -q '^bmc4 failed: comparing the FRU device with the file failed (exit [0-9]*): .*no answer' <<<"$out" ||
    fail "the stopped BMC's failure does not say what happened"$'\n'"$out"
[[ $(grep -c ' changed=2 failed=0' <<<"$out") -eq 7 ]] ||
    fail "the other seven were not all programmed and collected"$'\n'"$out"
if grep -rqF -- "$sim_password" "$work/sel" "$work/ansible-local"; then fail "the password is in a file left behind"; fi
if grep -qF -- "$sim_password" <<<"$out"; then fail "the password is in the playbook's output"; fi

# ipmitool: each running BMC holds the file's fields, and its saved records
# are the ones ipmitool lists (record IDs and sensor numbers).
for i in 1 2 3 5 6 7 8; do
    lan_port=${ports[i]}
    sim_ipmitool fru print 0 >"$work/fru$i.txt" 2>&1 || true
    for field in CS2400CHS BQCS80110042 'CS2400 Server'; do
        grep -qF "$field" "$work/fru$i.txt" || fail "bmc$i: ipmitool fru print 0 has no '$field'"
    done
    theirs=$(sim_ipmitool sel list 2>/dev/null | awk -F' *[|] *' '{ id = $1; gsub(/ /, "", id);
        n = $4; sub(/.*#0x/, "", n); print toupper(substr("0000" id, length(id) + 1)), toupper(n) }')
    ours=$(tr -d '\r' <"$work/sel/bmc$i.hex" | awk '/^ID: / { printf "%s%s %s\n", $3, $2, $19 }')
    [[ -n "$theirs" && "$ours" == "$theirs" ]] ||
        fail "bmc$i: saved records differ from ipmitool's: [${ours//$'\n'/|}] [${theirs//$'\n'/|}]"
    [[ $(wc -l <<<"$ours") -eq $i ]] || fail "bmc$i: $i events expected"
    backups=("$work/backups/bmc$i"/FRU-*.BIN)
    [[ ${#backups[@]} -eq 1 && -s ${backups[0]} ]] || fail "bmc$i: not one FRU backup: ${backups[*]}"
done

# bmc4 answers again: the next run brings it in line, the others stay.
kill -CONT "${pids[3]}"
out=$(play)
grep -q '^bmc4 .*changed=2 failed=0' <<<"$out" || fail "the resumed BMC was not programmed"$'\n'"$out"
[[ $(grep -c ' changed=0 failed=0' <<<"$out") -eq 7 ]] ||
    fail "the second run changed a BMC that was already done"$'\n'"$out"

if ((failed_checks)); then
    echo "$failed_checks check(s) failed"
    exit 1
fi
echo "collection out-of-band: all checks passed"
