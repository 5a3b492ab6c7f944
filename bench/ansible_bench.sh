#!/usr/bin/env bash
# Wall time of the Ansible collection over many BMCs at once: median of RUNS
# interleaved runs of ansible-playbook, forks = the number of BMCs.
#   in-band:     N simulated boards (local connection, one machine file each),
#                tests/ansible/package.yml: the master package, compare first;
#                new boards every run, so every run programs them all;
#   out-of-band: N OpenIPMI ipmi_sim BMCs on 127.0.0.1, tests/ansible/lan.yml:
#                each BMC's FRU compared and programmed, its log saved; new
#                simulators every run.
#   bench/ansible_bench.sh [BIN_DIR] [RUNS] [COUNTS...]     (COUNTS: 1 8 32)
set -euo pipefail
bin_dir=$(cd "${1:-build/default/bin}" && pwd)
runs=${2:-3}
shift $(($# > 2 ? 2 : $#))
counts=("$@")
[[ ${#counts[@]} -gt 0 ]] || counts=(1 8 32)
root=$(cd "$(dirname "$0")/.." && pwd)
ansible_tests=$root/tests/ansible
here=$root/tests/peer # read by peer.sh and fru_peer.sh
build=$(dirname "$bin_dir")
# shellcheck source-path=SCRIPTDIR source=../tests/peer/ipmi_sim/peer.sh
. "$here/ipmi_sim/peer.sh"
# shellcheck source-path=SCRIPTDIR source=../tests/peer/fru_peer.sh
. "$here/fru_peer.sh"
work=$(mktemp -d)
pids=()
stop_sims() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    pids=()
}
trap 'stop_sims; rm -rf "$work"' EXIT
export ANSIBLE_COLLECTIONS_PATH="$root" ANSIBLE_LOCAL_TEMP="$work/ansible-local"

header() { # DIR [VARIABLE LINE]
    echo "bmcs:"
    echo "  vars:"
    echo "    ansible_connection: local"
    echo "    ansible_python_interpreter: $(command -v python3)"
    echo "    bin_dir: $bin_dir"
    echo "    package_dir: $root/examples"
    echo "    sel_dir: $1/sel"
    echo "    backup_dir: $1/backups/{{ inventory_hostname }}"
    [[ -z ${2:-} ]] || echo "    $2"
    echo "  hosts:"
}

inband_inventory() { # N DIR
    local i
    rm -rf "$2" && mkdir -p "$2/sel"
    {
        header "$2"
        for ((i = 1; i <= $1; i++)); do
            "$bin_dir/bmcsim" new server "$2/m$i.json" >/dev/null
            echo "    bmc$i: {machine: $2/m$i.json}"
        done
    } >"$2/hosts.yml"
}

lan_inventory() { # N DIR
    local i
    rm -rf "$2" && mkdir -p "$2/sel"
    {
        header "$2" "bmc_password: $sim_password"
        for ((i = 1; i <= $1; i++)); do
            mkdir -p "$2/sim$i"
            ipmi_sim_with_fru "$2/sim$i" >/dev/null
            pids+=("$sim_pid")
            sim_pid=
            printf '0x04 0x01 0x30 0x01 0x59 0x00 0x00\n' >"$2/sim$i/events.txt"
            sim_ipmitool sel add "$2/sim$i/events.txt" >/dev/null 2>&1
            echo "    bmc$i: {bmc_port: $lan_port}"
        done
    } >"$2/hosts.yml"
}

# One timed playbook run: prints seconds, fails when a host failed.
timed() { # INVENTORY PLAYBOOK FORKS
    local start end out
    start=$(date +%s.%N)
    out=$(python3 "$ansible_tests/run_playbook.py" "$1" "$2" -f "$3") || true
    # Every host must have done its work: no timing of a run that failed.
    if [[ $(grep -c ' failed=0' <<<"$out") -ne $3 ]]; then
        echo "a run failed: $out" >&2
        return 1
    fi
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A times
for ((run = 1; run <= runs; run++)); do
    for n in "${counts[@]}"; do
        inband_inventory "$n" "$work/in"
        times[in$n]+="$(timed "$work/in/hosts.yml" "$ansible_tests/package.yml" "$n")"$'\n'
        lan_inventory "$n" "$work/lan"
        times[lan$n]+="$(timed "$work/lan/hosts.yml" "$ansible_tests/lan.yml" "$n")"$'\n'
        stop_sims
    done
done

printf '%-6s %14s %14s %16s %16s\n' BMCs in-band/s "per BMC/s" out-of-band/s "per BMC/s"
for n in "${counts[@]}"; do
    in=$(median <<<"${times[in$n]%$'\n'}")
    lan=$(median <<<"${times[lan$n]%$'\n'}")
    printf '%-6s %14.1f %14.2f %16.1f %16.2f\n' "$n" "$in" "$(echo "$in / $n" | bc -l)" \
        "$lan" "$(echo "$lan / $n" | bc -l)"
done
echo "($runs interleaved runs each; forks = BMCs; $(nproc) cores)"
