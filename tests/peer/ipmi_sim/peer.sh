# shellcheck shell=bash disable=SC2034,SC2054,SC2154 # sourced by cases; $here is tests/peer
# Starting and stopping OpenIPMI's ipmi_sim for a case: a LAN channel for
# ipmitool on the host and the VM serial codec for QEMU's ipmi-bmc-extern,
# both on random free loopback ports. A throw-away password of this
# loopback-only simulator reaches ipmitool through its environment (-E),
# never on a command line.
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

# ipmitool on the simulator's LAN channel (-C 3: without it each call stalls).
sim_ipmitool() {
  IPMI_PASSWORD=$sim_password timeout 10 ipmitool -I lanplus -C 3 -H 127.0.0.1 \
    -p "$lan_port" -U admin -E "$@"
}

# Starts ipmi_sim with the command file EMU, state kept in DIR/state, waits
# until ipmitool gets an answer and sets case_qemu for the external BMC on
# KCS. Fails with a line saying why.
ipmi_sim_start() { # DIR EMU
  local dir=$1 emu=$2
  if ! lan_port=$(free_port) || ! vm_port=$(free_port); then
    echo "no free loopback port"
    return 1
  fi
  sed -e "s/@LANPORT@/$lan_port/" -e "s/@VMPORT@/$vm_port/" -e "s/@PASSWORD@/$sim_password/" \
    "$here/ipmi_sim/lan.conf.in" >"$dir/lan.conf"
  mkdir -p "$dir/state"
  ipmi_sim -c "$dir/lan.conf" -f "$emu" -s "$dir/state" -n >"$dir/ipmi_sim.log" 2>&1 &
  sim_pid=$!
  # ipmitool sent before the simulator listens waits out its own retries.
  for _ in $(seq 40); do
    listening "$lan_port" -u && break
    sleep 0.1
  done
  local answer=
  for _ in $(seq 20); do
    answer=$(sim_ipmitool mc info 2>/dev/null || true)
    grep -q '^IPMI Version *: 2.0' <<<"$answer" && break
    sleep 0.25
  done
  if ! grep -q '^IPMI Version *: 2.0' <<<"$answer"; then
    ipmi_sim_stop
    echo "ipmi_sim did not answer ipmitool on 127.0.0.1:$lan_port"
    return 1
  fi
  case_qemu=(
    -chardev "socket,id=c0,host=127.0.0.1,port=$vm_port,reconnect=10"
    -device ipmi-bmc-extern,id=bmc0,chardev=c0 -device isa-ipmi-kcs,bmc=bmc0
  )
}

ipmi_sim_stop() {
  [ -n "${sim_pid:-}" ] || return 0
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=
}
