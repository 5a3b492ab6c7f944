#!/usr/bin/env python3
"""FRU programming as a transaction, on the simulated server board.

Every run must end with the device either holding the package (exit 0) or
holding what it held before, byte for byte (non-zero exit, the restore or
"Nothing was written" said). Checked for:

- a fault at every write step of /FRU, for the BMC's own FRU, an AT24C02
  behind Master Write-Read and the FRU of the satellite controller at C0h
  over the IPMB (its bridged Write FRU Data; transient faults: the restore
  works; a fault that lasts: the backup is named and the damage said, and
  --restore-fru brings the old image back);
- a script run with the same walk;
- the end of input at every prompt of a script (nothing written at all);
- a run that cannot have a value, an image past the EEPROM's reach and an
  image longer than the FRU the BMC reports (nothing written).

    fru_transaction.py BIN_DIR EXAMPLES_FRU_DIR
"""
import json
import os
import re
import sys

from sim_board import SimBoard, check, run_walks

BIN = os.path.abspath(sys.argv[1])
EXAMPLES = os.path.abspath(sys.argv[2])


class Board(SimBoard):
    """A work directory with the example FRU files and a server machine."""

    BACKUPS = "FRU-*.BIN"

    def __init__(self, root, name):
        super().__init__(BIN, EXAMPLES, root, name)
        # The panel's package for the satellite controller's own FRU.
        panel = open(os.path.join(self.dir, "PANEL.FRU"), encoding="latin-1").read()
        for field, value in [("_NVS_TYPE", "'IMBDEVICE'"), ("_DEV_BUS", "00"),
                             ("_DEV_ADDRESS", "C0")]:
            panel = re.sub(field + r"\s+\S+", field + " " + value, panel, count=1)
        open(os.path.join(self.dir, "SAT.FRU"), "w", encoding="latin-1").write(panel)

    def image(self, device):
        """The bytes a FRU device holds: ("fru", ID), ("i2c", BUS, ADDR) or
        ("ipmb", ADDR, ID)."""
        data = json.load(open(self.machine))
        if device[0] == "fru":
            entry = data["fru"][device[1]]
        elif device[0] == "i2c":
            entry = next(e for e in data["i2c"]
                         if e["bus"] == device[1] and e["address"] == device[2])
        else:
            sat = next(e for e in data["ipmb"] if e["address"] == device[1])
            entry = sat["fru"][device[2]]
        # Bytes past the data kept in the file read as FFh.
        return bytes.fromhex(entry["data"].replace(" ", "")).ljust(entry["size"], b"\xff")


# Where each kind of device is written, and a fault rule matching only its
# writes. `attempts` is how often one write is tried before it fails (a byte
# sent over the IPMB that gets no answer is tried twice); `stride` walks the
# satellite's one write a byte in steps (a lost answer costs real time);
# `lasting` is where a fault that lasts starts: after a byte the package
# changes (the satellite: byte 29, one Write FRU Data a byte).
TARGETS = [
    ("bmc", ["/FRU", "BOARD.FRU"], ("fru", "00"), ["netfn=0A", "cmd=12"], 4, 1, 3),
    ("eeprom", ["/FRU", "PANEL.FRU"], ("i2c", "03", "A0"),
     ["netfn=06", "cmd=52", "data=03A000"], 4, 1, 3),
    ("satellite", ["/FRU", "SAT.FRU"], ("ipmb", "C0", "00"),
     ["bridged=C0", "netfn=0A", "cmd=12"], 2, 7, 30),
]

# How /D FRU names each kind of device.
DEVICE_ARGS = {"fru": [], "i2c": ["AT24C02", "03", "A0"], "ipmb": ["IMBDEVICE", "00", "C0"]}

RESTORED = "The FRU device was restored and verified"
NOTHING = "Nothing was written to the FRU device."


def outcome(board, device, before, package, rc, out, what):
    """The one rule: the package with exit 0, or the old image with a
    non-zero exit and the restore (or the untouched device) said."""
    image = board.image(device)
    if rc == 0:
        return check(image == package and RESTORED not in out, f"{what}: exit 0 without the package")
    check(image == before, f"{what}: exit {rc} and the device is neither package nor as before")
    check(RESTORED in out or NOTHING in out, f"{what}: exit {rc} without the restore said")
    return image == before


