# shellcheck shell=bash disable=SC2034,SC2054,SC2154 # variables and functions read by tests/peer/run
case_about="a BMC that stops answering for 1.5 s in the middle of the runs: every exchange of both programs still ends well"
# While the guest runs pellam and the viewer's transport in a loop, the host
# stops ipmi_sim (SIGSTOP) for 1.5 s and lets it go on. The KCS waits keep
# their nominal real length (pellam's input wait 608 ms, output wait 9.2 s;
# the viewer's 10 s), so the exchange caught by the pause waits for its answer
# instead of failing. (QEMU's external BMC itself gives up after 4 s.)
# shellcheck source=tests/peer/ipmi_sim/peer.sh
. "$here/ipmi_sim/peer.sh"

pause_seconds=1.5

case_setup() {
  local dir=$1
  ipmi_sim_start "$dir" "$here/ipmi_sim/bmc.emu" || return 1
  # The watcher: once the guest says the loop begins, pause the simulator and
  # note whether the loop was still running when it was stopped and resumed.
  (
    for _ in $(seq 1200); do
      grep -q '^@@loop' "$dir/console.raw" 2>/dev/null && break
      sleep 0.1
    done
    sleep 0.3
    kill -STOP "$sim_pid" || exit 0
    grep -q '^@@rc pause' "$dir/console.raw" && echo late >"$dir/paused"
    sleep "$pause_seconds"
    kill -CONT "$sim_pid"
    grep -q '^@@rc pause' "$dir/console.raw" || echo during >"$dir/paused"
  ) &
  watch_pid=$!
}
case_teardown() {
  [ -n "${watch_pid:-}" ] && { kill "$watch_pid" 2>/dev/null || true; wait "$watch_pid" 2>/dev/null || true; }
  watch_pid=
  [ -n "${sim_pid:-}" ] && kill -CONT "$sim_pid" 2>/dev/null
  ipmi_sim_stop
}
case_guest() {
  # shellcheck disable=SC2016 # expanded by the guest's shell
  echo 'run pause sh -c '\''echo @@loop; i=0; while [ $i -lt 60 ]; do pellam /? >/tmp/p.out 2>&1 || { r=$?; tail -5 /tmp/p.out; echo "pellam run $i: exit $r"; exit 1; }; vantrelprobe exchange 06 01 >/dev/null || { echo "viewer exchange $i failed"; exit 1; }; i=$((i + 1)); done; echo "60 runs of each"'\'''
  echo 'run after vantrelprobe exchange 06 01'
}
case_check() {
  local dir
  dir=$(dirname "$console")
  if [ "$(cat "$dir/paused" 2>/dev/null)" != during ]; then
    failures+=("the simulator was not paused while the loop ran ($(cat "$dir/paused" 2>/dev/null || echo never))")
  fi
  expect_rc pause 0
  expect_in pause '^60 runs of each$'
  expect_rc after 0
  expect_in after '^exchange result 0 '
}
