#!/usr/bin/env bash
# SDR backup and restore round trip: on every preset board (and on the server
# board after loading the example package), `pellam /S backup.sdr /D SDR`
# saves the repository, and `pellam /SDR backup.sdr` restores it, on the same
# board and on a fresh one, to the identical repository.
#
#   sdr_backup.sh BIN_DIR EXAMPLES_DIR
set -euo pipefail
bin=$1
examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export BMC_SCREEN=headless TZ=UTC LC_ALL=C
unset DOS_DRIVE_C LANGUAGE
failures=0

fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# run LOG MACHINE pellam ARGS...: pellam on MACHINE, output kept in LOG.
run() {
  local log=$1 machine=$2
  shift 2
  BMC_MACHINE=$work/$machine "$bin/pellam" "$@" >"$log" 2>&1
}

round_trip() { # NAME PRESET [PACKAGE]
  local name=$1 preset=$2 package=${3:-}
  "$bin/bmcsim" new "$preset" "$name.json" >/dev/null
  "$bin/bmcsim" new "$preset" "$name.fresh.json" >/dev/null
  if [ -n "$package" ] && ! run "$name.load.out" "$name.json" /SDR "$package"; then
    fail "$name: loading $package: $(tail -n 2 "$name.load.out")"
    return
  fi
  "$bin/bmcsim" show "$name.json" sdr >"$name.before"
  if ! grep -q '^0' "$name.before"; then
    fail "$name: the board holds no records to back up"
    return
  fi
  if ! run "$name.save.out" "$name.json" /S "$name.sdr" /D SDR; then
    fail "$name: /S: $(tail -n 2 "$name.save.out")"
    return
  fi
  grep -q 'Help!' "$name.sdr" && fail "$name: a record saved as Help!"
  local board
  for board in "$name.json" "$name.fresh.json"; do
    if ! run "$name.restore.out" "$board" /SDR "$name.sdr"; then
      fail "$name: /SDR of the backup on $board: $(tail -n 3 "$name.restore.out" | tr '\n' ' ')"
      continue
    fi
    grep -q 'SDR file was successfully written!' "$name.restore.out" ||
      fail "$name: /SDR on $board did not verify"
    "$bin/bmcsim" show "$board" sdr >"$name.after"
    if ! diff -q "$name.before" "$name.after" >/dev/null; then
      fail "$name: the repository after restoring on $board differs:"
      diff "$name.before" "$name.after" | head -n 10
    fi
  done
  echo "ok $name: $(head -n 1 "$name.before")"
}

round_trip server server
round_trip server2 server2
round_trip mbmc mbmc
round_trip example server "$examples/sdr/server.sdr"
[ "$failures" -eq 0 ]
