#!/usr/bin/env python3
"""SDR programming as a transaction, on the simulated server board.

Every run must end with the repository either holding the package (exit 0)
or holding what it held before, record for record (non-zero exit, the
restore or "Nothing was written" said). Checked for:

- a transient fault at every step of /SDR that talks to the repository
  (Reserve, Clear, Partial Add; Get SDR in the backup and the read-back);
- a fault that lasts: the backup is named, the damage said, and loading the
  backup with /SDR brings the old repository back;
- a backup that cannot be made (no folder; a link planted at its name):
  nothing written, or the link left alone;
- the master package (/CFG): the same walk over its SDR steps, the board's
  FRU untouched when the SDR step fails, and the end of input at its menu.

    sdr_transaction.py BIN_DIR EXAMPLES_DIR
"""
import json
import os
import sys

from sim_board import SimBoard, check, run_walks

BIN = os.path.abspath(sys.argv[1])
EXAMPLES = os.path.abspath(sys.argv[2])


class Board(SimBoard):
    """A work directory with the example packages and a server machine."""

    BACKUPS = "SDR-*.SDR*"

    def __init__(self, root, name):
        super().__init__(BIN, EXAMPLES, root, name)
        self.fresh = self.machine_bytes()

    def records(self):
        """The repository's records, IDs included (not its time stamps)."""
        return json.load(open(self.machine))["sdr"]["records"]

    def board_fru(self):
        return json.load(open(self.machine))["fru"]["00"]["data"]


SDR = ["/SDR", os.path.join("sdr", "server.sdr")]
RESTORED = "The SDR repository was restored and verified: it holds what it held before."
NOTHING = "Nothing was written to the SDR repository."

# The repository's commands (NetFn 0Ah); `times` makes one step fail once
# (the clear tries four times, and a record's reservation is the clear's
# too); `stride` walks the long runs of requests in steps.
STEPS = [
    ("clear", "27", 4, 1),
    ("partial-add", "25", 1, 1),
    ("reserve", "22", 4, 4),
    ("get-sdr", "23", 1, 12),
]


def outcome(board, before, package, rc, out, what):
    """The one rule: the package with exit 0, or the old records with a
    non-zero exit and the restore (or the untouched repository) said."""
    records = board.records()
    if rc == 0:
        check(records == package and "Restoring" not in out, f"{what}: exit 0 without the package")
        return "package"
    check(records == before, f"{what}: exit {rc} and the repository is neither package nor as "
          f"before:\n{out[-500:]}")
    if check(RESTORED in out or NOTHING in out, f"{what}: exit {rc} without the restore said"):
        backups = board.backups()
        check(len(backups) == (1 if RESTORED in out else 0),
              f"{what}: {len(backups)} backup files")
        if RESTORED in out:
            name = os.path.basename(backups[0])
            check(f"SDR backup saved to {name}\n" in out and
                  f"Restoring the SDR repository from {name}\n" in out,
                  f"{what}: the backup is not named")
    return "restored" if RESTORED in out else "untouched"


def fault_walk(board, name, command, keys, code, times, stride, devices):
    """The fault after every `stride`th request `code` until a run gets
    through; `devices` are checked besides the repository (as before when
    the run fails, the package when it succeeds)."""
    board.reset(board.fresh)
    clean = board.fresh
    before = (board.records(), [get() for get in devices])
    rc, out = board.pellam(*command, keys=keys)
    check(rc == 0, f"{name}: a clean run fails ({rc}):\n{out[-400:]}")
    package = (board.records(), [get() for get in devices])
    check(package[0] != before[0], f"{name}: the package equals the repository")
    seen = {"package": 0, "restored": 0, "untouched": 0}
    for skip in range(0, 2000, stride):
        board.reset(clean)
        board.sim("add-fault", board.machine, "kind=no-answer", "netfn=0A", f"cmd={code}",
                  f"skip={skip}", f"times={times}")
        rc, out = board.pellam(*command, keys=keys)
        what = f"{name} skip={skip}"
        seen[outcome(board, before[0], package[0], rc, out, what)] += 1
        others = [get() for get in devices]
        check(others == (package[1] if rc == 0 else before[1]),
              f"{what}: exit {rc} and another device changed")
        if rc == 0:
            break
    check(rc == 0, f"{name}: no step left to fault after 2000")
    print(f"ok {name}: {skip // stride + 1} runs, {seen}")
    return seen


