#!/usr/bin/env python3
"""The --json and --csv outputs of pellam and vantrel: each checked against
its schema in docs/schema/ and cross-checked with the text output of the same
board, on every bmcsim preset; command lines that must be refused; injected
faults that must change the exit code and leave the board as it was.

    check_json.py BIN_DIR SCHEMA_DIR CHECK
    CHECK: presets, refusals, faults, jq, fru_oracle (ipmi-fru reads the raw image),
           programming (the result object of /FRU, /SDR and /CFG)
"""
import csv
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

from jsonschema import Draft202012Validator

BIN = SCHEMAS = None
PRESETS = ["server", "server2", "mbmc", "none"]
SKIPPED = 77


class Failure(Exception):
    pass


def expect(condition, what):
    if not condition:
        raise Failure(what)


def run(program, args, machine, stdin=b""):
    env = dict(os.environ, BMC_MACHINE=machine, LC_ALL="C", TERM="dumb")
    done = subprocess.run([os.path.join(BIN, program)] + args, input=stdin, env=env,
                          capture_output=True, cwd=os.path.dirname(machine), timeout=120)
    return done.returncode, done.stdout, done.stderr


def bmcsim(*args):
    subprocess.run([os.path.join(BIN, "bmcsim")] + list(args), check=True, capture_output=True)


def validator(name):
    with open(os.path.join(SCHEMAS, name)) as f:
        schema = json.load(f)
    Draft202012Validator.check_schema(schema)
    return Draft202012Validator(schema)


def json_lines(out, schema, what):
    """Every line one object valid against `schema`."""
    text = out.decode("utf-8")
    expect(text == "" or text.endswith("\n"), f"{what}: output ends without a line feed")
    objects = []
    for number, line in enumerate(text.splitlines(), 1):
        value = json.loads(line)
        errors = sorted(schema.iter_errors(value), key=str)
        expect(not errors, f"{what} line {number}: {errors[0].message if errors else ''}")
        objects.append(value)
    return objects


# --- pellam /D FRU ------------------------------------------------------------

TYPE_CAPTIONS = {"ASCII": "ascii8", "BCD+": "bcd_plus", "6 bit ASCII": "ascii6",
                 "binary": "binary"}
FIELD_LINE = re.compile(r"^  (.{17}) \((ASCII|BCD\+|6 bit ASCII|binary)\)\s*= (.*)$")
AREA_LINE = re.compile(r"^(Chassis|Board|Product) Information Area \(Version (\d+), Length (\d+)\)$")
HEADER_LINE = re.compile(r"^  (.+?)\s*\t= ([0-9A-F]{2})h$")
HEADER_KEYS = {"Internal Area Offset": "internal_use_offset", "Chassis Area Offset":
               "chassis_offset", "Board Area Offset": "board_offset", "Product Area Offset":
               "product_offset", "MultiRecord Offset": "multirecord_offset", "Pad": "pad",
               "Checksum": "checksum"}


def fru_text_areas(text):
    """The header bytes and, per shown area, its version, length and fields."""
    header, areas, current = {}, {}, None
    for line in text.splitlines():
        if m := HEADER_LINE.match(line):
            header[HEADER_KEYS[m.group(1)]] = int(m.group(2), 16)
        elif m := AREA_LINE.match(line):
            current = m.group(1).lower()
            areas[current] = {"version": int(m.group(2)), "length": int(m.group(3)), "fields": []}
        elif (m := FIELD_LINE.match(line)) and current:
            areas[current]["fields"].append(
                (m.group(1).strip(), TYPE_CAPTIONS[m.group(2)], m.group(3).rstrip()))
        elif line == "END OF FIELDS CODE":
            current = None
    return header, areas


def check_fru(machine, schema):
    code_text, text, _ = run("pellam", ["--quiet", "/D", "FRU"], machine)
    code_json, out, err = run("pellam", ["--quiet", "--json", "/D", "FRU"], machine)
    expect(code_json == code_text, f"/D FRU exit {code_json} with --json, {code_text} without")
    devices = json_lines(out, schema, "/D FRU")
    if code_text == 5:  # no controller: nothing to show
        expect(devices == [], "/D FRU without a controller wrote JSON")
        return 0
    expect(len(devices) == 1, f"/D FRU: {len(devices)} objects for one device")
    device = devices[0]
    header, areas = fru_text_areas(text.decode("latin-1"))
    for key, value in header.items():
        expect(device["common_header"][key] == value, f"/D FRU header {key}")
    raw = bytes.fromhex(device["raw"])
    expect(raw[:8].hex().upper() == device["common_header"]["raw"], "/D FRU raw image header")
    for name in ("chassis", "board", "product"):
        area = device[name]
        expect((area is not None and area["state"] == "ok") == (name in areas),
               f"/D FRU {name}: shown in one output only")
        if name not in areas:
            continue
        shown = areas[name]
        expect((area["version"], area["length"]) == (shown["version"], shown["length"]),
               f"/D FRU {name} version and length")
        start = device["common_header"][f"{name}_offset"] * 8
        expect(raw[start:start + area["length"]].hex().upper() == area["raw"],
               f"/D FRU {name}: area bytes differ from the raw image")
        fields = [(re.sub(r" \d+$", "", f["name"]), f["type"],
                   " ".join(f["raw"][i:i + 2] for i in range(0, len(f["raw"]), 2))
                   if f["type"] == "binary" else f["value"]) for f in area["fields"]]
        expect(fields == shown["fields"], f"/D FRU {name} fields:\n{fields}\n{shown['fields']}")
    return sum(len(device[n]["fields"]) for n in ("chassis", "board", "product")
               if device[n] and device[n]["state"] == "ok")


