#!/usr/bin/env python3
"""Hand-run sweep of the command-line tool's histories under SIGKILL and
SIGINT/SIGTERM at random moments.

Usage: history_kill_sweep.py CLI [--kill-rounds N] [--signal-rounds N] [--seed S]

Kill rounds: `run --history` (new or existing history, --every K from 1 to
50), `history continue`, `history export` (csv, xyz) and `history extract`
are killed with SIGKILL after 0 to 250 ms. After each round the history must
open (PRAGMA integrity_check ok), hold steps 0, K, 2K, ... without a gap
(the last one may be off the grid), every snapshot equal byte for byte to
an uninterrupted reference run's; an output is the old file or a whole new
one; once a history in the folder has been read, no temporary file is left
(".mrvh-new-*", ".NAME.XXXXXX").

Signal rounds: `run --history` and `history continue` of 3, 40 or 400 steps
get SIGINT or SIGTERM after 0 to 120 ms: exit status 130 / 143 with "interrupted after step K"
when the run stopped short, 0 when every step was done; the output is the
state after the last step done, which is the history's last snapshot; no
temporary file is left.

Prints the counts per kind of round and every failure; exit status 1 on any
failure. Needs only the standard library."""
import argparse
import os
import random
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

STEPS = 400


def snapshots(path):
    """{step: record} of a history, after the integrity check."""
    db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    try:
        if db.execute("PRAGMA integrity_check").fetchone()[0] != "ok":
            raise RuntimeError("integrity_check failed")
        return dict(db.execute("SELECT step, record FROM snapshot ORDER BY step"))
    finally:
        db.close()


def litter(folder):
    return sorted(n for n in os.listdir(folder)
                  if n.startswith(".mrvh-new-") or (n.startswith(".") and not n.endswith(("-wal", "-shm"))))


