"""A History shared by threads and processes: while a step() of one thread
records into it, the others' appends, reads and close() raise RuntimeError
(as a State being stepped does), nothing reported as appended is missing,
and the history is usable again after the run; a forked child cannot write
through (or close) its parent's History, and the parent's recording goes on
untouched."""
import os
import threading
import time

import pytest

import morvane1
from sample_states import lattice


def recording_in_a_thread(h, steps):
    """Starts s.step(steps, history=h) on another thread; returns (thread,
    errors) once the run records (h is busy for this thread)."""
    s = lattice()
    errors = []

    def run():
        try:
            s.step(steps, every=7, history=h, threads=1)
        except BaseException as e:  # noqa: BLE001 - reported to the test
            errors.append(e)

    t = threading.Thread(target=run)
    t.start()
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline and t.is_alive():
        try:
            len(h)
        except RuntimeError:
            return t, errors
        time.sleep(0.001)
    t.join()
    pytest.fail(f"the run never held the history busy (errors: {errors})")


def test_another_threads_use_during_a_recorded_run_raises(tmp_path):
    path = tmp_path / "h.mrvh"
    other = morvane1.square("0.002")
    other.step(3)
    with morvane1.History(path, mode="w") as h:
        t, errors = recording_in_a_thread(h, 2000)
        refused, late = 0, []
        while t.is_alive():
            for use in (lambda: h.append(other), h.steps, h.last, h.flush):
                try:
                    use()
                except RuntimeError as e:
                    assert "another thread" in str(e), e
                    refused += 1
                except morvane1.HistoryError as e:
                    late.append(e)  # the run ended just before: the rule refuses another run
            time.sleep(0.001)
        t.join()
        assert errors == []
        assert refused > 0
        assert all("overwrite" in str(e) for e in late), late
        # The run's own snapshots, every 7th step and the last, and nothing
        # of the other thread's (its appends were refused, or came after the
        # run at a step past it).
        steps = h.steps()
        assert steps[0] == 0 and steps[-1] == 2000
        assert all(s % 7 == 0 for s in steps[:-1])
        # Usable again: an append after the run is in the file after close.
        later = h.last().state
        later.step(1)
        h.append(later)
        kept = h.steps()
    assert morvane1.History(path).steps() == kept
    assert kept[-2:] == [2000, 2001]


def test_closing_during_a_run_raises_and_leaves_it_open(tmp_path):
    h = morvane1.History(tmp_path / "h.mrvh", mode="w")
    t, errors = recording_in_a_thread(h, 1500)
    with pytest.raises(RuntimeError):
        h.close()
    t.join()
    assert errors == []
    assert len(h) > 0
    h.close()
    with pytest.raises(ValueError, match="closed"):
        len(h)


def test_the_recording_thread_reads_it_in_its_callback(tmp_path):
    seen = []
    with morvane1.History(tmp_path / "h.mrvh", mode="w") as h:
        s = lattice()
        s.step(20, every=5, history=h, callback=lambda done: seen.append(len(h)))
    assert seen == [2, 3, 4, 5]


@pytest.mark.skipif(not hasattr(os, "fork"), reason="no fork")
def test_a_forked_child_cannot_write_through_its_parents_history(tmp_path):
    path = tmp_path / "h.mrvh"
    h = morvane1.History(path, mode="w")
    s = lattice()
    h.append(s)
    reader, writer = os.pipe()
    child = os.fork()
    if child == 0:  # the child: tries for a while, reports what it got, never returns to pytest
        try:
            os.close(reader)
            got = set()
            other = morvane1.square("0.002")
            end = time.monotonic() + 0.5
            while time.monotonic() < end:
                for use in (lambda: h.append(other, drop_later=True), h.flush, h.close, h.steps):
                    try:
                        use()
                        got.add("done")
                    except RuntimeError as e:
                        got.add("refused" if "another process" in str(e) else repr(e))
                    except BaseException as e:  # noqa: BLE001
                        got.add(repr(e))
            os.write(writer, ",".join(sorted(got)).encode())
            del h
        finally:
            os._exit(0)
    os.close(writer)
    # The parent records a run meanwhile.
    s.step(1000, every=10, history=h, threads=1)
    with os.fdopen(reader) as r:
        report = r.read()
    os.waitpid(child, 0)
    assert report == "refused"
    steps = h.steps()
    h.close()
    assert steps == list(range(0, 1001, 10))
    with morvane1.History(path) as again:
        assert again.steps() == steps
        assert again.last().state.to_bytes() == s.to_bytes()
