"""morvane1.History keeps the mapping protocol of collections.abc.Mapping,
checked against a dict of the same snapshots: iteration over steps, keys,
values, items, get, in, len, reversed, equality; its slices are lazy views
in step units; the list of steps it keeps follows the file."""
import collections.abc
import sqlite3

import numpy as np
import pytest

import morvane1
from sample_states import lattice, write_history


@pytest.fixture
def every_five(tmp_path):
    """Snapshots at steps 0, 5, ..., 100, each with a record of its own."""
    s = lattice()
    rows = []
    for step in range(0, 101, 5):
        s.A1 = step  # a record of its own per step
        rows.append((step, s.to_bytes(), "Rovozivu cool" if step % 10 else "Zazidovovi"))
    path = tmp_path / "five.mrvh"
    write_history(path, rows)
    return path, {step: (switches, record) for step, record, switches in rows}


def as_plain(snapshot):
    return snapshot.step, snapshot.switches, snapshot.state.to_bytes()


def test_the_mapping_protocol_against_a_dict(every_five):
    path, rows = every_five
    h = morvane1.History(path)
    d = {step: h[step] for step in rows}  # the same snapshots in a dict
    assert isinstance(h, collections.abc.Mapping) and not isinstance(h, collections.abc.MutableMapping)
    cases = [
        ("len", len),
        ("iteration", list),
        ("keys", lambda m: list(m.keys())),
        ("reversed keys", lambda m: list(reversed(m.keys()))),
        ("reversed", lambda m: list(reversed(m))),
        ("values", lambda m: [as_plain(v) for v in m.values()]),
        ("reversed values", lambda m: [as_plain(v) for v in reversed(m.values())]),
        ("items", lambda m: [(k, as_plain(v)) for k, v in m.items()]),
        ("reversed items", lambda m: [(k, as_plain(v)) for k, v in reversed(m.items())]),
        ("get present", lambda m: as_plain(m.get(35))),
        ("get missing", lambda m: m.get(36, "none")),
        ("get missing, no default", lambda m: m.get(36)),
        ("in", lambda m: [k in m for k in (0, 5, 7, 100, 105, -5)]),
        ("in, not a step", lambda m: ["5" in m, None in m, (5,) in m]),
        ("keys view", lambda m: (5 in m.keys(), sorted(m.keys() & {0, 3, 100}), len(m.keys()))),
        ("values view length", lambda m: len(m.values())),
        ("items view membership", lambda m: (35, m[35]) in m.items()),
        ("dict of it", lambda m: {k: as_plain(v) for k, v in dict(m).items()}),
    ]
    for name, op in cases:
        assert op(h) == op(d), name
    assert h == d and d == h and h != {}
    with pytest.raises(KeyError):
        h[36]
    with pytest.raises(TypeError):
        h["5"]
    for mutate in (lambda: h.__setitem__(5, None), lambda: h.__delitem__(5)):
        with pytest.raises((TypeError, AttributeError)):
            mutate()


def test_a_snapshot_is_a_named_tuple(every_five):
    path, rows = every_five
    snap = morvane1.History(path)[15]
    assert isinstance(snap, morvane1.Snapshot) and isinstance(snap, tuple)
    step, switches, state = snap
    assert (snap.step, snap.switches, snap.state) == (step, switches, state) == (15, snap[1], snap[2])
    assert switches == dict(rovozivu=True, cool=True, blockade=False, pe_out=False, pes1_out=False, pes2_out=False)
    assert state.to_bytes() == rows[15][1] and state.step_counter == 15
    assert type(snap).__module__ == "morvane1" and snap._fields == ("step", "switches", "state")


SLICES = [
    # (slice, steps it keeps of 0, 5, ..., 100)
    (slice(20, 40), [20, 25, 30, 35]),
    (slice(21, 40), [25, 30, 35]),
    (slice(None, 11), [0, 5, 10]),
    (slice(90, None), [90, 95, 100]),
    (slice(None, None, 10), list(range(0, 101, 10))),        # step numbers that are multiples of 10
    (slice(5, None, 10), list(range(5, 101, 10))),           # 5, 15, ...: counted from the start
    (slice(3, 50, 10), []),                                  # 3, 13, ...: none recorded
    (slice(0, 101, 25), [0, 25, 50, 75, 100]),
    (slice(200, 300), []),
]


