# shellcheck shell=bash disable=SC2034,SC2154 # variables and functions read by tests/peer/run
case_about="timing, 100 SDR records on QEMU's BMC: pellam /D SDR raw and through /dev/ipmi0, ipmitool -I open sdr dump"
# shellcheck source=tests/peer/driver_timing.sh
. "$here/driver_timing.sh"
case_setup() { timing_setup "$1" 100; }
case_guest() { timing_guest; }
case_check() { timing_check 100; }
