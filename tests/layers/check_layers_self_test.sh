#!/usr/bin/env bash
# The layer check must fail on an upward include, on two folders of one
# layer including each other and on the script including a folder it is
# kept away from, and pass on a downward include; inside fru/ the model may
# include core/ and itself only; vantrel's layers likewise.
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
rm "$tree/script/kept.cpp"
mkdir -p "$tree/fru" "$tree/console" "$tree/input"
printf '#include "core/prg_error.h"\n#include "fru/fru_image.h"\n' > "$tree/fru/area_rebuild.cpp"
echo '#include "console/lib_funct.h"' > "$tree/fru/fru_display.cpp"
python3 "$check" "$tree" >/dev/null || { echo "the FRU model's own includes were refused"; exit 1; }
echo '#include "input/token_reader.h"' > "$tree/fru/field_codec.h"
if python3 "$check" "$tree" >/dev/null; then echo "the FRU model reached input/"; exit 1; fi
echo '#include "fru/fru_display.h"' > "$tree/fru/field_codec.h"
if python3 "$check" "$tree" >/dev/null; then echo "the FRU model reached the display"; exit 1; fi
# vantrel's SEL domain: below app/, and clear of the toolkit's screen code
# although resources/ below it may use that.
sel="$tree/vantrel/sel"
mkdir -p "$sel"
echo '#include "resources/ui_text.h"' > "$sel/down.cpp"
python3 "$check" "$tree/vantrel" vantrel >/dev/null || { echo "sel including resources was refused"; exit 1; }
echo '#include "app/result_message.h"' > "$sel/up.cpp"
if python3 "$check" "$tree/vantrel" vantrel >/dev/null; then echo "sel including app passed"; exit 1; fi
rm "$sel/up.cpp"
echo '#include "screen/text_screen.h"' > "$sel/screen.cpp"
if python3 "$check" "$tree/vantrel" vantrel >/dev/null; then echo "sel including screen passed"; exit 1; fi
echo "ok"
