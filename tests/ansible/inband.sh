#!/usr/bin/env bash
# The collection in-band on simulated boards: 8 hosts on the local
# connection, each with its own machine file, run in parallel.
# Exit 77 (skipped) when ansible-playbook is missing.
#   tests/ansible/inband.sh BIN_DIR
set -euo pipefail
if ! command -v ansible-playbook >/dev/null; then
    echo "skipped: ansible-playbook is not installed"
    exit 77
fi

bin_dir=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export ANSIBLE_COLLECTIONS_PATH="$root" ANSIBLE_LOCAL_TEMP="$work/ansible-local"
export ANSIBLE_REMOTE_TEMP="$work/ansible-remote"
failed_checks=0
fail() { echo "FAIL: $*"; failed_checks=$((failed_checks + 1)); }

# inventory NAME FIRST COUNT: hosts bmcFIRST.. with machine files in $work/NAME.
inventory() {
    local first=$2 count=$3 dir="$work/$1"
    mkdir -p "$dir/sel"
    {
        echo "bmcs:"
        echo "  vars:"
        echo "    ansible_connection: local"
        echo "    ansible_python_interpreter: $(command -v python3)"
        echo "    bin_dir: $bin_dir"
        echo "    package_dir: $root/examples"
        echo "    sel_dir: $dir/sel"
        echo "    backup_dir: $dir/backups/{{ inventory_hostname }}"
        echo "  hosts:"
        for ((i = first; i < first + count; i++)); do
            "$bin_dir/bmcsim" new server "$dir/m$i.json" >/dev/null
            echo "    bmc$i: {machine: $dir/m$i.json}"
        done
    } >"$dir/hosts.yml"
}

# expect_all OUTPUT FIELD VALUE LABEL: every host line of OUTPUT has FIELD=VALUE.
expect_all() {
    local output=$1 field=$2 value=$3 label=$4 hosts wrong
    hosts=$(grep -c ' ok=' <<<"$output" || true)
    wrong=$(grep ' ok=' <<<"$output" | grep -vc " $field=$value\b" || true)
    [[ $hosts -gt 0 && $wrong -eq 0 ]] ||
        fail "$label: expected $field=$value on every host"$'\n'"$output"
}

machines_sum() { sha256sum "$1"/m*.json; }

play() { python3 "$here/run_playbook.py" "$@" -f 8 || true; }

# Program 8 boards: changed on all, then nothing to do.
inventory program 1 8
out=$(play "$work/program/hosts.yml" "$here/package.yml")
expect_all "$out" changed 1 "first package run"
expect_all "$out" failed 0 "first package run"
before=$(machines_sum "$work/program")
out=$(play "$work/program/hosts.yml" "$here/package.yml")
expect_all "$out" changed 0 "second package run"
expect_all "$out" failed 0 "second package run"
[[ "$(machines_sum "$work/program")" == "$before" ]] || fail "the second run wrote to a board"

# Check mode on new boards: reported as changes, nothing written.
inventory check 1 8
before=$(machines_sum "$work/check")
out=$(play "$work/check/hosts.yml" "$here/package.yml" --check)
expect_all "$out" changed 1 "check mode"
expect_all "$out" failed 0 "check mode"
[[ "$(machines_sum "$work/check")" == "$before" ]] || fail "check mode wrote to a board"

# One board whose FRU writes fail: it alone fails, the others are programmed.
inventory fault 1 4
"$bin_dir/bmcsim" add-fault "$work/fault/m3.json" kind=cc cc=C0 netfn=0A cmd=12 times=100000 >/dev/null
out=$(play "$work/fault/hosts.yml" "$here/package.yml")
grep -q '^bmc3 .*failed=1' <<<"$out" || fail "the faulty board was not reported failed"$'\n'"$out"
[[ $(grep -c 'changed=1 failed=0' <<<"$out") -eq 3 ]] ||
    fail "the other boards were not all programmed"$'\n'"$out"
grep -q '^bmc3 failed: the package failed (exit 5)' <<<"$out" ||
    fail "the failure does not say what failed"$'\n'"$out"

