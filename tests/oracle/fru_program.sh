#!/usr/bin/env bash
# Oracle: the image /FRU programs from the example board file reads, with
# FreeIPMI's FRU parser, as the fields and power-supply records the file
# describes (checksums, lengths and MultiRecord framing included).
# Exit 77 (skipped) when ipmi-fru is not installed.
#   fru_program.sh BIN_DIR EXAMPLES_FRU_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
examples=$(cd "$2" && pwd)
if ! command -v ipmi-fru >/dev/null; then
  echo "skipped: ipmi-fru is not installed"
  exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
cp "$examples/BOARD.FRU" .
export BMC_MACHINE=$dir/machine.json TZ=UTC LC_ALL=C
"$bin/bmcsim" new server machine.json >/dev/null
"$bin/pellam" /FRU BOARD.FRU >pellam.out
python3 - <<'PY'
import json
data = json.load(open("machine.json"))["fru"]["00"]["data"].replace(" ", "")
open("fru.bin", "wb").write(bytes.fromhex(data).ljust(2048, b"\xff"))
PY
ipmi-fru --fru-file=fru.bin >fru.txt 2>&1 || { cat fru.txt; exit 1; }
status=0
while IFS= read -r line; do
  if ! grep -qxF "  $line" fru.txt; then
    echo "missing: $line"
    status=1
  fi
done <<'LINES'
FRU Chassis Type: Rack Mount Chassis
FRU Chassis Part Number: CS2400CHS
FRU Chassis Serial Number: QCHS80110007
FRU Chassis Custom Info: Rack 2U
FRU Board Manufacturer: Calder Systems
FRU Board Product Name: CS2400BB
FRU Board Serial Number: BQCS80110042
FRU Board Part Number: D31427-207
FRU FRU File ID: FRU Ver 0.06
FRU Product Manufacturer Name: Calder Systems
FRU Product Name: CS2400 Server
FRU Product Part/Model Number: CS2400-R
FRU Product Version: 1.2
FRU Product Serial Number: QSRV80110007
FRU Product Asset Tag: Asset 0107
FRU Power Supply Overall Capacity: 650 Watts
FRU Power Supply Peak VA: 1200 VA
FRU Power Supply Low End Input Voltage 2: 180000 mV
FRU Power Supply High End Input Voltage 2: 264000 mV
LINES
if grep -qi "checksum\|error" fru.txt; then
  grep -i "checksum\|error" fru.txt
  status=1
fi
[ $status -eq 0 ] || cat fru.txt
exit $status
