#!/usr/bin/env python3
"""Writes a scenario case's stdout golden from an actual run.

    python3 tests/scenarios/write_golden.py CASEDIR BINDIR

Check the written golden by eye before committing it.
"""
import importlib.util
import os
import sys

loader = importlib.util.spec_from_file_location(
    "run_case", os.path.join(os.path.dirname(__file__), "run_case.py"))
run_case = importlib.util.module_from_spec(loader)
loader.loader.exec_module(run_case)

case_dir, bin_dir = sys.argv[1], sys.argv[2]
case = run_case.Case(case_dir, bin_dir)


def capture(what, actual, expected):
    if what == "stdout":
        path = os.path.join(case_dir, case.definition["stdout"])
        with open(path, "w", encoding="latin-1", newline="") as golden:
            golden.write(actual)


case.compare = capture
case.golden = lambda name: ""
try:
    case.execute()
finally:
    case.cleanup()
