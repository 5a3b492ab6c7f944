#!/usr/bin/env bash
# The layer check must fail on an upward include, on two folders of one
# layer including each other and on the script including a folder it is
# kept away from, and pass on a downward include.
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/core" "$tree/bmc" "$tree/sdr" "$tree/tables" "$tree/script" "$tree/probe"
echo '#include "core/run_context.h"' > "$tree/bmc/down.cpp"
python3 "$check" "$tree" >/dev/null || { echo "a downward include was refused"; exit 1; }
echo '#include "bmc/cproto.h"' > "$tree/core/up.h"
if python3 "$check" "$tree" >/dev/null; then echo "an upward include passed"; exit 1; fi
rm "$tree/core/up.h"
echo '#include "tables/tbl_file.h"' > "$tree/sdr/beside.cpp"
if python3 "$check" "$tree" >/dev/null; then echo "an include beside passed"; exit 1; fi
rm "$tree/sdr/beside.cpp"
echo '#include "sdr/sdr_file.h"' > "$tree/script/down.cpp"
python3 "$check" "$tree" >/dev/null || { echo "the script's include of a domain folder was refused"; exit 1; }
for kept in bmc/cproto.h probe/platform_probe.h; do
    echo "#include \"$kept\"" > "$tree/script/kept.cpp"
    if python3 "$check" "$tree" >/dev/null; then echo "the script's include of $kept passed"; exit 1; fi
done
echo "ok"
