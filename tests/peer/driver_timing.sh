# shellcheck shell=bash disable=SC2034,SC2054,SC2154 # sourced by the timing cases; reads run's helpers
# Timing of a whole SDR repository read in one guest on QEMU's BMC: pellam
# /D SDR over the raw KCS ports, then with the kernel's IPMI driver loaded
# through /dev/ipmi0, and ipmitool's `-I open sdr dump` through the same
# driver. Each run is timed by busybox (10 ms steps); the case passes when
# every run succeeds and saw every record, and leaves the figures in the
# case's timing.txt (kept with BMC_PEER_KEEP=1) and on its check line.
# shellcheck source=tests/peer/sdr_peer.sh
. "$here/sdr_peer.sh"
case_kernel=generic

timing_setup() { # DIR COUNT
  local dir=$1 lib
  "$records" bin "many:$2" 0 "$dir/preload.bin"
  case_qemu=(-device "ipmi-bmc-sim,id=bmc0,sdrfile=$dir/preload.bin" -device isa-ipmi-kcs,bmc=bmc0)
  # ipmitool and what it loads, in the case's part of the initramfs.
  mkdir -p "$dir/r/bin"
  cp "$(command -v ipmitool)" "$dir/r/bin/ipmitool"
  for lib in $(ldd "$(command -v ipmitool)" | grep -o '/[^ ]*'); do
    [ -e "$dir/r$lib" ] || install -D -m 755 "$(readlink -f "$lib")" "$dir/r$lib"
  done
  if [ -d /usr/share/misc ] && [ -f /usr/share/misc/enterprise-numbers.txt ]; then
    install -D -m 644 /usr/share/misc/enterprise-numbers.txt "$dir/r/usr/share/misc/enterprise-numbers.txt"
  fi
}
timing_guest() {
  echo 'run raw time pellam /D SDR'
  echo 'insmod /modules/ipmi_msghandler.ko'
  echo 'insmod /modules/ipmi_devintf.ko'
  echo 'insmod /modules/ipmi_si.ko'
  echo 'for i in 1 2 3 4 5 6 7 8 9 10; do [ -e /dev/ipmi0 ] && break; sleep 0.2; done'
  echo 'run dev time pellam /D SDR'
  echo 'run ipmitool time /bin/ipmitool -I open sdr dump /tmp/sdr.bin'
}
# Seconds busybox's time gave for LABEL.
seconds_of() { section "$1" | awk '/^real/ { sub(/^real */, ""); split($0, t, "m"); sub(/s$/, "", t[2]); print t[1] * 60 + t[2] }'; }
timing_check() { # COUNT
  local count=$1 label line=""
  for label in raw dev ipmitool; do
    expect_rc "$label" 0
  done
  local shown
  shown=$(section dev | grep -c '^Reading SDR Record #')
  [ "$shown" = "$count" ] || failures+=("dev: $shown records shown, expected $count")
  [ "$(section raw | grep -c '^Reading SDR Record #')" = "$count" ] ||
    failures+=("raw: not every record shown")
  for label in raw dev ipmitool; do
    local s
    s=$(seconds_of "$label")
    line+=$(awk -v l="$label" -v s="$s" -v n="$count" 'BEGIN { printf "%s %.2f s (%.2f ms/record)  ", l, s, s * 1000 / n }')
  done
  echo "$count records: $line" >"$(dirname "$console")/timing.txt"
  case_about+=" [$line]"
}