class Sweep:
    def __init__(self, cli, folder, rng):
        self.cli, self.folder, self.rng = cli, folder, rng
        self.failures = []
        self.counts = {}
        self.p = lambda name: os.path.join(folder, name)
        subprocess.run([cli, "square", self.p("in.mrv1")], check=True, capture_output=True)
        # The reference: every step recorded, uninterrupted.
        subprocess.run([cli, "run", self.p("in.mrv1"), self.p("ref.mrv1"), "--steps", str(3 * STEPS),
                        "--history", self.p("ref.mrvh")], check=True, capture_output=True)
        self.ref = snapshots(self.p("ref.mrvh"))

    def fail(self, kind, text):
        self.failures.append(f"{kind}: {text}")

    def count(self, kind, outcome):
        self.counts.setdefault(kind, {}).setdefault(outcome, 0)
        self.counts[kind][outcome] += 1

    def start(self, args):
        return subprocess.Popen([self.cli, *args], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def check_history(self, kind, path, every):
        if not os.path.exists(path):
            return None
        try:
            snaps = snapshots(path)
        except Exception as e:  # noqa: BLE001 (any failure to read is one)
            self.fail(kind, f"history unreadable: {e}")
            return None
        steps = list(snaps)
        grid = [s for s in steps[:-1] if s % every]
        if grid or (steps and steps[0] != 0):
            self.fail(kind, f"steps off the grid of {every}: {steps[:8]}...")
        expected = list(range(0, steps[-1] + 1, every)) if steps else []
        if [s for s in steps if s % every == 0] != expected:
            self.fail(kind, f"a gap in the steps: {steps}")
        for s, record in snaps.items():
            if self.ref.get(s) != record:
                self.fail(kind, f"snapshot {s} differs from the uninterrupted run's")
                break
        return steps

    def read_folder(self):
        """Opens a history of the folder for reading (sweeps what killed makers left)."""
        subprocess.run([self.cli, "history", "list", self.p("ref.mrvh")], capture_output=True)

    def kill_round(self):
        kind = self.rng.choice(["run-new", "run-existing", "continue", "export-csv", "export-xyz", "extract"])
        out = self.p("out.out")
        with open(out, "wb") as f:
            f.write(b"old")
        if kind.startswith("run"):
            h = self.p("h.mrvh")
            if kind == "run-new" or not os.path.exists(h):
                for suffix in ("", "-wal", "-shm"):
                    if os.path.exists(h + suffix):
                        os.unlink(h + suffix)
                every = self.rng.choice([1, 2, 3, 7, 50])
            else:
                every = self.grid_of(h)
            args = ["run", self.p("in.mrv1"), out, "--steps", str(STEPS), "--every", str(every), "--history", h,
                    "--truncate-history"]
        elif kind == "continue":
            h, every = self.p("c.mrvh"), 1
            if not os.path.exists(h) or self.last_step(h) + STEPS > 3 * STEPS:
                subprocess.run([self.cli, "run", self.p("in.mrv1"), self.p("x.mrv1"), "--steps", "20", "--history",
                                h, "--truncate-history"], capture_output=True)
            args = ["history", "continue", h, out, "--steps", str(STEPS)]
        else:
            h, every = self.p("ref.mrvh"), 1  # read only: must stay as it is
            if kind == "extract":
                args = ["history", "extract", h, "--step", str(self.rng.randrange(0, 3 * STEPS)), out]
            else:
                args = ["history", "export", h, out, "--format", kind.split("-")[1]]
        child = self.start(args)
        time.sleep(self.rng.uniform(0, 0.25))
        child.send_signal(signal.SIGKILL)
        child.wait()
        name = "kill " + kind
        self.count(name, "killed" if child.returncode == -signal.SIGKILL else "finished")
        steps = self.check_history(name, h, every)
        if h == self.p("ref.mrvh") and steps != list(self.ref):
            self.fail(name, "the history read changed")
        with open(out, "rb") as f:
            data = f.read()
        if data != b"old" and kind in ("run-new", "run-existing", "continue", "extract") and len(data) != 3784:
            self.fail(name, f"output neither old nor whole ({len(data)} bytes)")
        self.read_folder()
        left = litter(self.folder)
        if left:
            self.fail(name, f"left {left}")
            for n in left:
                os.unlink(self.p(n))

    def grid_of(self, h):
        steps = list(snapshots(h)) if os.path.exists(h) else []
        return steps[1] - steps[0] if len(steps) > 2 else 50 if len(steps) == 2 and steps[1] % 50 else 1

    def last_step(self, h):
        steps = list(snapshots(h)) if os.path.exists(h) else []
        return steps[-1] if steps else 0

    def signal_round(self):
        kind = self.rng.choice(["run", "continue"])
        sig = self.rng.choice([signal.SIGINT, signal.SIGTERM])
        h = self.p("s.mrvh")
        out = self.p("s.mrv1")
        # Few steps too, so that some signals come once the last step is done.
        n = self.rng.choice([3, 40, STEPS])
        if kind == "run" or not os.path.exists(h) or self.last_step(h) + n > 3 * STEPS:
            kind = "run"
            args = ["run", self.p("in.mrv1"), out, "--steps", str(n), "--history", h, "--truncate-history"]
        else:
            args = ["history", "continue", h, out, "--steps", str(n)]
        first = 0 if kind == "run" else self.last_step(h)
        child = self.start(args)
        time.sleep(self.rng.uniform(0, 0.12))
        child.send_signal(sig)
        _, err = child.communicate()
        err = err.decode(errors="replace")
        name = f"signal {kind}"
        m = re.search(r"interrupted after step (\d+)\n$", err)
        if child.returncode < 0:
            self.count(name, "before handlers")
            return
        if child.returncode == 0:
            self.count(name, "complete")
            last = first + n
            if m:
                self.fail(name, "status 0 but interrupted")
        elif child.returncode == 128 + sig and m:
            self.count(name, "stopped short")
            last = int(m.group(1))
            if last >= first + n:
                self.fail(name, f"interrupted after the last step {last}")
        else:
            self.fail(name, f"status {child.returncode}: {err.strip()}")
            return
        # The same run's later snapshots, there from before, may stay (they
        # are checked against the reference); the last step done is there.
        steps = self.check_history(name, h, 1)
        if not steps or last not in steps:
            self.fail(name, f"no snapshot of the last step done {last}")
        with open(out, "rb") as f:
            if f.read() != self.ref.get(last):
                self.fail(name, f"output is not the state after step {last}")
        left = litter(self.folder)
        if left:
            self.fail(name, f"left {left}")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("cli")
    ap.add_argument("--kill-rounds", type=int, default=120)
    ap.add_argument("--signal-rounds", type=int, default=80)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    folder = tempfile.mkdtemp(prefix="morvane1-sweep-")
    try:
        sweep = Sweep(os.path.abspath(a.cli), folder, random.Random(a.seed))
        for i in range(a.kill_rounds):
            sweep.kill_round()
        for i in range(a.signal_rounds):
            sweep.signal_round()
        for kind, outcomes in sorted(sweep.counts.items()):
            print(f"{kind:22} " + ", ".join(f"{k} {v}" for k, v in sorted(outcomes.items())))
        print(f"{a.kill_rounds} kill rounds, {a.signal_rounds} signal rounds, {len(sweep.failures)} failures")
        for f in sweep.failures:
            print("FAILED", f)
        return 1 if sweep.failures else 0
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    sys.exit(main())
