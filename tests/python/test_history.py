"""morvane1.History reads a run history file: length, iteration and indexing by
step, each snapshot as (step, switches, State); restart from a snapshot is
exact; bad files and records raise morvane1.HistoryError. The files are
written here with Python's sqlite3 after the history file's documented layout."""
import errno
import pickle
import sqlite3
import threading

import numpy as np
import pytest

import morvane1
from sample_states import cli, lattice, runaway, write_history

NO_SWITCHES = dict(rovozivu=False, cool=False, blockade=False, pe_out=False, pes1_out=False, pes2_out=False)


@pytest.fixture
def recorded(tmp_path):
    """A lattice run: step 0, three cool steps, three Rovozivu steps with the blockade."""
    s = lattice()
    snapshots = [(0, s.to_bytes(), "Zazidovovi")]
    s.step(3, cool=True)
    snapshots.append((3, s.to_bytes(), "Zazidovovi cool"))
    s.step(3, rovozivu=True, blockade=True)
    snapshots.append((6, s.to_bytes(), "Rovozivu blockade"))
    path = tmp_path / "run.mrvh"
    write_history(path, snapshots)
    return path, snapshots


def test_length_iteration_and_indexing(recorded):
    path, snapshots = recorded
    with morvane1.History(path) as h:
        assert len(h) == 3 and h.steps() == [0, 3, 6]
        assert 3 in h and 4 not in h
        assert h.created_at == "2026-12-17T04:00:00.000Z"
        assert list(h) == [0, 3, 6]  # a mapping iterates its keys
        seen = list(h.values())
        assert [step for step, _, _ in seen] == [0, 3, 6]
        for (step, switches, state), (want_step, record, _) in zip(seen, snapshots):
            assert step == want_step and state.step_counter == step and state.to_bytes() == record
        assert seen[1][1] == dict(NO_SWITCHES, cool=True)
        assert seen[2][1] == dict(NO_SWITCHES, rovozivu=True, blockade=True)
        step, switches, state = h[6]
        assert (step, state.to_bytes()) == (6, snapshots[2][1])
        with pytest.raises(KeyError):
            h[4]
    with pytest.raises(ValueError):
        len(h)


def test_restart_from_a_snapshot_is_exact(recorded):
    path, _ = recorded
    h = morvane1.History(str(path))
    _, _, state = h[3]
    _, switches, later = h[6]
    state.step(3, **switches)
    assert state.step_counter == 6
    assert state.to_bytes() == later.to_bytes()


def test_a_history_recorded_by_the_tool(tmp_path):
    src, out, hist = tmp_path / "in.mrv1", tmp_path / "out.mrv1", tmp_path / "run.mrvh"
    lattice().save(src)
    done = cli("run", src, out, "--steps", 10, "--rovozivu", "--cool", "--history", hist, "--every", 4)
    assert done.returncode == 0, done.stderr
    h = morvane1.History(hist)
    assert h.steps() == [0, 4, 8, 10]
    expected = morvane1.load(src)
    for step, switches, state in h.values():
        assert switches == dict(NO_SWITCHES, rovozivu=True, cool=True)
        expected.step(step - expected.step_counter, **switches)
        assert state.to_bytes() == expected.to_bytes()
    assert h[10][2].to_bytes() == out.read_bytes()


def test_odd_records_keep_every_byte(tmp_path):
    record = np.random.default_rng(11).integers(0, 256, 3784, dtype=np.uint8).tobytes()
    path = tmp_path / "odd.mrvh"
    write_history(path, [(5, record, "Rovozivu pes2-out")])
    step, switches, state = morvane1.History(path)[5]
    assert state.to_bytes() == record
    assert switches == dict(NO_SWITCHES, rovozivu=True, pes2_out=True)


def test_bad_histories(tmp_path):
    short = tmp_path / "short.mrvh"
    write_history(short, [(0, lattice().to_bytes(), "Zazidovovi"), (1, bytes(3783), "Zazidovovi")])
    h = morvane1.History(short)
    assert h[0][0] == 0
    with pytest.raises(morvane1.HistoryError, match="short.mrvh"):
        h[1]
    with pytest.raises(morvane1.HistoryError):
        list(h.values())

    state_file = tmp_path / "state.mrv1"
    lattice().save(state_file)
    newer = tmp_path / "newer.mrvh"
    write_history(newer, [], fmt="morvane1-history 9")
    for path, text in [(tmp_path / "none.mrvh", "File not found"), (state_file, "not a Morvane1 history file"),
                       (newer, "format 'morvane1-history 9'"), (tmp_path, "Not a regular file")]:
        with pytest.raises(morvane1.HistoryError, match=text) as caught:
            morvane1.History(path)
        assert isinstance(caught.value, OSError)
        # "path: message", the two also apart.
        assert str(caught.value.filename) == str(path) and text in caught.value.strerror
        assert str(caught.value) == f"{path}: {caught.value.strerror}"


def rows(path):
    """(step, record, switches) of every snapshot, read with Python's sqlite3."""
    con = sqlite3.connect(path)
    try:
        return con.execute("SELECT step, record, switches FROM snapshot ORDER BY step").fetchall()
    finally:
        con.close()


