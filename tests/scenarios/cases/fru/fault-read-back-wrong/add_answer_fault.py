#!/usr/bin/env python3
"""Adds one fault rule of kind "answer" to the machine file (bmcsim add-fault
has no key for the answer's bytes): the fourth Read FRU Data of 8 bytes at
0038h (after the read before programming and the two reads of the backup:
the read-back) answers "alder Sx" instead of the board's "alder Sy"."""
import json
import sys

path = sys.argv[1]
with open(path) as f:
    machine = json.load(f)
machine.setdefault("faults", []).append({
    "kind": "answer", "netfn": "0A", "cmd": "11", "data": "00380008",
    "answer_data": "08616C646572205378", "skip": 3, "times": 1})
with open(path, "w") as f:
    json.dump(machine, f, indent=1)