# --- pellam /D SDR ------------------------------------------------------------

def sdr_dump_records(text):
    """The bytes each "Reading SDR Record #n" dump shows."""
    records = []
    for line in text.splitlines():
        if line.startswith("Reading SDR Record #"):
            records.append("")
        elif records and re.match(r"^( [0-9A-F]{2}|   ){16}   ", line):
            records[-1] += "".join(line[:48].split())
    return records


def sdr_save_records(text):
    """Per record of the save file: the named hex lines and the ID string."""
    records = []
    for line in text.splitlines():
        if line.startswith("_SDR_TYPE"):
            records.append({"fields": [], "id": None})
        elif records and (m := re.match(r"^\t([0-9A-F]{2,4})\t\t// (.+)$", line)):
            records[-1]["fields"].append((m.group(2), m.group(1)))
        elif records and (m := re.match(r"^\t'(.*)'$", line)):
            records[-1]["id"] = m.group(1)
    return records


def check_sdr(machine, schema):
    code_text, text, _ = run("pellam", ["--quiet", "/S", "saved.sdr", "/D", "SDR"], machine)
    code_json, out, _ = run("pellam", ["--quiet", "--json", "/D", "SDR"], machine)
    expect(code_json == code_text, f"/D SDR exit {code_json} with --json, {code_text} without")
    records = json_lines(out, schema, "/D SDR")
    if code_text != 0:
        expect(records == [], "/D SDR that failed wrote JSON")
        return 0
    expect([r["number"] for r in records] == list(range(1, len(records) + 1)), "SDR numbers")
    dumps = sdr_dump_records(text.decode("latin-1"))
    expect(len(dumps) == len(records), f"SDR: {len(dumps)} records shown, {len(records)} in JSON")
    for dump, record in zip(dumps, records):
        expect(dump == record["raw"], f"SDR record #{record['number']}: bytes differ")
        expect(int(record["raw"][2:4] + record["raw"][0:2], 16) == record["record_id"],
               f"SDR record #{record['number']}: record ID")
    with open(os.path.join(os.path.dirname(machine), "saved.sdr"), encoding="latin-1") as f:
        saved = sdr_save_records(f.read())
    expect(len(saved) == len(records), "SDR save and JSON differ in record count")
    for save, record in zip(saved, records):
        named = [(f["name"], f["raw"]) for f in record["fields"]]
        expect(named == save["fields"], f"SDR record #{record['number']}: named fields")
        expect(save["id"] == record["id_string"],
               f"SDR record #{record['number']}: ID string {record['id_string']!r}")
    return len(records)


# --- pellam /D SMB and /D TBL -------------------------------------------------

SMB_KEYS = {"Manufacturer": "manufacturer", "Product Name": "product_name",
            "Version Number": "version", "Serial Number": "serial_number",
            "Asset Tag": "asset_tag", "Type": "chassis_type_name"}


def twin_display(machine, args, schema, what):
    """A pellam display run as text and with --json: the same exit code, every
    JSON line valid. Gives the exit code, the text and the objects."""
    code_text, text, _ = run("pellam", args, machine)
    code_json, out, _ = run("pellam", ["--json"] + args, machine)
    expect(code_json == code_text, f"{what} exit {code_json} with --json, {code_text} without")
    return code_text, text, json_lines(out, schema, what)


def check_smbios(machine, schema):
    code_text, text, objects = twin_display(machine, ["/D", "SMB"], schema, "/D SMB")
    if code_text != 0:
        expect(objects == [], "/D SMB that failed wrote JSON")
        return 0
    expect(len(objects) == 1, "/D SMB: one object")
    shown = []
    for line in text.decode("latin-1").splitlines():
        if re.match(r"^(System|Board|Chassis) Information \(Type \d, \d+ bytes\)$", line):
            shown.append({})
        elif shown and (m := re.match(r"^  (\S.*?)\s+= (.*)$", line)):
            shown[-1][SMB_KEYS[m.group(1)]] = m.group(2).replace(" /w lock", "")
    structures = objects[0]["structures"]
    expect(len(structures) == len(shown), "/D SMB: structure count")
    for block, structure in zip(shown, structures):
        values = {k: v for k, v in structure["values"].items() if k in SMB_KEYS.values()}
        expect(values == block, f"/D SMB {structure['kind']}: {values} against {block}")
    return len(structures)


