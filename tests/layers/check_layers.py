#!/usr/bin/env python3
"""Fails when a pellam folder includes a folder above it or beside it, or
one it keeps away from.

The layers, lowest first; folders of one rank may not include each other.
"""
import pathlib
import re
import sys

RANKS = {
    "platform": 0,
    "core": 1,
    "input": 2,
    "bmc": 3,
    "ipmi": 4,
    "console": 4,
    "mbmc": 5,
    "fru": 6,
    "sdr": 6,
    "smbios": 6,
    "tables": 6,
    "probe": 7,
    "script": 7,
    "app": 8,
}
# Folders kept away from ones below them: the script collects its work and
# reaches the BMC only through the services the run mode gives it.
KEPT_AWAY = {
    "script": {"bmc", "ipmi", "mbmc", "smbios"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^/"]+)/')


def violations(root):
    found = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        folder = path.relative_to(root).parts[0]
        if folder not in RANKS:
            found.append(f"{path}: folder {folder} has no layer")
            continue
        for number, line in enumerate(path.read_text().splitlines(), 1):
            match = INCLUDE.match(line)
            if not match or match.group(1) == folder:
                continue
            target = match.group(1)
            if target not in RANKS:
                found.append(f"{path}:{number}: includes unknown folder {target}")
            elif RANKS[target] >= RANKS[folder]:
                found.append(f"{path}:{number}: {folder} includes {target} (not below it)")
            elif target in KEPT_AWAY.get(folder, ()):
                found.append(f"{path}:{number}: {folder} includes {target} (kept away from it)")
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "pellam")
    found = violations(root)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