def fault_walk(root, name, command, device, rule, attempts, stride=1, env=None, keys=b""):
    board = Board(root, name)
    clean = board.machine_bytes()
    before = board.image(device)
    rc, out = board.pellam(*command, env=env, keys=keys)
    check(rc == 0, f"{name}: a clean run fails ({rc}):\n{out[-400:]}")
    package = board.image(device)
    check(package != before, f"{name}: the package equals the device: the walk shows nothing")
    restored = 0
    for skip in range(0, 400, stride):
        board.reset(clean)
        board.sim("add-fault", board.machine, "kind=no-answer" if "cmd=12" in rule else "kind=cc",
                  *([] if "cmd=12" in rule else ["cc=83"]), *rule, f"skip={skip}",
                  f"times={attempts}")
        rc, out = board.pellam(*command, env=env, keys=keys)
        outcome(board, device, before, package, rc, out, f"{name} skip={skip}")
        if rc == 0:
            break
        restored += RESTORED in out
        check(len(board.backups()) == 1, f"{name} skip={skip}: no backup file named")
    check(rc == 0, f"{name}: no write step left to fault after 400")
    check(restored > 0, f"{name}: no run failed and was restored")
    print(f"ok {name}: {skip // stride} write steps faulted, {restored} restored")


def lasting_fault(root, name, command, device, rule, start):
    board = Board(root, name)
    before = board.image(device)
    board.sim("add-fault", board.machine, "kind=no-answer" if "cmd=12" in rule else "kind=cc",
              *([] if "cmd=12" in rule else ["cc=83"]), *rule, f"skip={start}")
    rc, out = board.pellam(*command)
    backups = board.backups()
    check(rc != 0, f"{name}: a lasting fault exits 0")
    check(len(backups) == 1, f"{name}: {len(backups)} backup files")
    if backups:
        base = os.path.basename(backups[0])
        check(f"FRU backup saved to {base}" in out, f"{name}: the backup is not named")
        check("could not be restored" in out and base in out.split("could not be restored")[1],
              f"{name}: the damage is not said with the backup's name:\n{out[-600:]}")
        saved = open(backups[0], "rb").read()
        check(saved == before[:len(saved)], f"{name}: the backup is not the device as it was")
        check(board.image(device) != before, f"{name}: the fault did not damage the device")
        # The fault goes away; the backup written back by hand.
        board.sim("clear-faults", board.machine)
        args = ["--restore-fru", base, "/D", "FRU"] + DEVICE_ARGS[device[0]]
        rc, out = board.pellam(*args)
        # The exit code is the display's: a part that was blank before shows
        # as unreadable again.
        check("The FRU device was restored and verified" in out,
              f"{name}: --restore-fru did not verify ({rc}):\n{out[-400:]}")
        check(board.image(device) == before, f"{name}: --restore-fru did not bring the image back")
    print(f"ok {name}: lasting fault")


PROMPTS = """FRUNAME BOARD.FRU
FRUAREA HEADER
FRUAREA CHASSIS
FRUFIELD S# @STDIN:ASCII
FRUAREA BOARD
FRUFIELD S# @STDIN:ASCII
FRUAREA PRODUCT
FRUFIELD AT @STDIN:ASCII
FRUAREA MULTIREC 1
FRUAREA MULTIREC 2
FRUAREA MULTIREC 3
FRUNAME PANEL.FRU
FRUAREA HEADER
FRUAREA BOARD
FRUFIELD S# @STDIN:ASCII
"""


def eof_at_every_prompt(root):
    """Three values typed and confirmed, then the panel's header question
    (its Y makes the file's values rule: the panel's own prompt is not asked):
    the input cut before each key leaves the machine file as it was."""
    answers = [b"CHS-0001\r", b"Y", b"BRD-0002\r", b"Y", b"ASSET-3\r", b"Y", b"Y"]
    board = Board(root, "prompts")
    open(os.path.join(board.dir, "PROMPTS.CFG"), "w").write(PROMPTS)
    clean = board.machine_bytes()
    for cut in range(len(answers)):
        board.reset(clean)
        rc, out = board.pellam("/CFG", "PROMPTS.CFG", keys=b"".join(answers[:cut]))
        check(rc != 0, f"prompts cut after {cut}: exit 0")
        check(board.machine_bytes() == clean, f"prompts cut after {cut}: the machine file changed")
        check(not board.backups(), f"prompts cut after {cut}: a backup was made")
    board.reset(clean)
    rc, out = board.pellam("/CFG", "PROMPTS.CFG", keys=b"".join(answers))
    check(rc == 0, f"prompts answered: exit {rc}:\n{out[-600:]}")
    check(b"ASSET-3" in board.image(("fru", "00")), "prompts answered: the asset tag is not written")
    check(b"FPCS80110913" in board.image(("i2c", "03", "A0")),
          "prompts answered: the panel is not written")
    print(f"ok prompts: input cut at each of {len(answers)} keys")