def check_table(machine, schema, window):
    code_text, text, objects = twin_display(machine, ["/D", "TBL"] + window, schema, "/D TBL")
    if code_text != 0:
        return 0
    shown = "".join(
        "".join(line.split()).replace("XX", "58") for line in text.decode("latin-1").splitlines()
        if re.match(r"^( [0-9A-FX]{2})+\s*$", line))
    expect(len(objects) == 1 and objects[0]["bytes"] == shown, "/D TBL bytes differ")
    expect(objects[0]["complete"] and len(shown) == 2 * objects[0]["length"], "/D TBL length")
    return 1


IDENTITY_KEYS = {"Interface": "interface", "Device ID": "device_id",
                 "Device Revision": "device_revision", "Firmware Revision": "firmware_revision",
                 "IPMI Version": "ipmi_version", "Manufacturer ID": "manufacturer_id",
                 "Product ID": "product_id"}


def identity_value(key, shown):
    """A --bmc-info text value as the JSON gives it."""
    if key == "device_id":
        return int(shown.rstrip("h"), 16)
    if key in ("manufacturer_id", "product_id", "device_revision"):
        return int(shown.split()[0])
    return shown


def check_identity(machine, schema):
    code_text, text, objects = twin_display(machine, ["--bmc-info"], schema, "--bmc-info")
    if code_text != 0:
        expect(objects == [], "--bmc-info that failed wrote JSON")
        return 0
    expect(len(objects) == 1, "--bmc-info: one object")
    shown = {}
    for line in text.decode("latin-1").splitlines():
        if (m := re.match(r"^(\S.*?)\s+: (.+)$", line)) and m.group(1) in IDENTITY_KEYS:
            key = IDENTITY_KEYS[m.group(1)]
            shown[key] = identity_value(key, m.group(2))
    values = {k: v for k, v in objects[0].items() if k in shown}
    expect(len(shown) == len(IDENTITY_KEYS) and values == shown,
           f"--bmc-info: {values} against {shown}")
    return 1


# --- vantrel /SAVE ------------------------------------------------------------

def saved_rows(data):
    """The rows of a saved SEL text, after its header (and heading) lines."""
    lines = data.decode("cp437").split("\r\r\n")
    expect(lines[-1] == "", "saved SEL: not ended by CR CR LF")
    return lines[6:-1]


def check_sel(machine, schema):
    code_text, text, _ = run("vantrel", ["/save", "-"], machine)
    code_hex, hexed, _ = run("vantrel", ["/save", "/hex", "-"], machine)
    code_json, out, _ = run("vantrel", ["--json", "/save", "-"], machine)
    code_csv, table, _ = run("vantrel", ["--csv", "/save", "-"], machine)
    expect(code_json == code_text == code_csv, f"/save exits: text {code_text}, "
                                               f"JSON {code_json}, CSV {code_csv}")
    records = json_lines(out, schema, "/save")
    if code_text != 0:
        expect(records == [] and table == b"", "a /save that failed wrote JSON or CSV")
        return 0
    raw_rows = saved_rows(hexed)
    expect(code_hex == 0 and len(raw_rows) == len(records), "raw save and JSON record count")
    for row, record in zip(raw_rows, records):
        expect("".join(re.findall(r"\b[0-9A-F]{2}\b", row)) == record["raw"],
               f"record {record['record_id']}: raw bytes differ")
    rows = saved_rows(text)
    expect(rows[0].startswith("Num \t"), "decoded save without its heading line")
    shown = [r for r in records if r["row"] is not None]
    expect(len(rows) - 1 == len(shown), "decoded save and JSON row count")
    for row, record in zip(rows[1:], shown):
        fields = row.split("\t")
        expect(int(fields[0]) == record["row"], f"row number {fields[0]}")
        texts = [record["text"][k] for k in ("time_stamp", "sensor", "description", "generator")]
        # Columns 1 to 3 are as wide as their fields, the last one keeps the
        # blank of its boundary cell: a text that does not fit is cut there.
        widths = [len(f) for f in fields[1:-1]] + [len(fields[-1]) - 1]
        for field, whole, width in zip(fields[1:], texts, widths):
            cut = whole if len(whole) <= width else whole[:width]
            expect(cut.rstrip() == field.rstrip(),
                   f"row {record['row']}: {field.rstrip()!r} is not {whole!r} cut at {width}")
    parsed = list(csv.reader(io.StringIO(table.decode("utf-8"), newline="")))
    expect(parsed[0] == ["row", "record_id", "time_stamp", "sensor", "description", "generator"],
           "CSV header row")
    expect(len(parsed) - 1 == len(shown), f"CSV rows {len(parsed) - 1}, decoded rows {len(shown)}")
    for line, record in zip(parsed[1:], shown):
        expect(line == [str(record["row"]), str(record["record_id"])] + [
            record["text"][k] for k in ("time_stamp", "sensor", "description", "generator")],
               f"CSV row {line[0]}")
    expect(table.count(b"\r\n") == len(parsed), "CSV lines end in CR LF")
    return len(records)


