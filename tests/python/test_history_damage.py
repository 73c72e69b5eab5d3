"""A damaged history is refused in Python as on the command line: the same
reader and checks (record checksums, steps in strictly rising order). The
files are made by the command line and damaged byte by byte: the step
numbers of the table's leaf cells changed so that SQLite lists steps twice
or out of order, and a sweep of byte flips over a small file.""" 
import struct

import pytest

import morvane1
from sample_states import cli, lattice


@pytest.fixture(scope="module")
def recorded(tmp_path_factory):
    """A history of steps 0 to 4 recorded by the command line (format 2, one
    snapshot per leaf page), its bytes, and what a sound read gives."""
    folder = tmp_path_factory.mktemp("damage")
    lattice().save(folder / "in.mrv1")
    done = cli("run", folder / "in.mrv1", folder / "out.mrv1", "--steps", 4, "--history", folder / "run.mrvh")
    assert done.returncode == 0, done.stderr
    data = (folder / "run.mrvh").read_bytes()
    return data, read_everything(folder / "run.mrvh")


def read_everything(path):
    """Everything a user reads of a history: the steps, every snapshot by
    iteration and by index, the ends, the CLI-equal exports."""
    with morvane1.History(path) as h:
        steps = h.steps()
        values = [(s.step, s.switches, s.state.to_bytes()) for s in h.values()]
        indexed = [h[k].state.to_bytes() for k in steps]
        return steps, values, indexed, h.first().step, h.last().step, len(h), list(reversed(h))


def varint(data, at):
    """(value, length) of the SQLite varint at `at`."""
    value = 0
    for i in range(9):
        b = data[at + i]
        if i == 8:
            return (value << 8) | b, 9
        value = (value << 7) | (b & 0x7F)
        if b < 0x80:
            return value, i + 1


def leaf_rowids(data):
    """{step: offset of its one-byte rowid} for the table's leaf cells."""
    page_size = struct.unpack(">H", data[16:18])[0]
    page_size = 65536 if page_size == 1 else page_size
    found = {}
    for start in range(0, len(data), page_size):
        head = start + (100 if start == 0 else 0)
        if data[head] != 0x0D:  # a leaf page of a table
            continue
        cells = struct.unpack(">H", data[head + 3:head + 5])[0]
        for c in range(cells):
            cell = start + struct.unpack(">H", data[head + 8 + 2 * c:head + 10 + 2 * c])[0]
            size, n = varint(data, cell)
            rowid, m = varint(data, cell + n)
            if size > 3000 and m == 1:  # a snapshot's row
                found[rowid] = cell + n
    return found


@pytest.mark.parametrize("renumber,listed", [({1: 0}, [0, 0, 2, 3, 4]), ({4: 1}, [0, 1, 2, 3, 1]),
                                             ({3: 0}, [0, 1, 2, 0, 4])])
def test_steps_listed_twice_or_out_of_order_are_refused(recorded, tmp_path, renumber, listed):
    data, _ = recorded
    rowids = leaf_rowids(data)
    assert sorted(rowids) == [0, 1, 2, 3, 4]
    damaged = bytearray(data)
    for old, new in renumber.items():
        damaged[rowids[old]] = new
    path = tmp_path / "damaged.mrvh"
    path.write_bytes(damaged)
    # what SQLite itself lists (Python's sqlite3, no checks)
    import sqlite3
    con = sqlite3.connect(f"file:{path}?immutable=1", uri=True)
    assert [r[0] for r in con.execute("SELECT step FROM snapshot ORDER BY step")] == listed
    con.close()
    h = morvane1.History(path)
    for read in (h.steps, lambda: list(h), lambda: list(h.values()), lambda: h[0:3].steps(),
                 lambda: h.to_pandas(), lambda: h.to_xarray()):
        with pytest.raises(morvane1.HistoryError, match="damaged"):
            read()
    done = cli("history", "list", path)
    assert done.returncode == 1 and "damaged" in done.stderr


def flipped_positions(data):
    """The bytes a sweep flips: the head and the tail of every page (b-tree
    page headers and cell pointers, interior keys and the last cells, where
    one flipped byte hides or renumbers rows) and every 53rd byte besides."""
    page_size = struct.unpack(">H", data[16:18])[0]
    picked = set(range(0, len(data), 53))
    for start in range(0, len(data), page_size):
        picked.update(range(start, start + 12))
        picked.update(range(start + page_size - 16, start + page_size))
    picked.update(range(100, 112))  # the first page's b-tree header
    return sorted(p for p in picked if p < len(data))


def test_no_byte_flip_is_read_as_good(recorded, tmp_path, monkeypatch):
    """Bytes of the file flipped one at a time: Python either refuses the
    file with HistoryError or reads exactly what the sound file gives
    (steps, every snapshot by iteration and by index, the ends, len)."""
    # A file that is not (yet) a history is waited for, in case another
    # program is making it; here the verdict counts, not the wait.
    monkeypatch.setattr(morvane1._history, "_CREATION_WAIT", 0)
    data, sound = recorded
    path = tmp_path / "m.mrvh"
    refused = same = 0
    for at in flipped_positions(data):
        m = bytearray(data)
        m[at] ^= 0xFF
        path.write_bytes(m)
        try:
            got = read_everything(path)
        except morvane1.HistoryError:
            refused += 1
            continue
        assert got == sound, f"byte {at} flipped is read as other data"
        same += 1
    assert refused > 0 and same > 0
