#!/usr/bin/env python3
"""Fails when a pellam folder includes a folder above it or beside it.

The layers, lowest first; folders of one rank may not include each other.
Inside fru/, the model (codecs, images, fields, MultiRecord records, the
area rebuild) is a floor of its own: it includes only core/ and itself.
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
    "script": 7,
    "app": 8,
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^/"]+)/([^"]+)"')
FRU_MODEL = {"field_codec", "fru_field", "fru_image", "multi_record", "area_rebuild"}


def model_violation(path, folder, target, name):
    """A FRU model file that reaches past core/ and the model itself."""
    if folder != "fru" or path.stem not in FRU_MODEL or target == "core":
        return None
    if target == "fru" and pathlib.PurePath(name).stem in FRU_MODEL:
        return None
    return f"the FRU model includes {target}/{name}"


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
            if not match:
                continue
            target = match.group(1)
            if problem := model_violation(path, folder, target, match.group(2)):
                found.append(f"{path}:{number}: {problem}")
            if target == folder:
                continue
            if target not in RANKS:
                found.append(f"{path}:{number}: includes unknown folder {target}")
            elif RANKS[target] >= RANKS[folder]:
                found.append(f"{path}:{number}: {folder} includes {target} (not below it)")
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "pellam")
    found = violations(root)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
