"""A history the user may read but not write is read like any other: a file
of mode 0444, and a writable file in a folder the user cannot write to.
Run as a user without write access (as root, the reading runs as nobody,
with a copy of the package in a folder nobody may read, so that the
checkout and the build tree may sit in a folder only their owner can
enter)."""
import os
import shutil
import subprocess
import sys
import tempfile

import pytest

import morvane1
from sample_states import cli, lattice

NOBODY = 65534

READER = """
import os, sys, morvane1
print(os.path.dirname(morvane1.__file__))
h = morvane1.History(sys.argv[1])
print(len(h), h.steps(), h.last()[2].to_bytes().hex())
"""


def read_as_user(path, uid, place):
    """Runs the reader as uid (None: as the current user) in place, with the
    package copied into place first; returns the finished process."""
    package = os.path.join(place, "python")
    shutil.copytree(os.path.dirname(morvane1.__file__), os.path.join(package, "morvane1"),
                    ignore=shutil.ignore_patterns("__pycache__"))
    for folder, _, files in os.walk(package):
        os.chmod(folder, 0o755)
        for name in files:
            os.chmod(os.path.join(folder, name), 0o644)
    others = [os.path.abspath(p) for p in sys.path if p]
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([package, *others]))
    command = [sys.executable, "-B", "-c", READER, str(path)]
    if uid is not None:
        command = ["setpriv", f"--reuid={uid}", f"--regid={uid}", "--clear-groups", *command]
    return subprocess.run(command, capture_output=True, text=True, env=env, cwd=place, timeout=60)


@pytest.fixture
def place():
    """A folder every user can enter and read, removed afterwards."""
    root = tempfile.mkdtemp(prefix="morvane1-access-")
    os.chmod(root, 0o755)
    yield root
    for folder, _, _ in os.walk(root):
        os.chmod(folder, 0o755)
    shutil.rmtree(root)


@pytest.mark.parametrize("case", ["read-only file", "read-only folder"])
def test_a_history_without_write_access_is_read(place, case):
    if os.geteuid() == 0 and shutil.which("setpriv") is None:
        pytest.skip("running as root without setpriv: no user without write access")
    uid = NOBODY if os.geteuid() == 0 else None
    owner = NOBODY if uid is not None else os.geteuid()
    folder = os.path.join(place, "runs")
    os.mkdir(folder)
    src, out, path = (os.path.join(folder, name) for name in ("in.mrv1", "out.mrv1", "run.mrvh"))
    lattice().save(src)
    done = cli("run", src, out, "--steps", 6, "--history", path, "--every", 3)
    assert done.returncode == 0, done.stderr
    os.remove(src)
    expected = open(out, "rb").read().hex()
    os.remove(out)
    assert sorted(os.listdir(folder)) == ["run.mrvh"]  # no journal files beside it
    if case == "read-only file":
        os.chown(folder, owner, -1)
        os.chown(path, owner, -1)
        os.chmod(path, 0o444)
    else:
        os.chown(path, owner, -1)
        os.chmod(path, 0o644)
        os.chmod(folder, 0o555)  # owned by root when the reader is nobody
    done = read_as_user(path, uid, place)
    assert done.returncode == 0, done.stderr
    imported, listing = done.stdout.splitlines()
    assert imported == os.path.join(place, "python", "morvane1")  # the copy, not the build tree's
    assert listing.split() == ["3", "[0,", "3,", "6]", expected]