# --- the checks ---------------------------------------------------------------

def machine_from(directory, preset):
    path = os.path.join(directory, f"{preset}.json")
    bmcsim("new", preset, path, "--force")
    return path


def check_presets(directory):
    fru, sdr = validator("pellam-fru.schema.json"), validator("pellam-sdr-record.schema.json")
    smb, tbl = validator("pellam-smbios.schema.json"), validator("pellam-tbl.schema.json")
    sel = validator("vantrel-sel-record.schema.json")
    identity = validator("pellam-bmc-info.schema.json")
    for preset in PRESETS:
        machine = machine_from(directory, preset)
        if preset == "server":
            # Records the decoded table leaves out: an unknown type and an
            # unsupported event message revision; a field that needs quoting.
            bmcsim("add-sel", machine, "F0FF05000102030405060708090A0B0C")
            bmcsim("add-sel", machine, "F1FF020000002000070110026F02FFFF")
        counts = [check_fru(machine, fru), check_sdr(machine, sdr), check_smbios(machine, smb),
                  check_table(machine, tbl, []) if preset == "mbmc" else 0,
                  check_table(machine, tbl, ["0100", "0012"]) if preset == "mbmc" else 0,
                  check_sel(machine, sel), check_identity(machine, identity)]
        print(f"{preset}: FRU fields {counts[0]}, SDR records {counts[1]}, SMBIOS structures "
              f"{counts[2]}, TBL windows {counts[3] + counts[4]}, SEL records {counts[5]}, "
              f"identities {counts[6]}")
        expect(preset == "none" or counts[1] > 0 and counts[5] > 0 and counts[6] == 1,
               f"{preset}: nothing was compared")
    return 0


# Command lines the JSON and CSV outputs refuse: program, arguments, exit code.
REFUSALS = [
    ("pellam", ["--json"], 2),
    ("pellam", ["--json", "/D", "FRU", "/P"], 2),
    ("pellam", ["--json", "/D", "FRU", "/DMP"], 2),
    ("pellam", ["--json", "/S", "x.sdr", "/D", "SDR"], 2),
    ("pellam", ["--json", "/D", "ERR"], 2),
    ("pellam", ["--json", "/?"], 2),
    ("pellam", ["--json", "/P", "/CFG", "MASTER.CFG"], 2),
    ("pellam", ["--json", "/DMP", "/SDR", "server.sdr"], 2),
    ("pellam", ["--json", "/D", "TBL"], 2),  # not an mBMC board
    ("pellam", ["--bmc-info", "/D", "FRU"], 2),
    ("pellam", ["--json", "--bmc-info", "--compare"], 2),
    ("vantrel", ["--json"], 5),
    ("vantrel", ["--csv", "/clear"], 5),
    ("vantrel", ["--json", "/h"], 5),
    ("vantrel", ["--json", "/save", "/hex", "-"], 5),
    ("vantrel", ["--json", "--csv", "/save", "-"], 5),
    ("vantrel", ["--csv", "/x", "/save", "-"], 5),
]


def check_refusals(directory):
    machine = machine_from(directory, "server")
    # Real description files: the refusal comes before anything is programmed.
    examples = os.path.join(SCHEMAS, "..", "..", "examples")
    shutil.copy(os.path.join(examples, "MASTER.CFG"), directory)
    shutil.copy(os.path.join(examples, "sdr", "server.sdr"), directory)
    before = open(machine).read()
    for program, args, code in REFUSALS:
        got, out, err = run(program, args, machine)
        case = f"{program} {' '.join(args)}"
        expect(got == code, f"{case}: exit {got}, not {code}")
        expect(out == b"", f"{case}: wrote to standard output")
        expect(err != b"", f"{case}: said nothing on standard error")
    expect(open(machine).read() == before, "a refused run changed the board")
    print(f"{len(REFUSALS)} refusals")
    return 0


def sel_entries(machine):
    with open(machine) as f:
        return json.load(f)["sel"]["entries"]


