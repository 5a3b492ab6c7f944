#!/usr/bin/env bash
# Every man page formats without a warning and has the sections a reader
# looks for.
set -euo pipefail
dir=$1
status=0
for page in pellam vantrel bmcsim; do
  file=$dir/$page.1
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null || true)
  if [ -n "$warnings" ]; then
    echo "$page.1: $warnings"
    status=1
  fi
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$file" 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" ENVIRONMENT; do
    grep -q "^$section" <<<"$text" || { echo "$page.1: no $section section"; status=1; }
  done
done
# The exit-code tables are whole: pellam's ten groups and 10, vantrel's 0 to 8 and 10.
pellam=$(LC_ALL=C.UTF-8 MANWIDTH=100 man -E UTF-8 -l "$dir/pellam.1" 2>/dev/null)
for row in "0 or 1 +0 " "2 to 32 +1 " "33 to 46 +2 " "47 to 55 +3 " "56 to 112 +4 " \
           "113 to 137 +5 " "138 to 143 +6 " "144 to 176 +7 " "177 to 251 +8 " \
           "252 to 273 +9 " "274 and above +10 "; do
  grep -Eq "│$row" <<<"$pellam" || { echo "pellam.1: no exit row '$row'"; status=1; }
done
vantrel=$(LC_ALL=C.UTF-8 MANWIDTH=100 man -E UTF-8 -l "$dir/vantrel.1" 2>/dev/null)
for row in "0 +0 " "1 +-20, -33 " "2 +2 " "3 +-21, -32 " "4 +-11, -17, -31 " "5 +-26, -27 " "6 +-1, -2 " \
           "7 +-7, -6, -5 " "8 +other " "10 "; do
  grep -Eq "│$row" <<<"$vantrel" || { echo "vantrel.1: no exit row '$row'"; status=1; }
done
exit $status
