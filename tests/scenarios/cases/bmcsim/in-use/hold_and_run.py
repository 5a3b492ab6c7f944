#!/usr/bin/env python3
"""Holds the machine file's lock, as a running program would, while the
command given after the file runs; exits with the command's status."""

import fcntl
import subprocess
import sys

with open(sys.argv[1], "rb") as held:
    fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)
    sys.exit(subprocess.run(sys.argv[2:]).returncode)
