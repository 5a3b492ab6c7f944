# shellcheck shell=bash disable=SC2034,SC2054 # variables and functions read by tests/peer/run
case_about="q35, QEMU's BMC on the SMBus (slave 84h), no KCS: both programs find 00:1F.3, neither identifies the BMC, both end"
# smbus-ipmi takes the 7-bit address: 42h is the programs' 84h/85h.
#
# pellam: KCS reads FFh, so the PCI BIOS word of 00:1F.3 register 20h gives
# the SMBus base 0700h and the interface kind becomes 2 (mBMC). Get Device ID
# over QEMU's controller does not come back good: the block read writes the
# byte-done status back before it reads the byte count and the first byte,
# and QEMU's controller moves on to the next byte at that write, so the
# response arrives one byte short at its front (01 00 20 ...: "completion
# code" 20h). Detection fails, so the SMBus is not taken: the kind goes back
# to 1, the usage text is the BMC variant and the exit code is 5. Detection fails before the options
# are looked at, so /TST never takes effect (no Snd/Rec lines).
#
# The viewer: the PCI scan finds 8086:2930 at 00:1F.3 (base 0700h). Its block
# read writes the status back before the first byte as well, and QEMU reports
# the last byte with the interrupt bit only, which the viewer's status wait
# does not accept: each of the 10 read attempts ends at the wait's 1 s bound
# and the open fails with -400, the state back to 0.
case_machine=q35
case_qemu=(
  -device ipmi-bmc-sim,id=bmc1 -device smbus-ipmi,bmc=bmc1,address=0x42
  -smbios type=1,manufacturer=PeerMaker,product=PeerSystem
)
case_guest() {
  echo 'run kcs bmcprobe kcs'
  echo 'run usage pellam'
  echo 'run trace pellam /TST /D SMB'
  echo 'run open vantrelprobe open'
}
case_check() {
  expect_rc kcs 0
  expect_in kcs '^kcs status 0CA3h=FF data 0CA2h=FF$'
  expect_rc usage 5
  expect_in usage '^ Pellam Load Utility Version 6\.7 $'
  expect_in usage '^        /d \{smb,fru,sdr\}      Only displays requested area\. $'
  expect_in usage '^the FRU areas\. IPMI 1\.5 and IPMI 2\.0 systems do not have this requirement\.$'
  refute_in usage '^Error'
  expect_rc trace 5
  expect_in trace '^Error, could not detect BMC through ISA/SMBUS driver$'
  refute_in trace '^(Snd|Rec):'
  refute_in trace 'PeerMaker'
  expect_rc open 1
  expect_in open '^open result -400 state 0 version 0 smbus 0700 took [0-9]+ ms$'
  # Bounded: 10 attempts, each ended by its 1 s status wait.
  local took
  took=$(section open | sed -n 's/.* took \([0-9]*\) ms$/\1/p')
  [ -n "$took" ] && [ "$took" -lt 30000 ] ||
    failures+=("open: took ${took:-?} ms, expected under 30000")
}
