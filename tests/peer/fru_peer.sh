# shellcheck shell=bash disable=SC2034,SC2154 # sourced by the FRU cases; reads run's helpers
# What the FRU cases share: ipmi_sim with a writable FRU 0, the server
# preset's baseboard FRU image as a 2 KB device file, and the check that
# /D FRU shows the text fields another FRU reader shows.
# shellcheck source=tests/peer/ipmi_sim/peer.sh
. "$here/ipmi_sim/peer.sh"

# Writes the image of the simulated server board's BMC FRU 0, padded with
# FFh to SIZE bytes, to FILE.
preset_fru_image() { # FILE SIZE
  local machine
  machine=$(mktemp)
  "$build/bin/bmcsim" new server "$machine" --force >/dev/null
  python3 - "$machine" "$1" "$2" <<'PY'
import json, sys
image = bytes.fromhex(json.load(open(sys.argv[1]))["fru"]["00"]["data"])
size = int(sys.argv[3])
open(sys.argv[2], "wb").write(image + b"\xff" * (size - len(image)))
PY
  rm -f "$machine"
}

# Starts ipmi_sim (ipmi_sim/peer.sh) with a writable FRU 0 of 2 KB kept in
# DIR/fru.bin, holding the simulated server board's image at first.
ipmi_sim_with_fru() { # DIR
  local dir=$1
  preset_fru_image "$dir/fru.bin" 2048
  { grep -v '^mc_enable' "$here/ipmi_sim/bmc.emu"
    echo "mc_add_fru_data 0x20 0 2048 file 0 \"$dir/fru.bin\""
    grep '^mc_enable' "$here/ipmi_sim/bmc.emu"; } >"$dir/bmc.emu"
  ipmi_sim_start "$dir" "$dir/bmc.emu"
}

# The text fields of a peer's FRU listing (FILE: "Name : value" lines), the
# type and date lines left out: one value per line.
peer_fru_values() { # FILE
  grep -E '^ *[A-Za-z][^:]*: ' "$1" | grep -Ev '^ *[^:]*(Type|Date)[^:]*:' |
    grep -Ev '^FRU Inventory|^ *FRU Device Description' | sed -E 's/^[^:]*: *//; s/ *$//'
}

# The ASCII fields /D FRU showed under LABEL: one value per line; with
# no-file-id the FRU File ID fields left out.
pellam_fru_values() { # LABEL [no-file-id]
  local skip='^$'
  [ "${2:-}" = no-file-id ] && skip='FRU File ID'
  section "$1" | grep -F '(ASCII)' | grep -v -- "$skip" | sed -E 's/^[^=]*= //; s/ *$//'
}

# Every text field of the peer's listing appears in /D FRU's, and back
# (no-file-id: for a peer that does not list the FRU File ID fields).
expect_same_fru_fields() { # LABEL PEER-FILE [no-file-id]
  local ours theirs
  ours=$(pellam_fru_values "$1" "${3:-}" | sort)
  theirs=$(peer_fru_values "$2" | sort)
  if [ -z "$ours" ] || [ "$ours" != "$theirs" ]; then
    failures+=("$1: /D FRU's text fields differ from the peer's: ours [$(tr '\n' '|' <<<"$ours")]" \
      "theirs [$(tr '\n' '|' <<<"$theirs")]")
  fi
}
