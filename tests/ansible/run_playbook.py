#!/usr/bin/env python3
"""Runs a playbook with the json callback and prints one line per host:
HOST ok=N changed=N failed=N, then exits with ansible-playbook's code.

    run_playbook.py INVENTORY PLAYBOOK [ansible-playbook options]
"""
import json
import os
import subprocess
import sys

inventory, playbook, *options = sys.argv[1:]
env = dict(os.environ, ANSIBLE_STDOUT_CALLBACK="json", ANSIBLE_NOCOLOR="1")
run = subprocess.run(["ansible-playbook", "-i", inventory, playbook, *options],
                     env=env, capture_output=True, text=True)
try:
    report = json.loads(run.stdout[run.stdout.index("{"):])
except ValueError:
    sys.stderr.write(run.stdout + run.stderr)
    sys.exit(run.returncode or 1)
for host, stats in sorted(report["stats"].items()):
    print("%s ok=%d changed=%d failed=%d" % (
        host, stats["ok"], stats["changed"], stats["failures"] + stats["unreachable"]))
for play in report["plays"]:
    for task in play["tasks"]:
        for host, outcome in sorted(task["hosts"].items()):
            if outcome.get("failed"):
                print("%s failed: %s" % (host, outcome.get("msg", "")))
sys.exit(run.returncode)
