"""What the transaction walks share: the list of failures and a work
directory holding example packages beside a simulated server board."""
import glob
import os
import shutil
import subprocess
import tempfile

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL", what)
    return condition


def run_walks(*walks):
    """Runs each walk with one temporary folder, removed afterwards; the exit
    code is 1 when any check failed."""
    root = tempfile.mkdtemp()
    try:
        for walk in walks:
            walk(root)
    finally:
        shutil.rmtree(root)
    print(f"{len(failures)} failed")
    return 1 if failures else 0


class SimBoard:
    """The packages of EXAMPLES copied to ROOT/NAME and a new server machine
    there; pellam and bmcsim run in that folder on that machine."""

    BACKUPS = "*"  # the glob of the backups backups() lists

    def __init__(self, bin_dir, examples, root, name):
        self.bin = bin_dir
        self.dir = os.path.join(root, name)
        shutil.copytree(examples, self.dir)
        self.machine = os.path.join(self.dir, "machine.json")
        self.sim("new", "server", self.machine)

    def env(self, extra=None):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("BMC_", "DOS_DRIVE_")) and k != "LANGUAGE"}
        env.update(BMC_MACHINE=self.machine, BMC_SCREEN="headless", TZ="UTC", LC_ALL="C")
        env.update(extra or {})
        return env

    def sim(self, *args):
        subprocess.run([os.path.join(self.bin, "bmcsim"), *args], cwd=self.dir, check=True,
                       stdout=subprocess.DEVNULL, env=self.env())

    def pellam(self, *args, keys=b"", env=None):
        """Runs pellam with `keys` piped in; None: standard input is
        /dev/null."""
        stdin = {"stdin": subprocess.DEVNULL} if keys is None else {"input": keys}
        run = subprocess.run([os.path.join(self.bin, "pellam"), *args], cwd=self.dir,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             env=self.env(env), timeout=300, **stdin)
        return run.returncode, run.stdout.decode("latin-1")

    def machine_bytes(self):
        with open(self.machine, "rb") as f:
            return f.read()

    def backups(self):
        return sorted(glob.glob(os.path.join(self.dir, self.BACKUPS)))

    def reset(self, snapshot):
        """The machine as in `snapshot`, and no backup of any run left."""
        with open(self.machine, "wb") as f:
            f.write(snapshot)
        for pattern in ("FRU-*.BIN", "SDR-*.SDR*"):
            for name in glob.glob(os.path.join(self.dir, pattern)):
                os.remove(name)
