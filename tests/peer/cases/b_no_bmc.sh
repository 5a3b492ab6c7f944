case_about="no BMC: 0CA2h/0CA3h read FFh; without root the backend refuses in one line"
case_guest() {
  echo 'run kcs bmcprobe kcs'
  echo 'run nobody su -s /bin/sh nobody -c "bmcprobe kcs"'
}
case_check() {
  expect_rc kcs 0
  expect_in kcs '^kcs status 0CA3h=FF data 0CA2h=FF$'
  expect_rc nobody 2
  expect_in nobody '^bmcprobe: .*/dev/mem.*root'
  [ "$(section nobody | wc -l)" -eq 1 ] || failures+=("nobody: more than one line printed")
}
