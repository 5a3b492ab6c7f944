#!/usr/bin/env python3
"""A UDP relay on 127.0.0.1 between a LAN client and ipmi_sim.

  udp_relay.py BMC_PORT PORT_FILE COUNT_FILE [STOP_AT PID [KILL]]

Listens on a free loopback port (written to PORT_FILE), forwards every
datagram from the client to BMC_PORT and the answers back, and keeps the
number of client datagrams in COUNT_FILE. With STOP_AT, the simulator PID
gets SIGSTOP just before client datagram number STOP_AT is forwarded, so a
run can be stopped at a chosen request whatever the encryption hides. With
KILL the process gets SIGKILL instead (the client, killed mid-run), and a
PID of the form @FILE is read from FILE at that moment.
"""
import os
import select
import signal
import socket
import sys


def target(pid):
    if pid.startswith("@"):
        with open(pid[1:]) as f:
            return int(f.read())
    return int(pid)


def main(argv):
    bmc = ("127.0.0.1", int(argv[1]))
    stop_at = int(argv[4]) if len(argv) > 5 else 0
    pid = argv[5] if len(argv) > 5 else "0"
    sig = signal.SIGKILL if len(argv) > 6 and argv[6] == "KILL" else signal.SIGSTOP
    front = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    front.bind(("127.0.0.1", 0))
    back = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    back.bind(("127.0.0.1", 0))
    with open(argv[2] + ".tmp", "w") as out:
        out.write("%d\n" % front.getsockname()[1])
    os.rename(argv[2] + ".tmp", argv[2])
    client = None
    count = 0
    while True:
        ready, _, _ = select.select([front, back], [], [])
        if front in ready:
            data, client = front.recvfrom(65536)
            count += 1
            with open(argv[3], "w") as out:
                out.write("%d\n" % count)
            if count == stop_at:
                os.kill(target(pid), sig)
            back.sendto(data, bmc)
        if back in ready:
            data, _ = back.recvfrom(65536)
            if client is not None:
                front.sendto(data, client)


if __name__ == "__main__":
    main(sys.argv)
