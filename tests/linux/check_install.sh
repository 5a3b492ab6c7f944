#!/usr/bin/env bash
# Installs the build into a scratch prefix and runs the installed programs
# from a directory of their own: the language files must be found under
# share/vantrel, the man pages, completion, docs and examples must be there.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
status=0
for file in bin/pellam bin/vantrel bin/bmcsim share/vantrel/vivurir.str share/vantrel/vivurir.hlp \
            share/vantrel/vivurir.sph share/vantrel/vivurde.str share/man/man1/pellam.1 \
            share/man/man1/vantrel.1 share/man/man1/bmcsim.1 \
            share/bash-completion/completions/pellam share/doc/pellam/LICENSE \
            share/doc/pellam/README.md share/doc/pellam/docs/pellam-command-line.md \
            share/doc/pellam/examples/MASTER.CFG \
            share/doc/pellam/docs/schema/vantrel-sel-record.schema.json \
            share/doc/pellam/docs/schema/pellam-fru.schema.json; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file"; status=1; }
done
[ ! -e "$prefix/bin/langc" ] || { echo "langc (a build tool) was installed"; status=1; }

# Run from the scratch directory, the build's bin/ out of reach.
mkdir "$scratch/run"
cd "$scratch/run"
unset BMC_PLATFORM BMC_TRANSPORT LANGUAGE
export BMC_MACHINE=$scratch/run/machine.json BMC_SCREEN=headless LC_ALL=C TZ=UTC
"$prefix/bin/bmcsim" new server "$BMC_MACHINE" >/dev/null
"$prefix/bin/pellam" /D SMB </dev/null >smb.out || { echo "pellam /D SMB: exit $?"; status=1; }
grep -q "Pellam Load Utility" smb.out || { echo "pellam /D SMB: no banner"; status=1; }
"$prefix/bin/vantrel" /save events.txt </dev/null >save.out 2>save.err ||
  { echo "vantrel /save: exit $?: $(cat save.err)"; status=1; }
[ -s events.txt ] || { echo "vantrel /save: no events.txt"; status=1; }
# The German string file is found there as well.
printf '[String Files]\nSTR.de.DE = vivurde.str\n' >sel.ini
LANGUAGE=de_DE "$prefix/bin/vantrel" /save events2.txt </dev/null >de.out 2>&1 ||
  { echo "vantrel /save under de_DE: exit $?: $(cat de.out)"; status=1; }
"$prefix/bin/pellam" --version | grep -q "^pellam " || { echo "pellam --version"; status=1; }
# The installed schema describes what the installed viewer writes.
"$prefix/bin/vantrel" --json /save - </dev/null >sel.jsonl 2>/dev/null ||
  { echo "vantrel --json /save -: exit $?"; status=1; }
python3 - "$prefix/share/doc/pellam/docs/schema/vantrel-sel-record.schema.json" sel.jsonl <<'PY' ||
import json, sys
from jsonschema import Draft202012Validator
schema = Draft202012Validator(json.load(open(sys.argv[1])))
lines = open(sys.argv[2]).read().splitlines()
assert lines, "no records"
for line in lines:
    schema.validate(json.loads(line))
PY
  { echo "vantrel --json: the installed schema refuses the output"; status=1; }
exit $status