def check_faults(directory):
    cases = 0
    # A failing Get SEL Entry: the exit code of the text save, nothing on
    # standard output, nothing cleared.
    for option in ("--json", "--csv"):
        machine = machine_from(directory, "server")
        before = sel_entries(machine)
        bmcsim("add-fault", machine, "netfn=0A", "cmd=43", "cc=C5", "skip=3", "times=1")
        got, out, _ = run("vantrel", [option, "/save", "-", "/clear"], machine)
        expect(got == 3 and out == b"", f"{option}: failing SEL read gave {got}")
        expect(sel_entries(machine) == before, f"{option}: the SEL changed after a failed read")
        cases += 1
    # A save that cannot be written: the SEL is not cleared, the old file stays.
    for option in ("--json", "--csv"):
        machine = machine_from(directory, "server")
        before = sel_entries(machine)
        got, _, _ = run("vantrel", [option, "/save", "/nonexistent/dir/sel.out", "/clear"],
                        machine)
        expect(got == 4, f"{option}: unwritable save gave {got}")
        expect(sel_entries(machine) == before, f"{option}: cleared after a failed save")
        cases += 1
    # Save and clear into a file: the whole file first, then the clear.
    machine = machine_from(directory, "server")
    count = len(sel_entries(machine))
    target = os.path.join(directory, "rotated.jsonl")
    got, out, _ = run("vantrel", ["--json", "/save", target, "/clear"], machine)
    expect(got == 0 and out != b"", f"save and clear gave {got}")
    with open(target, "rb") as f:
        expect(len(json_lines(f.read(), validator("vantrel-sel-record.schema.json"),
                              "rotated")) == count, "the rotated file lacks records")
    expect(sel_entries(machine) == [], "save and clear did not clear")
    cases += 1
    # A failing Get SDR and a failing FRU read: the same exit code as the text
    # display, and no JSON.
    for args, fault in ((["/D", "SDR"], ["netfn=0A", "cmd=23", "cc=C5"]),
                        (["/D", "FRU"], ["netfn=0A", "cmd=11", "cc=C0", "skip=2"])):
        # The rules count their requests in the machine file: each run gets
        # a board of its own.
        machine = machine_from(directory, "server")
        bmcsim("add-fault", machine, *fault)
        shutil.copy(machine, os.path.join(directory, "copy.json"))
        code_text, _, _ = run("pellam", ["--quiet"] + args, machine)
        code_json, out, err = run("pellam", ["--quiet", "--json"] + args,
                                  os.path.join(directory, "copy.json"))
        expect(code_text != 0 and code_json == code_text,
               f"{args}: exit {code_json} with --json, {code_text} without")
        expect(b"Error, " in err or b"Warning, " in err, f"{args}: no error line")
        for line in out.decode().splitlines():
            expect("error" in json.loads(line), f"{args}: JSON without its error")
        cases += 1
    print(f"{cases} fault cases")
    return 0


def check_jq(directory):
    jq = shutil.which("jq")
    if jq is None:
        print("skipped: jq is not installed")
        return SKIPPED
    machine = machine_from(directory, "server")
    _, out, _ = run("vantrel", ["--json", "/save", "-"], machine)
    ids = subprocess.run([jq, "-r", "select(.kind == \"system_event\") | .record_id"], input=out,
                         capture_output=True, check=True).stdout.split()
    expect(len(ids) > 1 and ids[0] == b"0", f"jq read {ids[:3]}")
    _, out, _ = run("pellam", ["--json", "/D", "SDR"], machine)
    names = subprocess.run([jq, "-r", ".id_string // empty"], input=out, capture_output=True,
                           check=True).stdout.decode().splitlines()
    expect("Baseboard Temp" in names, f"jq read the sensor names {names[:3]}")
    print(f"jq: {len(ids)} events, {len(names)} sensor names")
    return 0


# ipmi-fru's labels: the area they belong to and the field name of the JSON
# (None: an area's custom fields, "Additional Field n" in order).
IPMI_FRU_LABELS = {
    "FRU Chassis Part Number": ("chassis", "Part Number"),
    "FRU Chassis Serial Number": ("chassis", "Serial Number"),
    "FRU Chassis Custom Info": ("chassis", None),
    "FRU Board Manufacturer": ("board", "Manufacturer Name"),
    "FRU Board Product Name": ("board", "Product Name"),
    "FRU Board Serial Number": ("board", "Serial Number"),
    "FRU Board Part Number": ("board", "Part Number"),
    "FRU Board Custom Info": ("board", None),
    "FRU Product Manufacturer Name": ("product", "Manufacturer Name"),
    "FRU Product Name": ("product", "Product Name"),
    "FRU Product Part/Model Number": ("product", "Part Number"),
    "FRU Product Version": ("product", "Product Version"),
    "FRU Product Serial Number": ("product", "Serial Number"),
    "FRU Product Asset Tag": ("product", "Asset Tag"),
    "FRU Product Custom Info": ("product", None),
}


def ipmi_fru_fields(text):
    """(area, name, value) of every field ipmi-fru shows, and the board's date."""
    fields, area, date = [], None, None
    for line in text.splitlines():
        label, _, value = line.strip().partition(": ")
        if label == "FRU Board Manufacturing Date/Time":
            date = value
        elif label == "FRU FRU File ID" and area:
            fields.append((area, "Mftr FRU File ID", value))
        elif label in IPMI_FRU_LABELS:
            area, name = IPMI_FRU_LABELS[label]
            fields.append((area, name or "Additional Field", value))
    return fields, date