# FRU and SDR modules on new boards: check mode writes nothing, the first
# run writes both (2 changes), the second nothing.
inventory devices 1 8
before=$(machines_sum "$work/devices")
out=$(play "$work/devices/hosts.yml" "$here/devices.yml" --check)
expect_all "$out" changed 2 "FRU and SDR in check mode"
[[ "$(machines_sum "$work/devices")" == "$before" ]] || fail "check mode wrote to a board"
out=$(play "$work/devices/hosts.yml" "$here/devices.yml")
expect_all "$out" changed 2 "FRU and SDR first run"
expect_all "$out" failed 0 "FRU and SDR first run"
grep -q 'BQCS80110042' <<<"$("$bin_dir/bmcsim" show "$work/devices/m6.json" fru 0)" ||
    fail "bmc6: the board serial of the file is not on the device"
# One backup per board, holding what the new board held (its preset FRU).
"$bin_dir/bmcsim" new server "$work/fresh.json" >/dev/null
BMC_MACHINE="$work/fresh.json" "$bin_dir/pellam" --json /D FRU >"$work/fresh.jsonl" 2>/dev/null
for i in 1 8; do
    backups=("$work/devices/backups/bmc$i"/FRU-*.BIN)
    [[ ${#backups[@]} -eq 1 && -s ${backups[0]} ]] || fail "bmc$i: not one backup: ${backups[*]}"
    python3 - "$work/fresh.jsonl" "${backups[0]}" <<'CHECK' || fail "bmc$i: the backup is not what the board held"
import json, sys
held = bytes.fromhex(json.loads(open(sys.argv[1]).readline())["raw"])
backup = open(sys.argv[2], "rb").read()
common = min(len(held), len(backup))
sys.exit(0 if common >= 8 and held[:common] == backup[:common] else 1)
CHECK
done
before=$(machines_sum "$work/devices")
out=$(play "$work/devices/hosts.yml" "$here/devices.yml")
expect_all "$out" changed 0 "FRU and SDR second run"
expect_all "$out" failed 0 "FRU and SDR second run"
[[ $(find "$work/devices/backups" -name 'FRU-*.BIN' | wc -l) -eq 8 ]] ||
    fail "the second run, which wrote nothing, made a backup"
[[ "$(machines_sum "$work/devices")" == "$before" ]] || fail "the second FRU and SDR run wrote to a board"

# Facts of the programmed boards, checked by the playbook's assertions;
# then of a board whose board area is damaged: said, not hidden.
out=$(play "$work/devices/hosts.yml" "$here/facts.yml")
expect_all "$out" ok 2 "facts"
expect_all "$out" failed 0 "facts"
"$bin_dir/bmcsim" set-fru "$work/devices/m2.json" 0 0035 00 >/dev/null
out=$(play "$work/devices/hosts.yml" "$here/facts.yml" --limit bmc2)
grep -q "^bmc2 failed: Assertion failed" <<<"$out" ||
    fail "facts of a damaged board passed the assertions"$'\n'"$out"

# Event logs: saved (changed), saved again (unchanged), then rotated.
play_sel() { play "$work/program/hosts.yml" "$here/sel.yml" -e sel_format=text -e "sel_clear=$1"; }
out=$(play_sel false)
expect_all "$out" changed 1 "first log save"
expect_all "$out" failed 0 "first log save"
grep -q '^Number of Entries: ' "$work/program/sel/bmc5.text" || fail "the saved log has no header"
out=$(play_sel false)
expect_all "$out" changed 0 "second log save"
out=$(play_sel true)
expect_all "$out" changed 1 "log rotation"
expect_all "$out" failed 0 "log rotation"
for i in 1 8; do
    grep -q '^SEL: [01] entries' <<<"$("$bin_dir/bmcsim" show "$work/program/m$i.json" sel)" ||
        fail "bmc$i: the log was not cleared"
done

# Nothing of the runs lands in the package's folders.
if [[ -n $(find "$root/examples" -newer "$work/program/hosts.yml" -type f) ]]; then
    fail "files left in examples/: $(find "$root/examples" -newer "$work/program/hosts.yml" -type f)"
fi

if ((failed_checks)); then
    echo "$failed_checks check(s) failed"
    exit 1
fi
echo "collection in-band: all checks passed"
