#!/usr/bin/env python3
"""A script that programs the SDR repository, the PEF table and the BMC's FRU,
as a transaction on the simulated server board.

- Whatever the script cannot have (the end of input at a FRU prompt, a
  value from a variable or a file that is not there, an SDR or PEF file
  listed after others that does not parse) leaves the machine file byte for
  byte as it was: nothing read before it is written.
- A fault at every write step: every target ends as it was (or restored),
  or as the script wrote it with the end of the run naming it, its backup
  and the command that puts the backup back.
- A fault that lasts: the commands the end of the run names bring the
  repository and the FRU back.

    script_transaction.py BIN_DIR EXAMPLES_DIR
"""
import json
import os
import re
import sys

from sim_board import SimBoard, check, run_walks

BIN = os.path.abspath(sys.argv[1])
EXAMPLES = os.path.abspath(sys.argv[2])

# SDR first, then the PEF table, then the board FRU with one value typed in.
SCRIPT = r"""SDRNAME sdr\server.sdr FIRST
PEFNAME tables\events.pef
FRUNAME fru\BOARD.FRU
FRUAREA HEADER
FRUAREA CHASSIS
FRUAREA BOARD
FRUFIELD S# {value}
FRUAREA PRODUCT
FRUAREA MULTIREC 1
FRUAREA MULTIREC 2
FRUAREA MULTIREC 3
SDRNAME sdr\server.sdr COMPARE LAST
{extra}"""
TYPED = "@STDIN:ASCII"
KEYS = b"BRD-0002\rY"

HEADING = "** The run failed after writing to the board; these were written (or their writing was tried) and not put back:"
WAY_BACK = re.compile(r"^\*\*   (.*): backup (\S+) \((pellam .*) puts it back\)$", re.M)


class Board(SimBoard):
    """The example packages beside a server machine, and RUN.CFG."""

    BACKUPS = "[FS][RD][UR]-*"

    def __init__(self, root, name):
        super().__init__(BIN, EXAMPLES, root, name)
        self.write_script()

    def write_script(self, value=TYPED, extra=""):
        with open(os.path.join(self.dir, "RUN.CFG"), "w") as f:
            f.write(SCRIPT.format(value=value, extra=extra))

    def state(self):
        """What each target holds: the SDR records, the PEF parameters and the
        board FRU's bytes."""
        data = json.load(open(self.machine))
        return {"sdr": data["sdr"]["records"], "pef": data.get("pef"),
                "fru": data["fru"]["00"]["data"]}


# How the end of a run names each target.
NAMES = {"sdr": "SDR repository (sdr\\server.sdr)", "pef": "PEF table (tables\\events.pef)",
         "fru": "FRU device IMBDEVICE FF 20 (fru\\BOARD.FRU)"}


def named(out):
    """The targets the end of a run names: {key: (backup, command)}, the
    backup and command None for a target without a backup."""
    found = {}
    tail = out.split(HEADING, 1)[1] if HEADING in out else ""
    for key, name in NAMES.items():
        match = next((m for m in WAY_BACK.finditer(tail) if m.group(1) == name), None)
        if match:
            found[key] = (match.group(2), match.group(3))
        elif f"**   {name}: no backup was made" in tail:
            found[key] = (None, None)
    return found


def outcome(board, before, package, rc, out, what):
    """Exit 0: every target holds the package. Else each target is as it
    was, or the end of the run names it (with a backup that exists, for the
    repository and the FRU)."""
    now = board.state()
    if rc == 0:
        check(now == package and HEADING not in out, f"{what}: exit 0 without the package")
        return set()
    names = named(out)
    changed = {key for key in now if now[key] != before[key]}
    for key in changed:
        if not check(key in names, f"{what}: exit {rc}, {key} changed and not named:\n"
                     f"{out[-900:]}"):
            continue
        backup = names[key][0]
        check(key == "pef" or (backup and os.path.isfile(os.path.join(board.dir, backup))),
              f"{what}: {key} named without a backup file: {backup}")
    return changed


# Where a fault hits the script's writes: SDR clear and Partial Add, Set PEF
# Configuration Parameters, Write FRU Data. `times` makes one step fail for
# good for that step (the clear tries four times, a FRU write four times);
# `stride` walks the long runs of requests in steps.
# `left` is what some failed run of the walk must have left written (and
# named): the steps before the faulted one.
STEPS = [
    ("sdr clear", ["kind=no-answer", "netfn=0A", "cmd=27"], 4, 1, set()),
    ("sdr partial-add", ["kind=no-answer", "netfn=0A", "cmd=25"], 1, 8, set()),
    ("pef", ["kind=cc", "cc=C0", "netfn=04", "cmd=12"], 1, 1, {"sdr", "pef"}),
    ("fru write", ["kind=no-answer", "netfn=0A", "cmd=12"], 4, 1, {"sdr", "pef"}),
]