def check_fru_oracle(directory):
    """The device image of --json /D FRU read by FreeIPMI's ipmi-fru: the same
    fields and values, the same manufacturing time."""
    if shutil.which("ipmi-fru") is None:
        print("skipped: ipmi-fru is not installed")
        return SKIPPED
    schema = validator("pellam-fru.schema.json")
    for preset in ("server", "server2", "mbmc"):
        machine = machine_from(directory, preset)
        _, out, _ = run("pellam", ["--quiet", "--json", "/D", "FRU"], machine)
        device = json_lines(out, schema, f"{preset} /D FRU")[0]
        image = os.path.join(directory, f"{preset}.fru")
        with open(image, "wb") as f:
            f.write(bytes.fromhex(device["raw"]))
        read = subprocess.run(["ipmi-fru", f"--fru-file={image}"], capture_output=True,
                              text=True, check=True).stdout
        oracle, date = ipmi_fru_fields(read)
        ours = [(area, re.sub(r" \d+$", "", f["name"]), f["value"])
                for area in ("chassis", "board", "product") if device[area]
                for f in device[area]["fields"]]
        expect(ours and ours == oracle, f"{preset}: ipmi-fru reads\n{oracle}\nthe JSON says\n{ours}")
        when = device["board"]["manufacturing_time"]
        stamp = f"{when[5:7]}/{when[8:10]}/{when[2:4]} - {when[11:19]}"
        expect(date == stamp, f"{preset}: manufacturing time {when}, ipmi-fru {date}")
        print(f"{preset}: {len(ours)} fields as ipmi-fru reads them")
    return 0


# --- the programming runs: pellam --json /FRU, /SDR, /CFG ---------------------

FRU_WRITE_FAULT = ["kind=no-answer", "netfn=0A", "cmd=12", "skip=2", "times=4"]
SDR_WRITE_FAULT = ["netfn=0A", "cmd=25", "cc=C5", "skip=5", "times=20"]
PACKAGE_ENV = {"CHASSIS_SN": "QCHS80110042", "SYSTEM_SN": "QSRV80110042"}


def package_board(directory, name):
    """A folder with the example package and a server board; its machine file."""
    folder = os.path.join(directory, name)
    shutil.copytree(os.path.join(SCHEMAS, "..", "..", "examples"), folder)
    return machine_from(folder, "server")


def run_in(machine, args, stdin=b"", env=None):
    saved = dict(os.environ)
    os.environ.update(env or {})
    try:
        return run("pellam", args, machine, stdin)
    finally:
        os.environ.clear()
        os.environ.update(saved)


def bmc_fru(machine):
    """The bytes the BMC's own FRU device holds (past the data kept: FFh)."""
    with open(machine) as f:
        entry = json.load(f)["fru"]["00"]
    return bytes.fromhex(entry["data"].replace(" ", "")).ljust(entry["size"], b"\xff")


def result_object(out, schema, what):
    """The one line a programming run writes on standard output."""
    objects = json_lines(out, schema, what)
    expect(len(objects) == 1, f"{what}: {len(objects)} objects on standard output")
    return objects[0]


def twin_runs(directory, name, args, faults=(), stdin=b"", env=None, cwd=""):
    """The same run with and without --json, each on a board of its own with
    the same fault rules: (text run, JSON run, machine of the JSON run)."""
    runs = []
    for option in ([], ["--json"]):
        machine = package_board(directory, name + ("-json" if option else "-text"))
        if cwd:
            moved = os.path.join(os.path.dirname(machine), cwd, "machine.json")
            shutil.move(machine, moved)
            machine = moved
        for fault in faults:
            bmcsim("add-fault", machine, *fault)
        runs.append((run_in(machine, option + args, stdin, env), machine))
    (text, text_machine), (json_run, machine) = runs
    expect(json_run[0] == text[0], f"{name}: exit {json_run[0]} with --json, {text[0]} without")
    # The run's text is the same, on standard error instead of standard output
    # (with the error lines, which the text run writes to standard error).
    if text[2] == b"":
        expect(json_run[2] == text[1], f"{name}: the run's text differs with --json")
    else:
        expect(sorted(json_run[2].splitlines()) == sorted((text[1] + text[2]).splitlines()),
               f"{name}: the run's lines differ with --json")
    expect(bmc_fru(machine) == bmc_fru(text_machine), f"{name}: --json wrote something else")
    return text, json_run, machine


def check_backup(target, path):
    expect(os.path.isabs(path) and os.path.isfile(path), f"backup {path} is not a file")
    expect(path in target["backups"], f"backup {path} not listed with its target")


