# shellcheck shell=bash disable=SC2034,SC2154 # sourced by the SDR cases; $here, $build, $console from run
# Shared steps of the SDR cases: the guest's package, the display checks
# against the records the peer holds, and loading the guest's save file
# back on the host's simulated machine.
records=$here/sdr_records.py

# Guest commands writing the small SDR package to peer.sdr.
guest_package() {
  echo "cat >peer.sdr <<'SDR'"
  "$records" package
  echo "SDR"
}

# The lines of LABEL from the progress line "Reading SDR Repository." on
# must equal the file EXPECTED (written by sdr_records.py display).
expect_display() { # LABEL EXPECTED
  local got
  got=$(section "$1" | awk '/^Reading SDR Repository\./ { on = 1 } on')
  if [ "$got" != "$(cat "$2")" ]; then
    failures+=("$1: the display differs from $2: $(diff <(echo "$got") "$2" | sed -n 2p)")
  fi
}

# The bytes the guest printed with `xxd -p` under LABEL, into OUT.
saved_file() { # LABEL OUT
  section "$1" | "$records" unhex >"$2" 2>/dev/null ||
    failures+=("$1: the guest did not print the saved file as hex")
}

# Loads FILE with pellam /SDR on the host's simulated machine (a fresh
# server preset in DIR/host.json); leaves the output in DIR/reload.out and
# sets reload_rc.
host_reload() { # FILE DIR
  local dir=$2
  cp "$1" "$dir/reload.sdr"
  rm -f "$dir/host.json"
  "$build/bin/bmcsim" new server "$dir/host.json" >/dev/null 2>&1
  reload_rc=0
  (cd "$dir" && BMC_PLATFORM=sim BMC_MACHINE=host.json "$build/bin/pellam" /SDR reload.sdr \
    >reload.out 2>&1) || reload_rc=$?
}
reload_in() { # ERE
  grep -Eq -- "$1" "$(dirname "$console")/reload.out" ||
    failures+=("host reload: no line matches /$1/")
}