def test_length_follows_the_file(recorded):
    path, snapshots = recorded
    h = morvane1.History(path)
    assert len(h) == 3
    con = sqlite3.connect(path)  # another program goes on recording
    con.execute("INSERT INTO snapshot VALUES(9, ?, 'Zazidovovi', '2026-12-17T04:00:02.000Z')", (snapshots[2][1],))
    con.commit()
    con.close()
    assert len(h) == 4 and h.steps() == [0, 3, 6, 9] and len(list(h.values())) == 4


def test_a_mapping_from_step_to_snapshot(tmp_path):
    s = lattice()
    path = tmp_path / "long.mrvh"
    write_history(path, [(step, s.to_bytes(), "Zazidovovi") for step in range(0, 301, 10)])
    h = morvane1.History(path)
    assert next(reversed(h)) == 300
    assert [step for step, _, _ in reversed(h.values())] == list(reversed(h)) == list(range(300, -1, -10))
    assert [step for step, _, _ in h.values()] == list(h) == list(range(0, 301, 10))
    assert h[30][0] == 30 and h.first()[0] == 0 and h.last()[0] == 300
    for asked, found in [(155, 150), (150, 150), (0, 0), (10**12, 300)]:
        assert h.at_or_before(asked)[0] == found
    for missing in (5, -10, 301):
        with pytest.raises(KeyError):
            h[missing]
    with pytest.raises(KeyError):
        h.at_or_before(-1)
    for not_a_step in (True, 1.0, "10", None):
        with pytest.raises(TypeError):
            h[not_a_step]
        assert not_a_step not in h
    empty = tmp_path / "empty.mrvh"
    write_history(empty, [])
    for find in (morvane1.History(empty).first, morvane1.History(empty).last):
        with pytest.raises(KeyError):
            find()


def test_a_history_being_created_is_waited_for(tmp_path):
    path = tmp_path / "new.mrvh"
    path.write_bytes(b"")  # the other program has just created the file
    snapshot = (0, lattice().to_bytes(), "Zazidovovi")
    writer = threading.Timer(0.3, write_history, (path, [snapshot]))
    writer.start()
    try:
        h = morvane1.History(path)
    finally:
        writer.join()
    assert h.steps() == [0] and h[0][2].to_bytes() == snapshot[1]


RECORDED_RUNS = [
    # (state, steps, every, switches, flags)
    (lattice, 10, 4, dict(rovozivu=True, cool=True), ["--rovozivu", "--cool"]),
    (lattice, 7, 1, dict(blockade=True, pes1_out=True), ["--blockade", "--pes1-out"]),
    (runaway, 30, 5, {}, []),  # overflow at step 12: the last completed step is recorded
]



@pytest.mark.parametrize("make,steps,every,switches,flags", RECORDED_RUNS)
def test_a_run_recorded_from_python_is_the_tools_history(tmp_path, make, steps, every, switches, flags):
    src, out, tool_history = tmp_path / "in.mrv1", tmp_path / "out.mrv1", tmp_path / "tool.mrvh"
    start = make()
    start.save(src)
    done = cli("run", src, out, "--steps", steps, "--history", tool_history, "--every", every, *flags)
    assert done.returncode in (0, 3), done.stderr

    s = morvane1.load(src)
    path = tmp_path / "python.mrvh"
    with morvane1.History(path, mode="w") as h:
        try:
            s.step(steps, history=h, every=every, **switches)
        except morvane1.FloatFault:
            assert done.returncode == 3
        assert h.steps() == [step for step, _, _ in rows(tool_history)]
    assert rows(path) == rows(tool_history)
    assert s.to_bytes() == out.read_bytes()


def test_appended_snapshots_read_back(tmp_path):
    path = tmp_path / "mine.mrvh"
    s = lattice()
    with morvane1.History(path, "w") as h:
        h.append(s)
        s.step(2, cool=True)
        h.append(s, cool=True)
        assert h.steps() == [0, 2]
    h = morvane1.History(path)
    step, switches, state = h.last()
    assert (step, switches, state) == (2, dict(NO_SWITCHES, cool=True), s) and state.step_counter == 2
    with pytest.raises(ValueError, match="mode='w'"):
        h.append(s)
    with pytest.raises(ValueError, match="mode='w'"):
        s.step(1, history=h)
    assert s.step_counter == 2
    with pytest.raises(ValueError):
        morvane1.History(path, "a")


def test_recording_continues_its_own_run_and_refuses_another(tmp_path):
    src, out, tool_history = tmp_path / "in.mrv1", tmp_path / "out.mrv1", tmp_path / "tool.mrvh"
    lattice().save(src)
    assert cli("run", src, out, "--steps", 9, "--history", tool_history, "--every", 2).returncode == 0

    path = tmp_path / "python.mrvh"
    s = morvane1.load(src)
    with morvane1.History(path, "w") as h:
        s.step(4, history=h, every=2)
        s.step(5, history=h, every=2)  # the same run, continued
        other = lattice()
        other.B2 = "0.31"
        with pytest.raises(morvane1.HistoryError, match="python.mrvh"):
            other.step(3, history=h, every=2)
        assert other.step_counter == 0
        h.append(s)  # the History has its file back after a refused run
    assert rows(path) == rows(tool_history)


