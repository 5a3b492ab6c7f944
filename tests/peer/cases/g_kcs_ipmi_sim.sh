# shellcheck shell=bash disable=SC2034,SC2054,SC2154 # variables and functions read by tests/peer/run
case_about="OpenIPMI ipmi_sim as an external BMC on KCS, cross-checked with ipmitool"
# A throw-away password of this loopback-only simulator, passed to ipmitool
# through its environment (-E), never on a command line.
sim_password=peer-$RANDOM$RANDOM

# True when a loopback TCP or UDP socket listens on the port.
listening() { # PORT [ss -t/-u flags]
  local sockets
  sockets=$(ss -Hln "${2:--tu}" 2>/dev/null | awk '{ print $5 }')
  grep -q ":$1\$" <<<"$sockets"
}

free_port() {
  local port
  for _ in $(seq 50); do
    port=$((20000 + RANDOM % 20000))
    if ! listening "$port"; then
      echo "$port"
      return
    fi
  done
  return 1
}

case_setup() {
  local dir=$1
  if ! lan_port=$(free_port) || ! vm_port=$(free_port); then
    echo "no free loopback port"
    return 1
  fi
  sed -e "s/@LANPORT@/$lan_port/" -e "s/@VMPORT@/$vm_port/" -e "s/@PASSWORD@/$sim_password/" \
    "$here/ipmi_sim/lan.conf.in" >"$dir/lan.conf"
  mkdir -p "$dir/state"
  ipmi_sim -c "$dir/lan.conf" -f "$here/ipmi_sim/bmc.emu" -s "$dir/state" -n \
    >"$dir/ipmi_sim.log" 2>&1 &
  sim_pid=$!
  # ipmitool sent before the simulator listens waits out its own retries.
  for _ in $(seq 40); do
    listening "$lan_port" -u && break
    sleep 0.1
  done
  local answer=
  for _ in $(seq 20); do
    answer=$(IPMI_PASSWORD=$sim_password timeout 5 ipmitool -I lanplus -C 3 -H 127.0.0.1 \
      -p "$lan_port" -U admin -E mc info 2>/dev/null || true)
    grep -q '^IPMI Version *: 2.0' <<<"$answer" && break
    sleep 0.25
  done
  if ! grep -q '^IPMI Version *: 2.0' <<<"$answer"; then
    case_teardown
    echo "ipmi_sim did not answer ipmitool on 127.0.0.1:$lan_port"
    return 1
  fi
  case_qemu=(
    -chardev "socket,id=c0,host=127.0.0.1,port=$vm_port,reconnect=10"
    -device ipmi-bmc-extern,id=bmc0,chardev=c0 -device isa-ipmi-kcs,bmc=bmc0
  )
}
case_teardown() {
  [ -n "${sim_pid:-}" ] || return 0
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=
}
case_guest() {
  echo 'run kcs bmcprobe kcs'
}
case_check() {
  expect_rc kcs 0
  expect_in kcs '^kcs status 0CA3h=[0-9A-F]{2} data 0CA2h=[0-9A-F]{2}$'
  refute_in kcs '0CA3h=FF'
}
