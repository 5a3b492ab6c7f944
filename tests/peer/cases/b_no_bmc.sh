# shellcheck shell=bash disable=SC2034,SC2054 # variables and functions read by tests/peer/run
case_about="no BMC: 0CA2h/0CA3h read FFh; timer bits toggle; without root the backend refuses in one line"
case_guest() {
  echo 'run kcs bmcprobe kcs'
  echo 'run timers bmcprobe timers'
  echo 'run nobody su -s /bin/sh nobody -c "bmcprobe kcs"'
}
case_check() {
  expect_rc kcs 0
  expect_in kcs '^kcs status 0CA3h=FF data 0CA2h=FF$'
  # The programs' busy waits count toggles of these bits: stuck bits would hang them.
  expect_rc timers 0
  expect_in timers '^timers per-ms refresh-61h=[1-9][0-9]* channel1-41h=[1-9][0-9]*$'
  expect_rc nobody 2
  expect_in nobody '^bmcprobe: .*/dev/mem.*root'
  [ "$(section nobody | wc -l)" -eq 1 ] || failures+=("nobody: more than one line printed")
}