def test_append_refuses_another_runs_state_at_a_recorded_step(tmp_path):
    path = tmp_path / "one-run.mrvh"
    s = lattice()
    with morvane1.History(path, "w") as h:
        h.append(s)
        s.step(2)
        h.append(s)
        s.step(2)
        h.append(s)
        h.flush()
        before = rows(path)
        other = lattice()
        other.B2 = "0.31"
        other.step(2)  # another run at step 2, where this one has a snapshot
        with pytest.raises(morvane1.HistoryError, match="different state at step 2.*drop_later=True"):
            h.append(other)
        s2 = h[2].state
        with pytest.raises(morvane1.HistoryError, match="other switches"):
            h.append(s2, cool=True)  # the same state, other switches, later steps follow
        h.flush()
        assert rows(path) == before
        h.append(h[2].state)  # the same snapshot again is no other run
        h.append(h[4].state, cool=True)  # the last one: nothing later to contradict
        h.append(other, drop_later=True)
        h.flush()
    assert [(step, record) for step, record, _ in rows(path)] == [(0, before[0][1]), (2, other.to_bytes())]


def test_append_refuses_another_runs_state_between_snapshots(tmp_path):
    """The rule of a run's start: another run's state at a step between two
    snapshots would leave the later ones in a history of two runs."""
    s = lattice()
    with morvane1.History(tmp_path / "h.mrvh", "w") as h:
        for _ in range(3):
            h.append(s)
            s.step(10)
        other = lattice()
        other.B2 = "0.5"
        other.step(15)
        with pytest.raises(morvane1.HistoryError, match="from step 20 on.*drop_later=True"):
            h.append(other)
        assert h.steps() == [0, 10, 20]
        h.append(other, drop_later=True)
        assert h.steps() == [0, 10, 15]


def _other_dt(s):
    s.dt = "0.002"


def _other_b2(s):
    s.B2 = "0.5"


def _a_taon_less(s):
    present = s.present.astype(np.uint8)
    present[4] = 0
    s.present = present


@pytest.mark.parametrize("change, refused", [(None, False), (_other_dt, True), (_other_b2, True),
                                             (_a_taon_less, True)],
                         ids=["the same run", "another dt", "another B2", "a taon less"])
def test_append_after_the_last_snapshot_keeps_one_run(tmp_path, change, refused):
    """After the last snapshot only a state its run can have reached is
    recorded; another run's is refused unless drop_later=True."""
    s = lattice()
    with morvane1.History(tmp_path / "h.mrvh", "w") as h:
        h.append(s)
        s.step(10)
        h.append(s)
        s.step(5)
        if change:
            change(s)
        if refused:
            with pytest.raises(morvane1.HistoryError,
                               match=r"up to step 10 that this state at step 15 does not continue.*drop_later=True"):
                h.append(s)
            assert h.steps() == [0, 10]
            h.append(s, drop_later=True)
        else:
            h.append(s)
        assert h.steps() == [0, 10, 15]
        assert h[15].state == s


def test_a_recording_history_keeps_its_lock_between_runs(tmp_path):
    # Another recorder trying to take the history all the while never gets
    # in, neither during a step(history=h) call nor between two; every call
    # records, and the history holds this run alone.
    path = tmp_path / "held.mrvh"
    s = lattice()
    got_in, tries, stop = [], [0], threading.Event()

    def intruder():
        while not stop.is_set():
            tries[0] += 1
            try:
                morvane1.History(path, "w").close()
                got_in.append(tries[0])
            except morvane1.HistoryError:
                pass

    with morvane1.History(path, "w") as h:
        t = threading.Thread(target=intruder)
        t.start()
        try:
            for _ in range(150):
                s.step(1, history=h)
        finally:
            stop.set()
            t.join()
        assert h.steps() == list(range(151))
    assert tries[0] > 0
    assert got_in == []


def test_history_errors_are_the_oserror_of_their_errno(tmp_path):
    # The errno the system gave is kept to Python: a history in a missing
    # folder is a FileNotFoundError as well as a morvane1.HistoryError, and
    # stays one through pickle; a refusal without errno is HistoryError alone.
    with pytest.raises(FileNotFoundError) as missing:
        morvane1.History(tmp_path / "no" / "h.mrvh", "w")
    assert isinstance(missing.value, morvane1.HistoryError)
    assert missing.value.errno == errno.ENOENT
    assert str(missing.value).startswith(str(tmp_path / "no" / "h.mrvh") + ": ")
    again = pickle.loads(pickle.dumps(missing.value))
    assert isinstance(again, FileNotFoundError) and again.errno == errno.ENOENT
    with pytest.raises(morvane1.HistoryError) as folder:
        morvane1.History(tmp_path, "w")
    assert folder.value.errno is None
    assert not isinstance(folder.value, (FileNotFoundError, PermissionError, IsADirectoryError))
