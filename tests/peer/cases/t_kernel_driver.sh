# shellcheck shell=bash disable=SC2034,SC2054,SC2154 # variables and functions read by tests/peer/run
case_about="kernel IPMI driver: with ipmi_si loaded and no device node the ports are refused; through /dev/ipmi0 /D SDR, /D SMB, the /TST trace and the viewer's exchanges equal the raw-port results"
# The generic Debian kernel and its IPMI modules. First the programs run on
# the raw KCS ports (no driver loaded); then ipmi_msghandler and ipmi_si
# take the interface and, without ipmi_devintf, both programs refuse to touch
# it (exit 10, one line); BMC_TRANSPORT=kcs is not tried, the driver owns
# the ports. Once ipmi_devintf makes /dev/ipmi0 the same commands run
# through the driver, and their output must equal the raw-port run's.
# shellcheck source=tests/peer/sdr_peer.sh
. "$here/sdr_peer.sh"
case_kernel=generic

case_setup() {
  "$records" bin plain 0 "$1/preload.bin"
  case_qemu=(-device "ipmi-bmc-sim,id=bmc0,sdrfile=$1/preload.bin" -device isa-ipmi-kcs,bmc=bmc0
    -smbios type=1,manufacturer=Peer,product=DriverBox -smbios type=2,manufacturer=Peer,product=DriverBoard)
}
commands() { # SUFFIX
  echo "run sdr_$1 pellam /D SDR"
  echo "run smb_$1 pellam /D SMB"
  echo "run tst_$1 pellam /TST /D SDR"
  echo "run id_$1 vantrelprobe exchange 06 01"
  echo "run selinfo_$1 vantrelprobe exchange 0A 40"
}
case_guest() {
  commands raw
  echo 'insmod /modules/ipmi_msghandler.ko'
  echo 'insmod /modules/ipmi_si.ko'
  echo 'run refused pellam /D SDR'
  echo 'run refused_viewer vantrelprobe open'
  echo 'insmod /modules/ipmi_devintf.ko'
  echo 'for i in 1 2 3 4 5 6 7 8 9 10; do [ -e /dev/ipmi0 ] && break; sleep 0.2; done'
  echo 'run node ls /dev/ipmi0'
  commands dev
}
# A section without the times the viewer probe measures.
timeless() { section "$1" | sed -E 's/ took [0-9]+ ms//'; }
case_check() {
  expect_rc refused 10
  expect_in refused "the kernel's ipmi_si driver holds the BMC interface"
  expect_rc refused_viewer 2
  expect_rc node 0
  local what
  for what in sdr smb tst id selinfo; do
    expect_rc "${what}_raw" "$(rc_of "${what}_dev")"
    if [ -z "$(section "${what}_raw")" ] || [ "$(timeless "${what}_raw")" != "$(timeless "${what}_dev")" ]; then
      failures+=("$what: the run through /dev/ipmi0 differs from the raw-port run")
    fi
  done
  expect_rc sdr_dev 0
  expect_rc id_dev 0
  expect_in tst_dev '^Snd: 18 01'
  expect_in smb_dev 'DriverBoard'
}
