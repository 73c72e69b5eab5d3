"""Every file the package writes goes through the programs' safe replace, as
the command line's outputs do: a link is written through (the link stays),
a pipe or a device node is refused and left as it is, a file its user may
not write stays as it was (checked as the user nobody when run as root).
Also: a history kept in another database's -wal, -shm or -journal is
refused, text taken from a file is shown escaped in messages, and a History
whose first snapshot found no room says it is closed."""
import os
import shutil
import sqlite3
import stat
import subprocess
import sys
import tempfile

import pytest

import morvane1
from sample_states import CLI, cli, lattice

ROOT = os.geteuid() == 0
SETPRIV = shutil.which("setpriv")

# Each writer as code run against a history `h` and a target `p`, so that
# the same call can also run in a process of another user.
WRITERS = {
    "State.save": "morvane1.square().save(p)",
    "History.to_extxyz": "h.to_extxyz(p)",
    "HistoryView.to_extxyz": "h[1:].to_extxyz(p, slots=[1, 2])",
    "History.to_html": "h.to_html(p)",
}


def run_writer(code, history, target):
    h = morvane1.History(history)
    try:
        exec(code, {"morvane1": morvane1, "h": h, "p": target})
    finally:
        h.close()


@pytest.fixture(scope="module")
def history(tmp_path_factory):
    folder = tmp_path_factory.mktemp("h")
    lattice().save(folder / "in.mrv1")
    done = cli("run", folder / "in.mrv1", folder / "out.mrv1", "--steps", 2, "--history", folder / "h.mrvh")
    assert done.returncode == 0, done.stderr
    return folder / "h.mrvh"


@pytest.mark.parametrize("writer", WRITERS)
def test_a_link_is_written_through(history, tmp_path, writer):
    real = tmp_path / "real.out"
    real.write_bytes(b"old")
    link = tmp_path / "link.out"
    link.symlink_to("real.out")
    run_writer(WRITERS[writer], history, link)
    assert link.is_symlink() and os.readlink(link) == "real.out"
    assert real.read_bytes() not in (b"old", b"")
    plain = tmp_path / "plain.out"
    run_writer(WRITERS[writer], history, plain)
    assert real.read_bytes() == plain.read_bytes()
    assert sorted(os.listdir(tmp_path)) == ["link.out", "plain.out", "real.out"]


def pipe_and_device(folder):
    """A pipe, and as root a device node like /dev/null (char 1, 3), made in
    the test's own folder."""
    made = {"fifo": folder / "fifo.out"}
    os.mkfifo(made["fifo"])
    if ROOT:
        made["device"] = folder / "null.out"
        os.mknod(made["device"], 0o666 | stat.S_IFCHR, os.makedev(1, 3))
    return made


@pytest.mark.parametrize("writer", WRITERS)
def test_pipes_and_devices_are_refused_and_left(history, tmp_path, writer):
    made = pipe_and_device(tmp_path)
    for kind, path in made.items():
        with pytest.raises(morvane1.FileError) as caught:
            run_writer(WRITERS[writer], history, path)
        assert caught.value.strerror == "Not a regular file", kind
        assert os.fspath(caught.value.filename) == str(path)
        mode = os.lstat(path).st_mode
        assert stat.S_ISFIFO(mode) if kind == "fifo" else stat.S_ISCHR(mode) and os.lstat(path).st_rdev == os.makedev(1, 3)
    assert sorted(os.listdir(tmp_path)) == sorted(p.name for p in made.values())


# Run as another user: the writer against a read-only file in a folder that
# user may write (so that a rename would replace it).
AS_USER = """
import sys, morvane1
h = morvane1.History(sys.argv[1])
try:
    exec(sys.argv[3], {"morvane1": morvane1, "h": h, "p": sys.argv[2]})
    print("written")
except OSError as e:
    print("PermissionError" if isinstance(e, PermissionError) else type(e).__name__, e.strerror)
"""


@pytest.mark.parametrize("writer", WRITERS)
def test_a_read_only_file_is_not_replaced(history, writer):
    if ROOT and not SETPRIV:
        pytest.skip("needs setpriv to write as another user")
    folder = tempfile.mkdtemp(prefix="morvane1-ro-")
    try:
        os.chmod(folder, 0o1777)
        shared = os.path.join(folder, "h.mrvh")
        shutil.copy(history, shared)
        os.chmod(shared, 0o644)
        target = os.path.join(folder, "old.out")
        with open(target, "wb") as f:
            f.write(b"old")
        os.chmod(target, 0o444)
        command = [sys.executable, "-B", "-c", AS_USER, shared, target, WRITERS[writer]]
        if ROOT:
            command = [SETPRIV, "--reuid", "nobody", "--regid", "nogroup", "--clear-groups", *command]
        done = subprocess.run(command, capture_output=True, text=True, timeout=120,
                              env={**os.environ, "PYTHONDONTWRITEBYTECODE": "1"})
        assert done.returncode == 0, done.stderr
        assert done.stdout.strip() == "PermissionError File access denied"
        info = os.lstat(target)
        assert stat.S_IMODE(info.st_mode) == 0o444 and info.st_uid == os.geteuid()
        with open(target, "rb") as f:
            assert f.read() == b"old"
        assert sorted(os.listdir(folder)) == ["h.mrvh", "old.out"]
    finally:
        shutil.rmtree(folder)


