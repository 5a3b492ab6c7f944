#!/usr/bin/env bash
# The layer check must fail on an upward include and on two folders of one
# layer including each other, and pass on a downward include; inside fru/ the
# model may include core/ and itself only.
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/core" "$tree/bmc" "$tree/sdr" "$tree/tables"
echo '#include "core/run_context.h"' > "$tree/bmc/down.cpp"
python3 "$check" "$tree" >/dev/null || { echo "a downward include was refused"; exit 1; }
echo '#include "bmc/cproto.h"' > "$tree/core/up.h"
if python3 "$check" "$tree" >/dev/null; then echo "an upward include passed"; exit 1; fi
rm "$tree/core/up.h"
echo '#include "tables/tbl_file.h"' > "$tree/sdr/beside.cpp"
if python3 "$check" "$tree" >/dev/null; then echo "an include beside passed"; exit 1; fi
rm "$tree/sdr/beside.cpp"
mkdir -p "$tree/fru" "$tree/console" "$tree/input"
printf '#include "core/prg_error.h"\n#include "fru/fru_image.h"\n' > "$tree/fru/area_rebuild.cpp"
echo '#include "console/lib_funct.h"' > "$tree/fru/fru_display.cpp"
python3 "$check" "$tree" >/dev/null || { echo "the FRU model's own includes were refused"; exit 1; }
echo '#include "input/token_reader.h"' > "$tree/fru/field_codec.h"
if python3 "$check" "$tree" >/dev/null; then echo "the FRU model reached input/"; exit 1; fi
echo '#include "fru/fru_display.h"' > "$tree/fru/field_codec.h"
if python3 "$check" "$tree" >/dev/null; then echo "the FRU model reached the display"; exit 1; fi
echo "ok"
