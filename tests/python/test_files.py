"""Loading and saving state files: the programs' error texts as OSError
subclasses, the safe replacing write, paths of every kind."""
import os
import pathlib

import pytest

import morvane1
from sample_states import lattice


def test_save_and_load(tmp_path):
    s = lattice()
    s.step(2)
    path = tmp_path / "run.mrv1"
    path.write_bytes(b"x" * 5000)  # an older, longer file is replaced whole
    s.save(path)
    assert path.read_bytes() == s.to_bytes()
    assert sorted(os.listdir(tmp_path)) == ["run.mrv1"]
    back = morvane1.load(str(path))
    assert back.to_bytes() == s.to_bytes() and back.step_counter == 0
    assert morvane1.load(os.fsencode(path)).to_bytes() == s.to_bytes()


def test_load_ignores_bytes_beyond_the_record(tmp_path):
    record = lattice().to_bytes()
    path = tmp_path / "long.mrv1"
    path.write_bytes(record + b"tail")
    assert morvane1.load(path).to_bytes() == record


def test_load_errors(tmp_path):
    short = tmp_path / "short.mrv1"
    short.write_bytes(bytes(3783))
    fifo = tmp_path / "fifo.mrv1"
    os.mkfifo(fifo)  # refused at once, never waited on
    cases = [
        (tmp_path / "none.mrv1", FileNotFoundError, "File not found"),
        (tmp_path / "nofolder" / "x.mrv1", FileNotFoundError, "Path not found"),
        (short, morvane1.FileError, "Read beyond end of file"),
        (tmp_path, morvane1.FileError, "Not a regular file"),
        (fifo, morvane1.FileError, "Not a regular file"),
    ]
    for path, kind, text in cases:
        with pytest.raises(kind) as caught:
            morvane1.load(path)
        assert isinstance(caught.value, OSError)
        assert isinstance(caught.value, morvane1.FileError)
        assert caught.value.strerror == text
        assert caught.value.filename == str(path)
        assert str(caught.value) == f"{path}: {text}"


def test_save_errors_leave_the_old_file(tmp_path):
    s = lattice()
    with pytest.raises(FileNotFoundError) as caught:
        s.save(tmp_path / "nofolder" / "x.mrv1")
    assert caught.value.strerror == "Path not found"
    assert not (tmp_path / "nofolder").exists()

    with pytest.raises(morvane1.FileError) as caught:
        s.save(tmp_path)  # a folder is never replaced
    assert caught.value.strerror == "Not a regular file"

    if os.geteuid() != 0:
        locked = tmp_path / "locked"
        locked.mkdir()
        old = locked / "old.mrv1"
        old.write_bytes(b"old")
        locked.chmod(0o500)
        old.chmod(0o400)
        try:
            with pytest.raises(PermissionError) as caught:
                s.save(old)
            assert caught.value.strerror == "File access denied"
            assert old.read_bytes() == b"old" and os.listdir(locked) == ["old.mrv1"]
        finally:
            locked.chmod(0o700)


def test_path_arguments_must_be_paths():
    with pytest.raises(TypeError):
        morvane1.load(3)
    with pytest.raises(TypeError):
        lattice().save(None)
