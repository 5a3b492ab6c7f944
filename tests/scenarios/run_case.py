#!/usr/bin/env python3
"""Runs one scenario case: the real programs against a machine file.

Usage: run_case.py CASE_DIR BIN_DIR

The case directory holds case.json (see README.md) and the files it names.
Exit status 0 when every check holds; otherwise each failed check is
printed and the status is 1.
"""

import difflib
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

TIMEOUT_SECONDS = 60
KNOWN_KEYS = {
    "description", "machine", "files", "env", "setup", "command", "stdin", "keys",
    "stdout", "stdout_contains", "stdout_excludes", "stderr", "stderr_contains", "exit",
    "machine_unchanged", "after", "files_after", "files_absent", "streams",
}
KNOWN_AFTER_KEYS = {"command", "exit", "equals", "contains", "excludes", "stderr_contains"}
MACHINE_NAME = "machine.json"


class Case:
    def __init__(self, case_dir, bin_dir):
        self.case_dir = os.path.abspath(case_dir)
        self.bin_dir = os.path.abspath(bin_dir)
        with open(os.path.join(self.case_dir, "case.json"), encoding="utf-8") as f:
            self.definition = json.load(f)
        unknown = set(self.definition) - KNOWN_KEYS
        if unknown:
            raise ValueError("case.json: unknown keys: " + ", ".join(sorted(unknown)))
        if "command" not in self.definition:
            raise ValueError("case.json: no command")
        self.work = tempfile.mkdtemp(prefix="scenario.")
        self.machine = os.path.join(self.work, MACHINE_NAME)
        self.failures = []

    # Placeholders in command words and environment values.
    def expand(self, text):
        return (text.replace("$MACHINE", MACHINE_NAME)
                .replace("$WORK", self.work)
                .replace("$CASE", self.case_dir)
                .replace("$BIN", self.bin_dir))

    # The absolute work directory in program output reads as $WORK, so that
    # goldens do not depend on where the case ran.
    def normalise(self, text):
        return text.replace(self.work, "$WORK")

    def environment(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("BMC_") and not k.startswith("DOS_DRIVE_")
               and k != "LANGUAGE"}
        env.update({"BMC_MACHINE": self.machine, "BMC_SCREEN": "headless",
                    "TZ": "UTC", "LC_ALL": "C"})
        for key, value in self.definition.get("env", {}).items():
            env[key] = self.expand(value)
        return env

    # Standard error joins standard output in one pipe (what a terminal or
    # "2>&1" to a file shows) unless the case looks at standard error.
    def joined(self):
        streams = self.definition.get("streams")
        if streams not in (None, "joined", "apart"):
            raise ValueError("case.json: streams must be \"joined\" or \"apart\"")
        if streams is None:
            return not ("stderr" in self.definition or "stderr_contains" in self.definition)
        return streams == "joined"

    def run(self, words, stdin=b"", joined=False):
        words = [self.expand(w) for w in words]
        # A bare name is a built program; a path (e.g. under $CASE) is used as is.
        program = words[0] if "/" in words[0] else os.path.join(self.bin_dir, words[0])
        if not os.path.isfile(program):
            raise FileNotFoundError("no program " + program)
        result = subprocess.run([program] + words[1:], input=stdin, cwd=self.work,
                                env=self.environment(), stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT if joined else subprocess.PIPE,
                                timeout=TIMEOUT_SECONDS)
        return (result.returncode,
                self.normalise(result.stdout.decode("latin-1")),
                self.normalise((result.stderr or b"").decode("latin-1")))

    def prepare(self):
        files = self.definition.get("files")
        if files:
            source = os.path.join(self.case_dir, files)
            shutil.copytree(source, self.work, dirs_exist_ok=True)
        machine = self.definition.get("machine")
        if isinstance(machine, str):
            code, out, err = self.run(["bmcsim", "new", machine, MACHINE_NAME])
            if code != 0:
                raise RuntimeError("bmcsim new %s failed: %s" % (machine, err.strip()))
        elif isinstance(machine, dict):
            shutil.copyfile(os.path.join(self.case_dir, machine["file"]), self.machine)
        elif machine is not None:
            raise ValueError("case.json: machine is a preset name, {\"file\": ...} or null")
        for words in self.definition.get("setup", []):
            code, out, err = self.run(words)
            if code != 0:
                raise RuntimeError("setup %s failed (%d): %s" % (words, code, err.strip()))

    def stdin(self):
        if "stdin" in self.definition:
            with open(os.path.join(self.case_dir, self.definition["stdin"]), "rb") as f:
                return f.read()
        return self.definition.get("keys", "").encode("latin-1")

    def golden(self, name):
        with open(os.path.join(self.case_dir, name), encoding="latin-1", newline="") as f:
            return f.read()

    def compare(self, what, actual, expected):
        if actual == expected:
            return
        diff = difflib.unified_diff(expected.splitlines(True), actual.splitlines(True),
                                    "expected " + what, "actual " + what)
        self.failures.append("".join(diff) or "%s differs (line ends?)" % what)

    def check_text(self, what, actual, golden=None, contains=(), excludes=()):
        if golden is not None:
            self.compare(what, actual, self.golden(golden))
        for text in contains:
            if text not in actual:
                self.failures.append("%s lacks %r; it was:\n%s" % (what, text, actual))
        for text in excludes:
            if text in actual:
                self.failures.append("%s holds %r; it was:\n%s" % (what, text, actual))

    def machine_digest(self):
        # Only a regular file has contents to compare (a FIFO would block).
        if not os.path.isfile(self.machine):
            return None
        with open(self.machine, "rb") as f:
            return hashlib.sha256(f.read()).hexdigest()

    def check_after(self):
        for i, check in enumerate(self.definition.get("after", [])):
            unknown = set(check) - KNOWN_AFTER_KEYS
            if unknown:
                raise ValueError("case.json: after[%d]: unknown keys %s" % (i, sorted(unknown)))
            # As the command: one pipe unless standard error is looked at.
            code, out, err = self.run(check["command"], joined="stderr_contains" not in check)
            what = "after[%d] %s" % (i, " ".join(check["command"]))
            if code != check.get("exit", 0):
                self.failures.append("%s: exit %d, expected %d; stderr: %s"
                                     % (what, code, check.get("exit", 0), err.strip()))
            self.check_text(what, out, check.get("equals"), check.get("contains", ()),
                            check.get("excludes", ()))
            self.check_text(what + " stderr", err, None, check.get("stderr_contains", ()))

    def check_files(self):
        for name, golden in self.definition.get("files_after", {}).items():
            path = os.path.join(self.work, name)
            if not os.path.isfile(path):
                self.failures.append("no file %s after the command" % name)
                continue
            with open(path, encoding="latin-1", newline="") as f:
                self.compare(name, self.normalise(f.read()), self.golden(golden))
        for name in self.definition.get("files_absent", []):
            if os.path.exists(os.path.join(self.work, name)):
                self.failures.append("file %s exists after the command" % name)

    def execute(self):
        self.prepare()
        before = self.machine_digest()
        code, out, err = self.run(self.definition["command"], self.stdin(), self.joined())
        expected_exit = self.definition.get("exit", 0)
        if code != expected_exit:
            self.failures.append("exit code %d, expected %d" % (code, expected_exit))
        self.check_text("stdout", out, self.definition.get("stdout"),
                        self.definition.get("stdout_contains", ()), self.definition.get("stdout_excludes", ()))
        self.check_text("stderr", err, self.definition.get("stderr"),
                        self.definition.get("stderr_contains", ()))
        if self.definition.get("machine_unchanged") and self.machine_digest() != before:
            self.failures.append("the machine file changed")
        self.check_files()
        self.check_after()

    def cleanup(self):
        shutil.rmtree(self.work, ignore_errors=True)


def main(argv):
    if len(argv) != 3:
        print("usage: run_case.py CASE_DIR BIN_DIR", file=sys.stderr)
        return 2
    try:
        case = Case(argv[1], argv[2])
    except (OSError, ValueError) as problem:
        print("FAIL: case could not be read: %s" % problem)
        return 1
    try:
        case.execute()
    except (OSError, ValueError, RuntimeError, subprocess.TimeoutExpired) as problem:
        case.failures.append("case could not run: %s" % problem)
    finally:
        case.cleanup()
    for failure in case.failures:
        print("FAIL: " + failure)
    return 1 if case.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