@pytest.mark.parametrize("key,steps", SLICES)
def test_slices_are_views_in_step_units(every_five, key, steps):
    path, rows = every_five
    h = morvane1.History(path)
    view = h[key]
    assert isinstance(view, morvane1.HistoryView) and isinstance(view, collections.abc.Mapping)
    assert list(view) == view.steps() == steps and len(view) == len(steps)
    assert [as_plain(v) for v in view.values()] == [as_plain(h[s]) for s in steps]
    assert [k for k, _ in reversed(view.items())] == steps[::-1]
    outside = [s for s in rows if s not in steps]
    assert all(s in view for s in steps) and not any(s in view for s in outside)
    for s in outside[:3]:
        with pytest.raises(KeyError):
            view[s]
    if steps:
        assert view.first().step == steps[0] and view.last().step == steps[-1]
        assert view.at_or_before(steps[-1] + 1).step == steps[-1]
    else:
        with pytest.raises(KeyError):
            view.first()


def test_a_view_follows_the_file_and_slices_again(every_five):
    path, rows = every_five
    h = morvane1.History(path)
    view = h[100:200]
    assert list(view) == [100]
    con = sqlite3.connect(path)  # another program records on
    con.executemany("INSERT INTO snapshot VALUES(?, ?, 'Zazidovovi', 't')", [(k, rows[100][1]) for k in (105, 110)])
    con.commit()
    con.close()
    assert list(view) == [100, 105, 110] and len(h) == 23
    assert list(h[::10][20:]) == [20, 30, 40, 50, 60, 70, 80, 90, 100, 110]
    assert list(h[::10][::4]) == [0, 20, 40, 60, 80, 100]  # multiples of both
    assert list(h[::10][5::3]) == [20, 50, 80, 110]     # multiples of 10 that are 5 + 3j
    assert list(h[10:60][30:]) == [30, 35, 40, 45, 50, 55]


@pytest.mark.parametrize("key,error", [(slice(-10, None), ValueError), (slice(None, -1), ValueError),
                                       (slice(None, None, 0), ValueError), (slice(None, None, -1), ValueError),
                                       (slice(1.5, 3), TypeError), (slice("a", None), TypeError)])
def test_slices_that_are_not_step_ranges(every_five, key, error):
    with pytest.raises(error):
        morvane1.History(every_five[0])[key]


def test_the_kept_step_list_follows_the_file(tmp_path):
    path = tmp_path / "rec.mrvh"
    s = lattice()
    with morvane1.History(path, "w") as w:
        w.append(s)
        w.flush()
        assert len(w) == 1
        reader = morvane1.History(path)
        assert len(reader) == 1 and reader.last().step == 0
        s.step(2)
        w.append(s)
        assert len(w) == 2 and list(w) == [0, 2]  # its own write, not yet committed
        w.flush()
        assert len(reader) == 2 and list(reader) == [0, 2] and reader.last().step == 2
        s.step(1)
        s.step_counter = 1
        w.append(s, drop_later=True)  # drops step 2
        w.flush()
        assert list(w) == [0, 1] and list(reader) == [0, 1] and reader.at_or_before(5).step == 1


class CountingFile:
    """The History's file, counting the reads of the whole step list."""

    def __init__(self, f):
        self._f, self.listings = f, 0

    def steps(self):
        self.listings += 1
        return self._f.steps()

    def __getattr__(self, name):
        return getattr(self._f, name)


@pytest.mark.parametrize("key", [36, 105, 10**6, -5, 2**63, 10**30, -10**30])
def test_a_missing_step_is_looked_up_in_the_index_as_a_dict_would(every_five, key):
    h = morvane1.History(every_five[0])
    counting = CountingFile(h._file)
    h._file = counting
    d = dict.fromkeys(range(0, 101, 5), "x")
    assert (key in h, h.get(key), h.get(key, "none"), key in h.keys()) == (key in d, d.get(key), d.get(key, "none"),
                                                                          key in d.keys())
    with pytest.raises(KeyError):
        h[key]
    assert key not in h[10:50] and h[::10].get(key) is None
    assert counting.listings == 0, "a missing step read the whole step list"


@pytest.mark.parametrize("key", ["5", 5.0, None, (5,), True, np.float64(5)])
def test_a_key_that_is_no_step_number(every_five, key):
    h = morvane1.History(every_five[0])
    assert key not in h  # as a dict of int keys answers
    for lookup in (lambda: h[key], lambda: h.get(key)):
        with pytest.raises(TypeError, match="step number"):
            lookup()
    assert h[np.int64(5)].step == 5 == h.get(np.uint8(5)).step


def test_a_negative_key_points_to_last(every_five):
    h = morvane1.History(every_five[0])
    with pytest.raises(KeyError, match=r"step numbers.*h\.last\(\)"):
        h[-1]
    with pytest.raises(KeyError) as missing:
        h[7]
    assert missing.value.args == (7,)