@pytest.mark.parametrize("suffix", ["-wal", "-shm", "-journal"])
@pytest.mark.parametrize("mode", ["r", "w"])
def test_a_history_in_another_databases_companion_is_refused(history, tmp_path, suffix, mode):
    real = tmp_path / "real.mrvh"
    shutil.copy(history, real)
    companion = tmp_path / ("real.mrvh" + suffix)
    if mode == "r":
        shutil.copy(history, companion)  # a history's bytes, but SQLite's companion by name
    link = tmp_path / "evil.mrvh"
    link.symlink_to(companion.name)
    with pytest.raises(morvane1.HistoryError) as caught:
        morvane1.History(link, mode)
    assert f"a name ending in {suffix} is SQLite's companion file of real.mrvh" in str(caught.value)
    assert companion.exists() == (mode == "r")
    with morvane1.History(real) as h:
        assert len(h) == 3


def test_text_from_the_file_is_escaped_in_messages(history, tmp_path):
    evil = tmp_path / "evil.mrvh"
    shutil.copy(history, evil)
    with sqlite3.connect(evil) as db:
        db.execute("UPDATE meta SET value = ? WHERE key = 'format'", ("morvane1-history 2\x1b[2J\x1b[31mEVIL",))
    db.close()
    for mode in ("r", "w"):
        with pytest.raises(morvane1.HistoryError) as caught:
            morvane1.History(evil, mode)
        text = str(caught.value)
        assert "\x1b" not in text and '"morvane1-history 2\\x1b[2J\\x1b[31mEVIL"' in text
    done = cli("history", "list", evil)
    assert done.returncode == 1 and "\x1b" not in done.stderr
    assert '"morvane1-history 2\\x1b[2J\\x1b[31mEVIL"' in done.stderr


def test_a_history_whose_first_snapshot_found_no_room_says_it_is_closed(tmp_path):
    if not ROOT:
        pytest.skip("needs root to mount a small tmpfs")
    disk = tmp_path / "tiny"
    disk.mkdir()
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=128k", "tmpfs", str(disk)]).returncode != 0:
        pytest.skip("cannot mount a tmpfs here")
    try:
        # Leave the new history its file and log index, but not the log for
        # its first snapshot.
        h = morvane1.History(disk / "h.mrvh", "w")
        free = os.statvfs(disk)
        with open(disk / "filler", "wb") as f:
            f.write(b"f" * max(0, free.f_bavail * free.f_frsize - 8192))
        s = lattice()
        with pytest.raises((morvane1.HistoryError, OSError)) as full:
            s.step(3, history=h)
        assert "Disk full" in str(full.value)
        for call in (lambda: h.steps(), lambda: len(h), lambda: h.append(s)):
            try:
                result = call()
            except (ValueError, morvane1.HistoryError) as e:
                assert "closed" in str(e)
            else:
                assert result in ([], 0, None)
        h.close()
        assert sorted(os.listdir(disk)) == ["filler"]
    finally:
        subprocess.run(["umount", str(disk)])


READER = """
import os, sys, morvane1
h = morvane1.History(sys.argv[1])
print(h.steps(), sorted(os.listdir(os.path.dirname(sys.argv[1]))), flush=True)
sys.stdin.readline()
print(h.steps(), [s.step for s in h.values()], flush=True)
h.close()
"""


def test_another_users_reader_leaves_no_log_and_sees_the_owners_later_snapshots():
    if not ROOT or not SETPRIV:
        pytest.skip("needs root and setpriv to act as two users")
    folder = tempfile.mkdtemp(prefix="morvane1-shared-")
    try:
        os.chmod(folder, 0o1777)
        tool = os.path.join(folder, "cli")
        shutil.copy(CLI, tool)
        os.chmod(tool, 0o755)
        shared = os.path.join(folder, "h.mrvh")
        lattice().save(os.path.join(folder, "in.mrv1"))
        os.chmod(os.path.join(folder, "in.mrv1"), 0o644)
        owner = [SETPRIV, "--reuid", "daemon", "--regid", "daemon", "--clear-groups", tool]
        done = subprocess.run(owner + ["run", os.path.join(folder, "in.mrv1"), os.path.join(folder, "out.mrv1"),
                                       "--steps", "4", "--history", shared], capture_output=True, text=True)
        assert done.returncode == 0, done.stderr
        base = ["cli", "h.mrvh", "in.mrv1", "out.mrv1"]
        reader = subprocess.Popen([SETPRIV, "--reuid", "nobody", "--regid", "nogroup", "--clear-groups",
                                   sys.executable, "-B", "-c", READER, shared],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        try:
            assert reader.stdout.readline().strip() == f"[0, 1, 2, 3, 4] {base}"
            assert sorted(os.listdir(folder)) == base  # no -wal or -shm of the reader's
            more = subprocess.run(owner + ["history", "continue", shared, "--steps", "3"], capture_output=True,
                                  text=True)
            assert more.returncode == 0, more.stderr
            reader.stdin.write("\n")
            reader.stdin.flush()
            steps = "[0, 1, 2, 3, 4, 5, 6, 7]"
            assert reader.stdout.readline().strip() == f"{steps} {steps}"
        finally:
            reader.stdin.close()
            assert reader.wait(60) == 0
        assert sorted(os.listdir(folder)) == base
        assert os.stat(shared).st_uid == 1
    finally:
        shutil.rmtree(folder)