def programming_fru(directory, schema):
    # Success: one device written, its backup named, verified.
    machine = package_board(directory, "fru-before")
    before = bmc_fru(machine)
    text, (code, out, err), machine = twin_runs(directory, "fru", ["/FRU", "fru/BOARD.FRU"])
    result = result_object(out, schema, "/FRU")
    expect(code == 0 and result["result"] == {"code": 0, "message": None, "exit_code": 0},
           f"/FRU result {result['result']}")
    (target,) = result["targets"]
    expect(target["kind"] == "fru" and target["file"] == "fru/BOARD.FRU", "/FRU target")
    expect(target["device"] == {"nvs_type": "IMBDEVICE", "controller": 32, "bus": 255,
                                "address": 32, "device_id": 0, "lun": 0}, "/FRU device")
    expect(target["written"] and target["verified"] is True and target["action"] == "write",
           f"/FRU target {target}")
    expect("Board Area" in target["areas"] and target["restored"] is None, "/FRU areas")
    (backup,) = result["backups"]
    check_backup(target, backup)
    with open(backup, "rb") as f:
        saved = f.read()
    expect(saved and saved == before[:len(saved)], "/FRU: the backup is not the former image")
    expect(f"FRU backup saved to {os.path.basename(backup)}".encode() in err,
           "/FRU: the backup line is not on standard error")
    expect(result["changed"] and result["compare"] is False and result["messages"] == [],
           "/FRU changed")
    # Compared again: equal, nothing written, no backup.
    code, out, _ = run_in(machine, ["--json", "--compare", "/FRU", "fru/BOARD.FRU"])
    result = result_object(out, schema, "--compare /FRU")
    (target,) = result["targets"]
    expect(code == 0 and target["compared"] == "equal" and target["action"] == "compare" and
           not target["written"] and result["backups"] == [] and not result["changed"],
           f"--compare /FRU after the write: exit {code}, {target}")
    # Another board's file: differs (exit 7), the board unchanged.
    after = bmc_fru(machine)
    code, out, _ = run_in(machine, ["--json", "--compare", "/FRU", "fru/CS1200.FRU"])
    result = result_object(out, schema, "--compare /FRU CS1200")
    (target,) = result["targets"]
    expect(code == 7 and target["compared"] == "differ" and result["result"]["exit_code"] == 7,
           f"--compare /FRU of another board: exit {code}, {target}")
    expect(result["result"]["message"].startswith("Error, ") and target["error"] is not None,
           "--compare /FRU: the difference is not said")
    expect(bmc_fru(machine) == after, "--compare /FRU changed the device")
    # A write that fails part-way: the device restored from its backup.
    text, (code, out, err), machine = twin_runs(directory, "fru-fault", ["/FRU", "fru/BOARD.FRU"],
                                                faults=[FRU_WRITE_FAULT])
    result = result_object(out, schema, "/FRU with a write fault")
    (target,) = result["targets"]
    expect(code != 0 and result["result"]["exit_code"] == code, f"/FRU fault: exit {code}")
    expect(result["result"]["message"] in [m["text"] for m in result["messages"]],
           "/FRU fault: the result's message was not printed")
    expect(target["written"] and target["verified"] is None and target["error"] is not None,
           f"/FRU fault target {target}")
    (backup,) = result["backups"]
    check_backup(target, backup)
    expect(target["restored"] == {"from": backup, "result": "restored"},
           f"/FRU fault: restored {target['restored']}")
    expect(bmc_fru(machine) == before, "/FRU fault: the device does not hold what it held")
    return 4


def sdr_count(directory):
    with open(os.path.join(SCHEMAS, "..", "..", "examples", "sdr", "server.sdr"), "rb") as f:
        return f.read().upper().count(b"_SDR_TYPE")


def programming_sdr(directory, schema):
    text, (code, out, _), machine = twin_runs(directory, "sdr", ["/SDR", "sdr/server.sdr"])
    result = result_object(out, schema, "/SDR")
    (target,) = result["targets"]
    expect(code == 0 and result["result"]["code"] == 0 and result["changed"], f"/SDR exit {code}")
    expect(target["kind"] == "sdr" and target["repository"] == "bmc" and target["written"] and
           target["verified"] is True and target["device"] is None, f"/SDR target {target}")
    expect(target["records"] > 0, f"/SDR wrote {target['records']} records")
    written = target["records"]
    code, out, _ = run_in(machine, ["--json", "--compare", "/SDR", "sdr/server.sdr"])
    (target,) = result_object(out, schema, "--compare /SDR")["targets"]
    expect(code == 0 and target["compared"] == "equal" and not target["written"],
           f"--compare /SDR: exit {code}, {target}")
    # Partial Add SDR refused part-way: the run fails, what was written is told.
    text, (code, out, _), machine = twin_runs(directory, "sdr-fault", ["/SDR", "sdr/server.sdr"],
                                              faults=[SDR_WRITE_FAULT])
    result = result_object(out, schema, "/SDR with a write fault")
    (target,) = result["targets"]
    expect(code != 0 and result["result"]["exit_code"] == code and
           result["result"]["message"].startswith("Error, "), f"/SDR fault: {result['result']}")
    expect(target["written"] and 0 < target["records"] < written and target["error"],
           f"/SDR fault target {target}")
    expect(target["verified"] is False, "/SDR fault: the read-back passed")
    return 3


