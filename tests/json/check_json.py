#!/usr/bin/env python3
"""The --json and --csv outputs of pellam and vantrel: each checked against
its schema in docs/schema/ and cross-checked with the text output of the same
board, on every bmcsim preset; command lines that must be refused; injected
faults that must change the exit code and leave the board as it was.

    check_json.py BIN_DIR SCHEMA_DIR CHECK
    CHECK: presets, refusals, faults, jq, fru_oracle (ipmi-fru reads the raw image)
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


def check_smbios(machine, schema):
    code_text, text, _ = run("pellam", ["/D", "SMB"], machine)
    code_json, out, _ = run("pellam", ["--json", "/D", "SMB"], machine)
    expect(code_json == code_text, f"/D SMB exit {code_json} with --json, {code_text} without")
    objects = json_lines(out, schema, "/D SMB")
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
    code_text, text, _ = run("pellam", ["/D", "TBL"] + window, machine)
    code_json, out, _ = run("pellam", ["--json", "/D", "TBL"] + window, machine)
    expect(code_json == code_text, f"/D TBL exit {code_json} with --json, {code_text} without")
    objects = json_lines(out, schema, "/D TBL")
    if code_text != 0:
        return 0
    shown = "".join(
        "".join(line.split()).replace("XX", "58") for line in text.decode("latin-1").splitlines()
        if re.match(r"^( [0-9A-FX]{2})+\s*$", line))
    expect(len(objects) == 1 and objects[0]["bytes"] == shown, "/D TBL bytes differ")
    expect(objects[0]["complete"] and len(shown) == 2 * objects[0]["length"], "/D TBL length")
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
                  check_sel(machine, sel)]
        print(f"{preset}: FRU fields {counts[0]}, SDR records {counts[1]}, SMBIOS structures "
              f"{counts[2]}, TBL windows {counts[3] + counts[4]}, SEL records {counts[5]}")
        expect(preset == "none" or counts[1] > 0 and counts[5] > 0,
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
    ("pellam", ["--json", "/CFG", "MASTER.CFG"], 2),
    ("pellam", ["--json", "/SDR", "server.sdr"], 2),
    ("pellam", ["--json", "/D", "TBL"], 2),  # not an mBMC board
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


CHECKS = {"presets": check_presets, "refusals": check_refusals, "faults": check_faults,
          "jq": check_jq, "fru_oracle": check_fru_oracle}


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
