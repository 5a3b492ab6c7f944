# shellcheck shell=bash disable=SC2034,SC2054,SC2154 # variables and functions read by tests/peer/run
case_about="through /dev/ipmi0 the programs need neither I/O privilege nor /dev/mem: /D SDR, /D FRU and the viewer's exchange as nobody with the device node alone; /D SMB from the kernel's tables once /dev/mem is gone"
# The generic Debian kernel with ipmi_si and ipmi_devintf loaded. The device
# node is opened to everyone; `nobody` holds no I/O privilege and cannot read
# /dev/mem or the kernel's SMBIOS tables (mode 0400), so a run that takes
# either is refused (exit 10, one line). As root, with /dev/mem removed,
# /D SMB still shows the board strings from /sys/firmware/dmi/tables.
# shellcheck source=tests/peer/sdr_peer.sh
. "$here/sdr_peer.sh"
# shellcheck source=tests/peer/fru_peer.sh
. "$here/fru_peer.sh"
case_kernel=generic

case_setup() {
  "$records" bin plain 0 "$1/preload.bin"
  preset_fru_image "$1/fru.bin" 2048
  case_qemu=(-device "ipmi-bmc-sim,id=bmc0,sdrfile=$1/preload.bin,fruareasize=2048,frudatafile=$1/fru.bin"
    -device isa-ipmi-kcs,bmc=bmc0
    -smbios type=1,manufacturer=Peer,product=LockedBox -smbios type=2,manufacturer=Peer,product=LockedBoard)
}
# Runs COMMAND... as nobody in a directory nobody may write, through the device.
as_nobody() { # LABEL COMMAND...
  local label=$1
  shift
  echo "run $label su -s /bin/sh nobody -c 'cd /tmp/nobody && BMC_PLATFORM=hw BMC_TRANSPORT=dev $*'"
}
case_guest() {
  echo 'insmod /modules/ipmi_msghandler.ko'
  echo 'insmod /modules/ipmi_si.ko'
  echo 'insmod /modules/ipmi_devintf.ko'
  echo 'for i in 1 2 3 4 5 6 7 8 9 10; do [ -e /dev/ipmi0 ] && break; sleep 0.2; done'
  echo 'chmod 666 /dev/ipmi0'
  echo 'mkdir -p /tmp/nobody && chmod 777 /tmp/nobody'
  echo 'run sdr_root pellam /D SDR'
  echo 'run fru_root pellam /D FRU'
  as_nobody sdr_nobody pellam /D SDR
  as_nobody fru_nobody pellam /D FRU
  as_nobody sel_nobody vantrelprobe exchange 0A 40
  as_nobody smb_nobody pellam /D SMB
  echo 'rm /dev/mem'
  echo 'run smb_no_mem pellam /D SMB'
}
case_check() {
  local what
  for what in sdr fru; do
    expect_rc "${what}_root" 0
    expect_rc "${what}_nobody" 0
    if [ -z "$(section "${what}_root")" ] || [ "$(section "${what}_root")" != "$(section "${what}_nobody")" ]; then
      failures+=("$what: the run as nobody differs from the run as root")
    fi
  done
  expect_in fru_nobody '^Board Information Area'
  expect_rc sel_nobody 0
  expect_in sel_nobody '^exchange result 0 netfn 0B .* cc 00 '
  expect_rc smb_nobody 10
  expect_in smb_nobody '^pellam: cannot open /dev/mem: Permission denied \(the hw backend needs root\)$'
  expect_rc smb_no_mem 0
  expect_in smb_no_mem 'LockedBoard'
}