def programming_cfg(directory, schema):
    # The FRU package: values from the environment and the asset tag from
    # standard input; its prompt goes to standard error with the run's text.
    keys = b"Asset 0042\ryy"
    text, (code, out, err), machine = twin_runs(directory, "cfg", ["/CFG", "MASTER.CFG"],
                                                stdin=keys, env=PACKAGE_ENV, cwd="fru")
    result = result_object(out, schema, "/CFG")
    expect(code == 0 and result["result"]["exit_code"] == 0, f"/CFG exit {code}")
    expect(b"Please enter a value for Asset Tag" in err, "/CFG: the prompt is not on stderr")
    devices = [(t["file"], t["device"]["nvs_type"], t["device"]["bus"], t["device"]["address"])
               for t in result["targets"]]
    expect(devices == [("BOARD.FRU", "IMBDEVICE", 255, 32), ("PANEL.FRU", "AT24C02", 3, 160)],
           f"/CFG targets {devices}")
    for target in result["targets"]:
        expect(target["written"] and target["verified"] is True, f"/CFG target {target}")
        (backup,) = target["backups"]
        check_backup(target, backup)
    expect(len(result["backups"]) == 2, "/CFG: two backups")
    _, shown, _ = run_in(machine, ["--json", "/D", "FRU"])
    fields = json.loads(shown)["product"]["fields"]
    expect({"name": "Asset Tag", "value": "Asset 0042"}.items() <=
           next(f for f in fields if f["name"] == "Asset Tag").items(), "/CFG: the asset tag")
    # The master package, choice 1: the board FRU read first, then SDR, PEF,
    # the FRU written, SDR compared.
    _, (code, out, _), _ = twin_runs(directory, "master", ["/CFG", "MASTER.CFG"], stdin=b"1")
    result = result_object(out, schema, "/CFG master")
    kinds = [(t["kind"], t["action"], t["compared"]) for t in result["targets"]]
    expect(code == 0 and kinds == [("fru", "write", None), ("sdr", "write", None),
                                   ("pef", "write", None), ("sdr", "compare", "equal")],
           f"/CFG master: exit {code}, {kinds}")
    expect(result["targets"][2]["records"] > 0, "/CFG master: no PEF record written")
    # The FRU write of a package failing: restored, listed, non-zero exit.
    _, (code, out, text), machine = twin_runs(directory, "cfg-fault", ["/CFG", "MASTER.CFG"],
                                              stdin=b"1", faults=[FRU_WRITE_FAULT])
    result = result_object(out, schema, "/CFG with a FRU write fault")
    fru = [t for t in result["targets"] if t["kind"] == "fru"]
    expect(code != 0 and len(fru) == 1 and fru[0]["restored"]["result"] == "restored",
           f"/CFG fault: exit {code}, {fru}")
    expect([t["kind"] for t in result["targets"]] == ["fru", "sdr", "pef"],
           "/CFG fault: the last SDR pass ran after the failure")
    # The repository written before the failure stays so: its backup is in
    # the object and named in the run's text with the way back.
    (sdr_backup,) = result["targets"][1]["backups"]
    expect(result["targets"][1]["written"] and result["targets"][1]["restored"] is None and
           f"pellam /SDR {os.path.basename(sdr_backup)} puts it back".encode() in text,
           f"/CFG fault: the written repository and its backup are not named: {text[-600:]}")
    # A script's own writes on a mini-BMC board: the repository cleared, a
    # byte of the mini-BMC's memory written (and there afterwards).
    os.makedirs(os.path.join(directory, "mbmc"))
    machine = machine_from(os.path.join(directory, "mbmc"), "mbmc")
    with open(os.path.join(directory, "mbmc", "T.CFG"), "w") as f:
        f.write("CLEARSDR\nMBMC_PGM 0110 5A\n")
    code, out, _ = run_in(machine, ["--json", "/CFG", "T.CFG"])
    result = result_object(out, schema, "/CFG CLEARSDR, MBMC_PGM")
    done = [(t["kind"], t["action"], t["file"], t["repository"], t["address"], t["written"])
            for t in result["targets"]]
    expect(code == 0 and done == [("sdr", "clear", None, "mbmc", None, True),
                                  ("mbmc", "write", None, None, 0x110, True)],
           f"/CFG CLEARSDR, MBMC_PGM: exit {code}, {done}")
    _, out, _ = run_in(machine, ["--json", "/D", "TBL", "0110", "0001"])
    expect(json.loads(out)["bytes"] == "5A", "MBMC_PGM: the byte is not in the memory")
    return 4


def check_programming(directory):
    schema = validator("pellam-run-result.schema.json")
    cases = programming_fru(directory, schema) + programming_sdr(directory, schema)
    cases += programming_cfg(directory, schema)
    print(f"{cases} programming cases")
    return 0


CHECKS = {"presets": check_presets, "refusals": check_refusals, "faults": check_faults,
          "jq": check_jq, "fru_oracle": check_fru_oracle, "programming": check_programming}


def main():
    global BIN, SCHEMAS
    BIN, SCHEMAS, check = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    with tempfile.TemporaryDirectory() as directory:
        try:
            return CHECKS[check](directory)
        except Failure as failure:
            print(f"FAIL: {failure}")
            return 1


if __name__ == "__main__":
    sys.exit(main())
