"""morvane1.History: a run history file (".mrvh", SQLite) as a mapping from
step to snapshot, read as the file is now (a run recording into it by
another program shows its new snapshots), and written with mode="w" in the
format the programs record."""
import bisect
import operator
import os
import stat
import time

from ._errors import HistoryError
from . import _morvane1

# How long an opening waits for a history that another program is creating
# (the file exists but its tables are not written yet).
_CREATION_WAIT = 2.0
_SQLITE_HEADER = b"SQLite format 3\x00"


def _being_created(path):
    """True when path is an empty file or an SQLite file: one another
    program may be turning into a history right now."""
    try:
        with open(path, "rb") as f:
            head = f.read(len(_SQLITE_HEADER))
    except OSError:
        return False
    return head == b"" or head == _SQLITE_HEADER


def _step_key(step):
    """A step number as an int; bool, float, slices and the rest are refused."""
    if not isinstance(step, bool):
        try:
            return operator.index(step)
        except TypeError:
            pass
    raise TypeError(f"a history is indexed by step number (an int), not {type(step).__name__}")


class History:
    """A run history file (".mrvh", SQLite) recorded by the programs or by
    State.step(..., history=h).

    History(path) opens an existing history for reading; History(path,
    mode="w") opens one for recording, or creates it when missing or empty
    (an existing history is kept: a step recorded again replaces its
    snapshot, as with "morvane1-cli run ... --history").

    A history is a mapping from step number to snapshot. Each snapshot is
    (step, switches, State): switches is a dict of State.step()'s keyword
    arguments (rovozivu, cool, blockade, pe_out, pes1_out, pes2_out) in force
    for that step, so state.step(n, **switches) continues the run with the
    same bits; the State is the state after that step, with step_counter =
    step.

    h[step] is the snapshot of that step (KeyError when none); `step in h`;
    len(h) and h.steps() count and list the steps in the file now;
    iteration gives every snapshot in step order, reversed(h) in reverse
    order; h.first(), h.last() and h.at_or_before(step) find one. Errors
    raise morvane1.HistoryError. Usable as a context manager; close()
    releases the file.
    """

    def __init__(self, path, mode="r"):
        if mode not in ("r", "w"):
            raise ValueError(f"mode is 'r' (read) or 'w' (record), not {mode!r}")
        shown = os.fspath(path)
        self._shown = shown
        self._mode = mode
        self._file = None
        try:
            info = os.stat(shown)
        except OSError:
            info = None
        if info is not None and not stat.S_ISREG(info.st_mode):
            raise HistoryError(f"{os.fsdecode(shown)}: Not a regular file", shown)
        deadline = time.monotonic() + _CREATION_WAIT
        while True:
            try:
                self._file = _morvane1._HistoryFile(shown, mode == "w")
                return
            except HistoryError:
                if mode == "w" or time.monotonic() >= deadline or not _being_created(shown):
                    raise
            time.sleep(0.05)

    def _open(self):
        if self._file is None:
            raise ValueError("the history is closed")
        return self._file

    @property
    def path(self):
        """The path given."""
        return self._shown

    @property
    def mode(self):
        """'r' for reading, 'w' for recording."""
        return self._mode

    @property
    def created_at(self):
        """When the history was created (ISO 8601 UTC text)."""
        return self._open().created_at()

    def steps(self):
        """The recorded step numbers, ascending, as the file holds them now."""
        return self._open().steps()

    def __len__(self):
        return len(self._open().steps())

    def __contains__(self, step):
        try:
            step = _step_key(step)
        except TypeError:
            return False
        return self._open().has(step)

    def __getitem__(self, step):
        step = _step_key(step)
        f = self._open()
        if not f.has(step):
            raise KeyError(step)
        return f.read(step)

    def __iter__(self):
        f = self._open()
        for step in f.steps():
            yield f.read(step)

    def __reversed__(self):
        f = self._open()
        for step in reversed(f.steps()):
            yield f.read(step)

    def first(self):
        """The snapshot of the smallest step; KeyError when the history is empty."""
        steps = self.steps()
        if not steps:
            raise KeyError("the history is empty")
        return self._file.read(steps[0])

    def last(self):
        """The snapshot of the largest step; KeyError when the history is empty."""
        steps = self.steps()
        if not steps:
            raise KeyError("the history is empty")
        return self._file.read(steps[-1])

    def at_or_before(self, step):
        """The snapshot of the largest recorded step not above `step`;
        KeyError when there is none."""
        step = _step_key(step)
        steps = self.steps()
        k = bisect.bisect_right(steps, step)
        if k == 0:
            raise KeyError(f"no snapshot at or before step {step}")
        return self._file.read(steps[k - 1])

    def append(self, state, **switches):
        """Records `state` as the snapshot of its step_counter, with the
        switches (State.step()'s keyword arguments) in force. mode="w" only."""
        self._writable().append(state, **switches)

    def flush(self):
        """Commits every recorded snapshot now (they are committed at the
        latest half a second after recording, and at close)."""
        if self._mode == "w":
            self._open().flush()

    def _writable(self):
        f = self._open()
        if self._mode != "w":
            raise ValueError("the history is open for reading; open it with mode='w' to record")
        return f

    def close(self):
        """Commits what is pending and closes the file; the history cannot be used afterwards."""
        f, self._file = self._file, None
        if f is not None:
            f.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __repr__(self):
        if self._file is None:
            return f"<morvane1.History {self._shown!r}, closed>"
        return f"<morvane1.History {self._shown!r} ({self._mode}): {len(self)} snapshots>"
