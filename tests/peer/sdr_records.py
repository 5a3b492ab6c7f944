#!/usr/bin/env python3
"""Sensor data records for the SDR peer cases.

A handful of realistic records (full and compact sensors, device locators,
OEM records), written in the forms the peers and the utility take, and the
host-side checks of what came back:

  sdr_records.py bin SET FIRST_ID OUT     raw records back to back (QEMU sdrfile=)
  sdr_records.py emu SET                  ipmi_sim main_sdr_add commands (BMC 20h)
  sdr_records.py hex SET FIRST_ID         one record per line, hex, as stored
  sdr_records.py display SET FIRST_ID     the utility's /D SDR text for those records
  sdr_records.py display-file FILE        the same for the records of a raw file
  sdr_records.py package                  a small SDR description file to load
  sdr_records.py records FILE             records of a raw file (ipmitool sdr dump), hex
  sdr_records.py unhex                    hex text on stdin to bytes on stdout
  sdr_records.py machine-records FILE     records of a machine file's repository, hex,
                                          record IDs left out
  sdr_records.py bodies SET               the set's records, hex, record IDs left out

SET is "plain" (no record type the utility's save file cannot carry),
"all" (plain plus a management controller locator, type 12h) or "many:N"
(the plain records over and over, N of them, for timing). Record IDs
count up from FIRST_ID, as the peer numbers them (QEMU from 0, ipmi_sim
from 1); SDR version 51h, which QEMU also forces on what it loads.
"""
import sys

SDR_VERSION = 0x51


def record(record_type, body):
    """Header (ID filled in later), then the body; length byte = body size."""
    assert len(body) <= 64
    return [0, 0, SDR_VERSION, record_type, len(body)] + body


def id_string(text):
    """Type/length byte (8-bit ASCII) and the text."""
    return [0xC0 | len(text)] + list(text.encode("ascii"))


def full_sensor(number, entity, sensor_type, unit, m_value, thresholds, name):
    """Threshold-based analog sensor (type 01h), linear, owner BMC 20h LUN 0.
    thresholds: UNR, UC, UNC, LNR, LC, LNC readings."""
    body = [0x20, 0x00, number, entity[0], entity[1],
            0x7F, 0x68, sensor_type, 0x01,
            0x95, 0x7A, 0x95, 0x7A, 0x3F, 0x3F,  # assertion, deassertion, reading masks
            0x00, unit, 0x00, 0x00,              # units 1-3, linear
            m_value, 0x00, 0x00, 0x00, 0x00, 0x00,  # M, tolerance, B, accuracy, exponents
            0x07, thresholds[2] - 0x10, thresholds[2], thresholds[5], 0xFF, 0x00,
            *thresholds, 0x02, 0x02, 0x00, 0x00, 0x00]
    return record(0x01, body + id_string(name))


def compact_sensor(number, entity, sensor_type, event_type, masks, name):
    """Discrete sensor (type 02h) without hysteresis, one instance."""
    body = [0x20, 0x00, number, entity[0], entity[1], 0x67, 0x40, sensor_type, event_type,
            *masks, 0xC0, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00]
    return record(0x02, body + id_string(name))


def generic_locator(slave, bus, device_type, entity, name):
    """Generic device locator (type 10h): a device behind the BMC."""
    body = [0x20, slave, bus << 3, 0x00, 0x00, device_type, 0x00, entity[0], entity[1], 0x00]
    return record(0x10, body + id_string(name))


def controller_locator(name):
    """Management controller device locator (type 12h): the BMC itself."""
    body = [0x20, 0x00, 0x00, 0xBF, 0x00, 0x00, 0x00, 0x2E, 0x01, 0x00]
    return record(0x12, body + id_string(name))


def oem(text):
    """OEM record (type C0h): manufacturer ID 4D4C50h, then printable data
    whose last four characters are a version."""
    return record(0xC0, list(b"PLM") + list(text.encode("ascii")))


def plain_set():
    return [
        full_sensor(0x30, (0x03, 0x01), 0x01, 0x01, 0x01, [0x64, 0x5A, 0x55, 0x00, 0x05, 0x0A],
                    "CPU1 Temp"),
        compact_sensor(0x50, (0x1D, 0x01), 0x04, 0x08, [0x03, 0x00, 0x03, 0x00, 0x03, 0x00],
                       "SysFan1"),
        oem("SKU9 1.20"),
        generic_locator(0xA0, 1, 0x0A, (0x20, 0x01), "DIMM SPD"),
        full_sensor(0x40, (0x07, 0x01), 0x02, 0x04, 0x3E, [0xD2, 0xCA, 0xC6, 0x94, 0x98, 0xA0],
                    "Baseboard 12V In"),
        oem("Board cfg 1.20"),
    ]


