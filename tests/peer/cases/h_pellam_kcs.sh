# shellcheck shell=bash disable=SC2034,SC2054 # variables and functions read by tests/peer/run
case_about="pellam and the viewer's transport on QEMU's KCS BMC: usage, /D SMB, /TST trace, open, exchange"
# QEMU's BMC reports IPMI version 02h (2.0): detection sets new-format mode,
# so /D SMB shows the structure table read from memory.
case_qemu=(
  -device ipmi-bmc-sim,id=bmc0 -device isa-ipmi-kcs,bmc=bmc0
  -smbios type=1,manufacturer=PeerMaker,product=PeerSystem,version=SysV1,serial=SYS-0042
  -smbios type=2,manufacturer=BoardWorks,product=PeerBoard,version=BrdV2,serial=BRD-7
  -smbios type=3,manufacturer=CaseCo,version=ChV3,serial=CH-9,asset=TAG-5
)
case_guest() {
  echo 'run usage pellam'
  echo 'run smb pellam /D SMB'
  echo 'run trace pellam /TST /D SMB'
  echo 'run open vantrelprobe open'
  echo 'run devid vantrelprobe exchange 06 01'
  echo 'run selinfo vantrelprobe exchange 0A 40'
  echo 'run badcmd vantrelprobe exchange 06 7F'
}
case_check() {
  # Without arguments: banner and the BMC variant of the usage text.
  expect_rc usage 0
  expect_in usage '^ Pellam Load Utility Version 6\.7 $'
  expect_in usage '^        /d \{smb,fru,sdr\}      Only displays requested area\. $'
  expect_in usage '^the FRU areas\. IPMI 1\.5 and IPMI 2\.0 systems do not have this requirement\.$'
  refute_in usage 'tbl'
  # The table display: its heading has no trailing blanks (the BIOS display's has).
  expect_rc smb 0
  expect_in smb '^Displaying SM BIOS Area\.\.\.$'
  expect_in smb '^System Information \(Type 1, [0-9]+ bytes\)$'
  expect_in smb '^  Manufacturer   = PeerMaker$'
  expect_in smb '^  Product Name   = PeerSystem$'
  expect_in smb '^  Version Number = SysV1$'
  expect_in smb '^  Serial Number  = SYS-0042$'
  expect_in smb '^  Product Name   = PeerBoard$'
  expect_in smb '^  Serial Number  = BRD-7$'
  expect_in smb '^  Manufacturer   = CaseCo$'
  expect_in smb '^  Asset Tag      = TAG-5$'
  # The detection under /D is traced: Get Device ID and its 14-byte answer
  # (no auxiliary bytes), IPMI version 02h in byte 7.
  expect_rc trace 0
  expect_in trace '^Snd: 18 01 $'
  expect_in trace '^Rec: 1C 01 00 ([0-9A-F]{2} ){4}02 ([0-9A-F]{2} ){6}$'
  expect_in trace '^  Manufacturer   = PeerMaker$'
  # The viewer opens KCS and takes IPMI 2.0 from the same answer.
  expect_rc open 0
  expect_in open '^open result 0 state 1 version 2 smbus 0000 took [0-9]+ ms$'
  expect_rc devid 0
  expect_in devid '^exchange result 0 netfn 07 lun 0 cmd 01 cc 00 data( [0-9A-F]{2}){4} 02( [0-9A-F]{2}){6}$'
  # Get SEL Info: SEL version 51h and 14 data bytes.
  expect_rc selinfo 0
  expect_in selinfo '^exchange result 0 netfn 0B lun 0 cmd 40 cc 00 data 51( [0-9A-F]{2}){13}$'
  # A command the BMC does not know: a completion code, not a transport failure.
  expect_rc badcmd 0
  expect_in badcmd '^exchange result 0 netfn 07 lun 0 cmd 7F cc C1 data$'
}
