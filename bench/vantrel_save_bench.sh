#!/usr/bin/env bash
# Times `vantrel /save` on a simulated server board whose SEL holds COUNT
# varied events (default 3000): CPU time and peak memory of the whole
# program, then the number of rows saved.
#   bench/vantrel_save_bench.sh [BIN_DIR] [COUNT]
set -euo pipefail
bin=$(cd "${1:-build/default/bin}" && pwd)
count=${2:-3000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export BMC_MACHINE=$work/machine.json BMC_SCREEN=headless
"$bin/bmcsim" new server machine.json >/dev/null
"$bin/bmcsim" fill-sel machine.json "$count" >/dev/null
if [ -x /usr/bin/time ]; then
    /usr/bin/time -f 'vantrel /save: user %U s, system %S s, peak memory %M kB' \
        "$bin/vantrel" /save events.txt >/dev/null
else
    TIMEFORMAT='vantrel /save: user %U s, system %S s'
    time "$bin/vantrel" /save events.txt >/dev/null
fi
# Five header lines, a blank line and the heading come before the rows.
echo "rows saved: $(($(wc -l <events.txt) - 7)) of $count"
