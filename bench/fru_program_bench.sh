#!/usr/bin/env bash
# Programs and verifies the example board FRU file (examples/fru/BOARD.FRU:
# header, chassis 40, board 72, product 88 bytes and three MultiRecords of
# 65 bytes in all) with `pellam /FRU` on a simulated server board: the
# request counts against what the chunk sizes imply, and the CPU time of the
# whole program (aim: under 50 ms), as the median of RUNS runs (default 20).
#   bench/fru_program_bench.sh [BIN_DIR] [RUNS]
set -euo pipefail
bin=$(cd "${1:-build/default/bin}" && pwd)
runs=${2:-20}
examples=$(cd "$(dirname "$0")/../examples/fru" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$examples/BOARD.FRU" .
export BMC_MACHINE=$work/machine.json BMC_SCREEN=headless TZ=UTC
"$bin/bmcsim" new server machine.json >/dev/null

# Every request of one run, from the /TST trace ("Snd:" NetFn/LUN, command).
"$bin/pellam" /TST /FRU BOARD.FRU | tr '\r' '\n' >trace.txt
reads=$(grep -ao 'Snd: 28 11 ' trace.txt | wc -l)
writes=$(grep -ao 'Snd: 28 12 ' trace.txt | wc -l)
# A device read: the header, three area length bytes, the areas in 8-byte
# reads (40, 72 and 88 bytes: 5 + 9 + 11), and with MultiRecords 5 header
# bytes for each and their 65 bytes in 8-byte reads (9). The preset's image
# before the write has no MultiRecords; the read-back has three.
expected_reads=$(((1 + 3 + 5 + 9 + 11) + (1 + 3 + 15 + 5 + 9 + 11 + 9)))
# Writes of 16 bytes at most per area or record: 8, 40, 72, 88, 29, 18, 18.
expected_writes=$((1 + 3 + 5 + 6 + 2 + 2 + 2))
echo "Read FRU Data: $reads (expected $expected_reads)"
echo "Write FRU Data: $writes (expected $expected_writes)"

python3 - "$bin/pellam" "$runs" <<'PY'
import resource, subprocess, sys
pellam, runs = sys.argv[1], int(sys.argv[2])
times = []
for _ in range(runs):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run([pellam, "/FRU", "BOARD.FRU"], stdout=subprocess.DEVNULL, check=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    times.append((after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime))
times.sort()
print("CPU time of pellam /FRU (whole program): median %.1f ms, max %.1f ms over %d runs"
      % (times[len(times) // 2] * 1000, times[-1] * 1000, runs))
PY
[ "$reads" -eq "$expected_reads" ] && [ "$writes" -eq "$expected_writes" ]