def fault_walks(root):
    board = Board(root, "walk")
    clean = board.machine_bytes()
    before = board.state()
    rc, out = board.pellam("/CFG", "RUN.CFG", keys=KEYS)
    check(rc == 0, f"clean run fails ({rc}):\n{out[-600:]}")
    package = board.state()
    check(all(package[key] != before[key] for key in package),
          "the package equals the board: the walk shows nothing")
    for name, rule, times, stride, left in STEPS:
        seen = set()
        for skip in range(0, 2000, stride):
            board.reset(clean)
            board.sim("add-fault", board.machine, *rule, f"skip={skip}", f"times={times}")
            rc, out = board.pellam("/CFG", "RUN.CFG", keys=KEYS)
            seen |= outcome(board, before, package, rc, out, f"{name} skip={skip}")
            if rc == 0:
                break
        check(rc == 0, f"{name}: no step left to fault after 2000")
        check(seen == left, f"{name}: left written {sorted(seen)}, not {sorted(left)}")
        print(f"ok {name}: {skip // stride + 1} runs, changed and named: {sorted(seen)}")


def lasting_fault(root):
    """Write FRU Data stops answering for good: the repository and the PEF
    table stay written, the FRU is damaged; the commands named at the end
    bring the repository and the FRU back once the fault is gone."""
    board = Board(root, "lasting")
    before = board.state()
    board.sim("add-fault", board.machine, "kind=no-answer", "netfn=0A", "cmd=12", "skip=3")
    rc, out = board.pellam("/CFG", "RUN.CFG", keys=KEYS)
    check(rc != 0, "lasting: exit 0")
    names = named(out)
    check(set(names) == {"sdr", "pef", "fru"}, f"lasting: named {sorted(names)}:\n{out[-900:]}")
    now = board.state()
    check(now["fru"] != before["fru"] and now["sdr"] != before["sdr"],
          "lasting: the run did not change the repository and damage the FRU")
    board.sim("clear-faults", board.machine)
    for key in ("sdr", "fru"):
        if key not in names or names[key][1] is None:
            continue
        rc, back = board.pellam(*names[key][1].split()[1:])
        check(board.state()[key] == before[key],
              f"lasting: {names[key][1]} did not bring the {key} back ({rc}):\n{back[-600:]}")
    print("ok lasting fault: the named commands put the repository and the FRU back")


def nothing_written(root):
    """Each case fails before the first write: exit non-zero, its text said,
    the machine file as it was and no backup made."""
    cases = [
        ("end of input", TYPED, "", None, {}, "** Input ended while a FRU field value was asked for."),
        ("missing variable", "@ENV:ASCII:NO_SUCH_SN", "", b"", {}, "Nothing was written"),
        ("missing file", "@FILE:ASCII:NONE.TXT:1", "", b"", {}, "Nothing was written"),
        ("broken last SDR file", TYPED, "SDRNAME BROKEN.SDR LAST\n", KEYS, {}, "Error, "),
        ("broken PEF file", TYPED, "PEFNAME BROKEN.PEF\n", KEYS, {}, "PEF write failure"),
    ]
    board = Board(root, "nothing")
    for suffix in ("SDR", "PEF"):
        with open(os.path.join(board.dir, "BROKEN." + suffix), "w") as f:
            f.write("_LF_NAME 'broken'\n_NO_SUCH_TAG (\n")
    clean = board.machine_bytes()
    for name, value, extra, keys, env, said in cases:
        board.reset(clean)
        board.write_script(value, extra)
        rc, out = board.pellam("/CFG", "RUN.CFG", keys=keys, env=env)
        check(rc != 0, f"{name}: exit 0")
        check(said in out, f"{name}: {said!r} not said:\n{out[-600:]}")
        check("Writing" not in out, f"{name}: something was written:\n{out[-600:]}")
        check(board.machine_bytes() == clean, f"{name}: the machine file changed")
        check(not board.backups(), f"{name}: a backup was made")
    print(f"ok nothing written: {len(cases)} cases")


if __name__ == "__main__":
    sys.exit(run_walks(nothing_written, fault_walks, lasting_fault))