def sdr_walks(root):
    board = Board(root, "sdr")
    for name, code, times, stride in STEPS:
        seen = fault_walk(board, name, SDR, b"", code, times, stride, [])
        # Every command fails a run somewhere; a step of the writing is
        # undone, the first read of the backup leaves the repository alone.
        check(seen["restored"] > 0, f"{name}: no run was restored")
        check(name not in ("reserve", "get-sdr") or seen["untouched"] > 0,
              f"{name}: no backup read failed")


def lasting_fault(root):
    board = Board(root, "lasting")
    before = board.records()
    board.sim("add-fault", board.machine, "kind=no-answer", "netfn=0A", "cmd=25", "skip=10")
    rc, out = board.pellam(*SDR)
    backups = board.backups()
    check(rc != 0, "lasting: exit 0")
    if not check(len(backups) == 1, f"lasting: {len(backups)} backup files"):
        return
    name = os.path.basename(backups[0])
    check(f"SDR backup saved to {name}\n" in out, "lasting: the backup is not named")
    damage = out.split("could not be restored and may be damaged")
    check(len(damage) == 2 and f"pellam /SDR {name}" in damage[1],
          f"lasting: the damage is not said with the backup's name:\n{out[-600:]}")
    check(board.records() != before, "lasting: the fault did not damage the repository")
    # The fault goes away; the backup loaded by hand.
    board.sim("clear-faults", board.machine)
    rc, out = board.pellam("/SDR", name)
    check(rc == 0, f"lasting: loading the backup fails ({rc}):\n{out[-400:]}")
    check(board.records() == before, "lasting: the backup did not bring the records back")
    print("ok lasting fault")


def no_backup(root):
    board = Board(root, "no-backup")
    clean = board.machine_bytes()
    rc, out = board.pellam(*SDR, env={"BMC_BACKUP_DIR": os.path.join(board.dir, "none")})
    check(rc != 0, "no backup folder: exit 0")
    check("could not be written to" in out and NOTHING in out,
          f"no backup folder: not said:\n{out[-400:]}")
    check(board.machine_bytes() == clean, "no backup folder: the machine file changed")
    # A link planted at the backup's name: the backup takes the next name.
    os.mkdir(os.path.join(board.dir, "keep"))
    target = os.path.join(board.dir, "keep", "target")
    open(target, "w").write("kept\n")
    os.symlink(target, os.path.join(board.dir, "SDR-IMBDEVICE-FF-20-20260101T080000.SDR"))
    rc, out = board.pellam(*SDR)
    check(rc == 0, f"planted link: exit {rc}:\n{out[-400:]}")
    check(open(target).read() == "kept\n", "planted link: the link's target was written")
    check("SDR backup saved to SDR-IMBDEVICE-FF-20-20260101T080000-1.SDR\n" in out,
          f"planted link: the backup did not take the next name:\n{out[-400:]}")
    print("ok no backup")


def master(root):
    """The master package writes the SDR package first, then the PEF filters
    and the FRU devices: a failed SDR step ends the run with the board's
    FRU as it was."""
    board = Board(root, "master")
    for code, times, stride in [("25", 1, 8), ("27", 4, 1)]:
        seen = fault_walk(board, f"master cmd={code}", ["/CFG", "MASTER.CFG"], b"1", code, times,
                          stride, [board.board_fru])
        check(seen["restored"] > 0, f"master cmd={code}: no run was restored")
    # The end of input at the menu: nothing at all is written.
    board.reset(board.fresh)
    clean = board.fresh
    rc, out = board.pellam("/CFG", "MASTER.CFG")
    check(rc != 0, "master without a menu choice: exit 0")
    check(board.machine_bytes() == clean, "master without a menu choice: the machine changed")
    check(not board.backups(), "master without a menu choice: a backup was made")
    print("ok master")


if __name__ == "__main__":
    sys.exit(run_walks(sdr_walks, lasting_fault, no_backup, master))
