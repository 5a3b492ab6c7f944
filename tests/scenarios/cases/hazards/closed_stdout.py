#!/usr/bin/env python3
"""Runs a program with its standard output on a pipe whose reading end is
already closed, and exits with the program's exit code (or 128 + the signal
that ended it)."""
import os
import subprocess
import sys

read_end, write_end = os.pipe()
os.close(read_end)
done = subprocess.run(sys.argv[1:], stdout=write_end, check=False)
os.close(write_end)
sys.exit(done.returncode if done.returncode >= 0 else 128 - done.returncode)