def nothing_written(root):
    """Runs that cannot be carried out whole write nothing at all."""
    cases = [
        # The script: the chassis value is there, the asset tag is not.
        ("missing asset tag", "FRUNAME BOARD.FRU\nFRUAREA HEADER\nFRUAREA CHASSIS\n"
         "FRUFIELD S# @ENV:ASCII:CHASSIS_SN\nFRUAREA BOARD\nFRUFIELD S# @DEF\n"
         "FRUAREA PRODUCT\nFRUFIELD AT @STDIN:ASCII\n", {"CHASSIS_SN": "ZZZZ99999999"},
         "** Input ended while a FRU field value was asked for."),
        ("missing variable", "FRUNAME BOARD.FRU\nFRUAREA HEADER\nFRUAREA CHASSIS\n"
         "FRUAREA BOARD\nFRUAREA PRODUCT\nFRUFIELD S# @ENV:ASCII:NO_SUCH_SN\n", {}, NOTHING),
        # The first target would be written; the second's value is missing.
        ("second target fails", "FRUNAME PANEL.FRU\nFRUAREA HEADER\nFRUAREA BOARD\n"
         "FRUNAME BOARD.FRU\nFRUAREA HEADER\nFRUAREA BOARD\nFRUFIELD S# @FILE:ASCII:NONE.TXT:1\n",
         {}, NOTHING),
    ]
    for name, script, env, said in cases:
        board = Board(root, "nothing-" + name.replace(" ", "-"))
        open(os.path.join(board.dir, "RUN.CFG"), "w").write(script)
        clean = board.machine_bytes()
        rc, out = board.pellam("/CFG", "RUN.CFG", env=env, keys=b"Y")
        check(rc != 0, f"{name}: exit 0")
        check(said in out, f"{name}: {said!r} not said:\n{out[-500:]}")
        check(board.machine_bytes() == clean, f"{name}: the machine file changed")
    # An EEPROM image past offset FFh, and an image longer than the BMC's FRU.
    board = Board(root, "too-long")
    panel = open(os.path.join(board.dir, "PANEL.FRU"), encoding="latin-1").read()
    open(os.path.join(board.dir, "HIGH.FRU"), "w", encoding="latin-1").write(
        panel.replace("01 00 00 01 00 00 00 FE", "01 00 00 1E 00 00 00 E1")
        .replace("_DATA_LEN       0058", "_DATA_LEN       0140"))
    board.sim("new", "server", board.machine, "--force")
    data = json.load(open(board.machine))
    data["fru"]["00"]["size"] = 256
    json.dump(data, open(board.machine, "w"))
    clean = board.machine_bytes()
    for args, said in [(["/FRU", "HIGH.FRU"], "invalid device address"),
                       (["/FRU", "BOARD.FRU"], "the FRU device holds 256 bytes")]:
        board.reset(clean)
        rc, out = board.pellam(*args)
        check(rc != 0, f"{args}: exit 0")
        check(said in out, f"{args}: {said!r} not said:\n{out[-500:]}")
        check(board.machine_bytes() == clean, f"{args}: the machine file changed")
    print("ok nothing written")


def every_target(root):
    for name, command, device, rule, attempts, stride, lasting in TARGETS:
        fault_walk(root, name, command, device, rule, attempts, stride)
        lasting_fault(root, name + "-lasting", command, device, rule, lasting)
    fault_walk(root, "script", ["/CFG", "MASTER.CFG"], ("fru", "00"), ["netfn=0A", "cmd=12"],
               4, env={"CHASSIS_SN": "QCHS80110042", "SYSTEM_SN": "QSRV80110042"},
               keys=b"Asset 0042\ryy")


if __name__ == "__main__":
    sys.exit(run_walks(nothing_written, eof_at_every_prompt, every_target))