def record_set(name):
    records = plain_set()
    if name.startswith("many:"):
        count = int(name[5:])
        return [records[i % len(records)] for i in range(count)]
    if name == "all":
        records.insert(2, controller_locator("BMC"))
    elif name != "plain":
        sys.exit(f"sdr_records: no record set {name}")
    return records


def numbered(records, first_id):
    out = []
    for index, rec in enumerate(records):
        rec = list(rec)
        rec[0] = (first_id + index) & 0xFF
        rec[1] = (first_id + index) >> 8
        out.append(rec)
    return out


def hex_line(rec):
    return " ".join(f"{b:02X}" for b in rec)


def display_text(records):
    """The progress line (a dot after records 1, 4, 7 ...), then the dump:
    sixteen positions a line, hex then characters; a record takes four
    lines, fewer only when a line starts with its last byte."""
    lines = ["Reading SDR Repository." + "." * ((len(records) + 2) // 3), "Displaying SDR area"]
    for number, rec in enumerate(records, 1):
        lines += ["", f"Reading SDR Record #{number}"]
        for start in range(0, 64, 16):
            chunk = rec[start:start + 16]
            text = "".join(f" {b:02X}" for b in chunk) + "   " * (16 - len(chunk)) + "   "
            text += "".join(chr(b) if 0x21 <= b <= 0x7E else "." for b in chunk)
            lines.append(text + "   " * (16 - len(chunk)))
            if start == len(rec) - 1:
                break
    return "\n".join(lines) + "\n"


PACKAGE_HEADER = """\
// Two records for a repository load: a compact sensor and an OEM record.
_LF_NAME       'SDR, peer package'
_LF_VERSION    '1.20'
_LF_FMT_VER    '1.50'
_IPMI_VERSION  '1.50'

_SDR (
_START_ADDR    0000
_DATA_LEN      0000
_NVS_TYPE      'IMBDEVICE'
_DEV_BUS       FF
_DEV_ADDRESS   20
"""


def package_text():
    records = [plain_set()[1], plain_set()[2]]
    text = PACKAGE_HEADER
    for rec in records:
        text += f"\n_SDR_TYPE  {rec[3]:02X}\n_REC_LEN   {len(rec):04X}\n"
        if rec[3] == 0xC0:
            hex_part, quoted = rec[:5], rec[5:]
        else:
            id_length = len(rec) - 32  # compact: the ID string follows byte 31
            hex_part, quoted = rec[:len(rec) - id_length], rec[len(rec) - id_length:]
        text += f"  {hex_part[0]:02X}{hex_part[1]:02X}\n"
        for start in range(2, len(hex_part), 8):
            text += "  " + " ".join(f"{b:02X}" for b in hex_part[start:start + 8]) + "\n"
        text += "  '" + bytes(quoted).decode("ascii") + "'\n"
    return text + ")\n"


def split_records(data):
    records, at = [], 0
    while at + 5 <= len(data):
        size = data[at + 4] + 5
        records.append(list(data[at:at + size]))
        at += size
    return records


def read_records(path):
    with open(path, "rb") as source:
        return split_records(source.read())


def machine_records(path):
    import json
    with open(path) as source:
        machine = json.load(source)
    return [list(bytes.fromhex(text)) for text in machine["sdr"]["records"]]


def main(argv):
    command, args = (argv[1], argv[2:]) if len(argv) > 1 else ("", [])
    if command == "bin" and len(args) == 3:
        records = numbered(record_set(args[0]), int(args[1], 16))
        with open(args[2], "wb") as out:
            out.write(bytes(b for rec in records for b in rec))
    elif command == "emu" and len(args) == 1:
        for rec in numbered(record_set(args[0]), 0):
            print("main_sdr_add 0x20 " + " ".join(f"0x{b:02x}" for b in rec))
    elif command == "hex" and len(args) == 2:
        for rec in numbered(record_set(args[0]), int(args[1], 16)):
            print(hex_line(rec))
    elif command == "display" and len(args) == 2:
        sys.stdout.write(display_text(numbered(record_set(args[0]), int(args[1], 16))))
    elif command == "display-file" and len(args) == 1:
        sys.stdout.write(display_text(read_records(args[0])))
    elif command == "package" and not args:
        sys.stdout.write(package_text())
    elif command == "records" and len(args) == 1:
        for rec in read_records(args[0]):
            print(hex_line(rec))
    elif command == "unhex" and not args:
        try:
            sys.stdout.buffer.write(bytes.fromhex("".join(sys.stdin.read().split())))
        except ValueError:
            sys.exit("sdr_records: not hex text")
    elif command == "machine-records" and len(args) == 1:
        for rec in machine_records(args[0]):
            print(hex_line(rec[2:]))
    elif command == "bodies" and len(args) == 1:
        for rec in record_set(args[0]):
            print(hex_line(rec[2:]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
