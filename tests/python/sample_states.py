"""Small ready-made states and helpers for the module's tests: the command-line
tool, a full 60-taon lattice, the ten value bytes of longdouble arrays, and a
history file written with Python's sqlite3 after the documented layout."""
import os
import pathlib
import sqlite3
import subprocess

import numpy as np

import morvane1

LD = np.longdouble
ROOT = pathlib.Path(__file__).resolve().parents[2]
CLI = os.environ.get("MORVANE1_CLI", str(ROOT / "build" / "bin" / "morvane1-cli"))


def cli(*args):
    """Runs morvane1-cli and returns the finished process (stdout and stderr as text)."""
    return subprocess.run([CLI, *map(str, args)], capture_output=True, text=True, timeout=300)


def lattice():
    """60 taons on a slightly irregular 5 x 4 x 3 lattice of spacing about 0.4,
    small velocities, the easy square's parameters: every group and both
    parities take part."""
    s = morvane1.square("0.001")
    pos = np.zeros((60, 3), LD)
    vel = np.zeros((60, 3), LD)
    for k in range(1, 61):
        a, b, c = (k - 1) % 5, ((k - 1) // 5) % 4, (k - 1) // 20
        jitter = LD((k * 37) % 11) / LD(200)
        pos[k - 1] = [LD("0.4") * a + jitter, LD("0.4") * b - jitter / 2, LD("0.41") * c + jitter / 3]
        vel[k - 1] = [jitter / 10, -jitter / 20, LD(k % 3) / LD(100)]
    s.pos = pos
    s.vel = vel
    s.present = np.ones(60, np.uint8)
    return s


def runaway():
    """One taon alone (no force) whose position overflows at step 12 (dt 1, speed 1e4931)."""
    s = morvane1.State()
    s.present = np.eye(1, 60, 0, np.uint8)[0]
    vel = np.zeros((60, 3), LD)
    vel[0, 0] = LD("1e4931")
    s.vel = vel
    s.dt = 1
    return s


def value_bytes(a):
    """The ten value bytes of every element of a longdouble array, as uint8."""
    a = np.ascontiguousarray(a)
    return a.view(np.uint8).reshape(a.shape + (a.itemsize,))[..., :10]


def write_history(path, snapshots, fmt="morvane1-history 1"):
    """A history file of format 1 (no checksums) holding the snapshots
    [(step, record, switches)], written with Python's sqlite3."""
    con = sqlite3.connect(path)
    con.execute("PRAGMA journal_mode=WAL")
    con.execute("CREATE TABLE snapshot(step INTEGER PRIMARY KEY, record BLOB NOT NULL,"
                " switches TEXT NOT NULL, taken_at TEXT NOT NULL)")
    con.execute("CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT)")
    con.executemany("INSERT INTO meta VALUES(?, ?)", [("format", fmt), ("created_at", "2026-12-17T04:00:00.000Z")])
    con.executemany("INSERT INTO snapshot VALUES(?, ?, ?, '2026-12-17T04:00:01.000Z')", snapshots)
    con.commit()
    con.close()
