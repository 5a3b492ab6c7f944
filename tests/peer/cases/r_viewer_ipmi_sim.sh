# shellcheck shell=bash disable=SC2034,SC2154 # variables and functions read by tests/peer/run
case_about="SEL on ipmi_sim: vantrel /save writes one row per entry ipmitool lists (record IDs, time stamps, sensor types and numbers); /clear empties it"
# The host sets ipmi_sim's SEL clock and adds three system events with
# ipmitool over the LAN channel (ipmi_sim refuses Platform Event Message
# there, so they go in with Add SEL Entry). In the guest the viewer saves the SEL
# decoded and in hex, then clears it; ipmitool on the host checks the rows
# against its own listing and finds the SEL empty afterwards. Time stamps
# are compared in UTC on both sides.
# shellcheck source=tests/peer/ipmi_sim/peer.sh
. "$here/ipmi_sim/peer.sh"

case_setup() {
  local dir=$1
  ipmi_sim_start "$dir" "$here/ipmi_sim/bmc.emu" || return 1
  # EvM revision, sensor type, sensor number, direction/type, data 1-3:
  # temperature 30h upper critical, voltage 12h upper non-critical,
  # memory 01h correctable ECC.
  printf '%s\n' '0x04 0x01 0x30 0x01 0x59 0x00 0x00' '0x04 0x02 0x12 0x01 0x57 0x00 0x00' \
    '0x04 0x0c 0x01 0x6f 0x00 0x00 0x00' >"$dir/events.txt"
  if ! sim_ipmitool sel time set now >/dev/null 2>&1 ||
    ! sim_ipmitool sel add "$dir/events.txt" >/dev/null 2>&1; then
    ipmi_sim_stop
    echo "ipmitool could not add the events to ipmi_sim's SEL"
    return 1
  fi
  TZ=UTC sim_ipmitool sel list >"$dir/list.txt" 2>&1
  if [ "$(grep -c '|' "$dir/list.txt")" -lt 3 ]; then
    ipmi_sim_stop
    echo "ipmi_sim's SEL does not hold the three events"
    return 1
  fi
}
case_teardown() {
  [ -n "${sim_pid:-}" ] || return 0
  sim_ipmitool sel info >"$1/info.txt" 2>&1 || true
  ipmi_sim_stop
}
case_guest() {
  echo 'run save vantrel /save sel.txt </dev/null'
  echo 'run saved cat sel.txt'
  echo 'run hex vantrel /save raw.txt /hex </dev/null'
  echo 'run raw cat raw.txt'
  echo 'run clear vantrel /clear </dev/null'
}
# One line per SEL entry: record ID (hex), sensor number (hex), time stamp
# as MM/DD/YYYY HH:MM:SS (ipmitool writes a two-digit year and the zone).
ipmitool_rows() { # LIST
  awk -F' *[|] *' '{ id = $1; gsub(/ /, "", id); n = $4; sub(/.*#0x/, "", n);
                     split($2, d, "/"); t = $3; sub(/ UTC$/, "", t);
                     printf "%s %s %s/%s/20%s %s\n", toupper(substr("0000" id, length(id) + 1)), toupper(n),
                            d[1], d[2], d[3], t }' "$1"
}
viewer_rows() {
  local raw decoded
  raw=$(section raw | tr -d '\r' | awk '/^ID: / { printf "%s%s %s\n", $3, $2, $19 }')
  decoded=$(section saved | tr -d '\r' | awk -F'\t' '$1 ~ /^[0-9]+ *$/ { print $2 }')
  paste -d' ' <(echo "$raw") <(echo "$decoded") | sed -E 's/ +$//'
}
case_check() {
  local dir ours theirs
  dir=$(dirname "$console")
  expect_rc save 0
  expect_rc hex 0
  theirs=$(ipmitool_rows "$dir/list.txt")
  ours=$(viewer_rows)
  [ "$ours" = "$theirs" ] ||
    failures+=("saved rows differ from ipmitool's: ours [$(tr '\n' '|' <<<"$ours")] theirs [$(tr '\n' '|' <<<"$theirs")]")
  # The sensor type names of the decoded rows begin as ipmitool's do.
  local types_ours types_theirs
  types_theirs=$(awk -F' *[|] *' '{ split($4, w, " "); print tolower(w[1]) }' "$dir/list.txt")
  types_ours=$(section saved | tr -d '\r' | awk -F'\t' '$1 ~ /^[0-9]+ *$/ { split($3, w, " "); print tolower(w[1]) }')
  [ "$types_ours" = "$types_theirs" ] ||
    failures+=("sensor types differ: ours [$(tr '\n' '|' <<<"$types_ours")] theirs [$(tr '\n' '|' <<<"$types_theirs")]")
  expect_rc clear 0
  grep -Eq '^Entries *: 0$' "$dir/info.txt" || failures+=("ipmitool sel info after /clear: $(grep Entries "$dir/info.txt")")
}
