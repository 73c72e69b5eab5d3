"""morvane1.History: a run history file (".mrvh", SQLite) as a read-only
mapping from step number to Snapshot, read as the file is now (a run
recording into it by another program shows its new snapshots), and written
with mode="w" in the format the programs record.

Reading goes through the history library, the command line's reader, with
its checks: a record's checksum and length on every read, the steps in
strictly rising order on every listing; a damaged file raises HistoryError.
Lookups of one step (h[k], k in h, first, last, at_or_before) answer from
the table's index; the list of steps (len, iteration, slices) is read once
and kept until the file changes (SQLite's data version, or a write through
this History)."""
import bisect
import collections.abc
import operator
import os
import stat
import time
from typing import NamedTuple

from ._errors import HistoryError
from . import _morvane1

# How long an opening waits for a history that another program is creating
# (the file exists but its tables are not written yet).
_CREATION_WAIT = 2.0
_SQLITE_HEADER = b"SQLite format 3\x00"
_NOT_YET = "not a Morvane1 history file"  # the refusal of a file without the tables
# Snapshots read per query while iterating.
_CHUNK = 64
_STEP_MIN, _STEP_MAX = -2**63, 2**63 - 1


class Snapshot(NamedTuple):
    """One snapshot of a history: the step, the switches in force for that
    step (a dict of State.step()'s keyword arguments, so that
    state.step(n, **switches) continues the run with the same bits) and the
    State after it (step_counter = step). A named tuple: step, switches,
    state = snapshot still works."""
    step: int
    switches: dict
    state: object

    def _repr_html_(self):
        from ._html import snapshot_html
        return snapshot_html(self)


Snapshot.__module__ = "morvane1"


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
    """A step number as an int; bool, float, text and the rest are refused."""
    if not isinstance(step, bool):
        try:
            return operator.index(step)
        except TypeError:
            pass
    raise TypeError(f"a history is indexed by step number (an int) or a slice of step numbers, "
                    f"not {type(step).__name__}")


def _bound(value, what):
    if value is None:
        return None
    value = _step_key(value)
    if value < 0:
        raise ValueError(f"a history slice is in step numbers, which are 0 or more; {what} is {value} "
                         f"(for the last snapshots, slice h.steps())")
    return value


class _SnapshotMapping(collections.abc.Mapping):
    """What History and its slices share: a mapping from step to Snapshot
    over the steps _selection() gives, with values() and items() read a
    chunk at a time, and the exports."""

    # _history: the History; subclasses define _selection() and _admits(step).

    def steps(self):
        """The step numbers, ascending, as the file holds them now."""
        return list(self._selection())

    def __len__(self):
        return len(self._selection())

    def __iter__(self):
        return iter(self._selection())

    def __reversed__(self):
        return reversed(self._selection())

    def __contains__(self, step):
        try:
            step = _step_key(step)
        except TypeError:
            return False
        return self._admits(step) and self._history._has(step)

    def __getitem__(self, key):
        if isinstance(key, slice):
            return self._slice(key)
        step = _step_key(key)
        if not self._admits(step) or not self._history._has(step):
            if step < 0:
                raise KeyError(f"{step}: a history's keys are step numbers (0 or more), not positions; "
                               "h.last() gives the last snapshot, h.steps()[-1] the last step")
            raise KeyError(step)
        return self._history._read(step)

    def _slice(self, key):
        start, stop, stride = _bound(key.start, "the start"), _bound(key.stop, "the stop"), key.step
        if stride is not None:
            stride = _step_key(stride)
            if stride < 1:
                raise ValueError(f"a history slice steps forward by 1 or more step numbers, not {stride}")
        return HistoryView(self, start, stop, stride or 1)

    def keys(self):
        """The step numbers in order (reversed() gives them backwards)."""
        return _Keys(self)

    def values(self):
        """The snapshots in step order (reversed() gives them backwards), read
        a few at a time."""
        return _Values(self)

    def items(self):
        """(step, Snapshot) pairs in step order, read a few at a time."""
        return _Items(self)

    def _snapshots(self, reverse=False):
        """The snapshots of the selection, read from the file in chunks."""
        history = self._history
        f = history._open()
        listed = history._selection()  # replaced by a new list when the file changes
        steps = self._selection()
        if reverse:
            steps = steps[::-1]
        contiguous = getattr(self, "_stride", 1) == 1
        for i in range(0, len(steps), _CHUNK):
            chunk = steps[i:i + _CHUNK]
            if contiguous:
                lo, hi = min(chunk[0], chunk[-1]), max(chunk[0], chunk[-1])
                rows = f.read_range(lo, hi)
                if reverse:
                    rows.reverse()
                # The range read through the index must give the listed
                # steps, unless the file has changed meanwhile.
                if [row[0] for row in rows] != chunk and history._selection() is listed:
                    missing = sorted(set(chunk) - {row[0] for row in rows})
                    history._damaged(missing[0] if missing else chunk[0])
            else:
                rows = [f.read(step) for step in chunk if history._has(step)]
            for row in rows:
                yield Snapshot._make(row)

    def first(self):
        """The snapshot of the smallest step; KeyError when there is none."""
        steps = self._selection()
        if not steps:
            raise KeyError("no snapshot: the history (or slice) is empty")
        return self[steps[0]]

    def last(self):
        """The snapshot of the largest step; KeyError when there is none."""
        steps = self._selection()
        if not steps:
            raise KeyError("no snapshot: the history (or slice) is empty")
        return self[steps[-1]]

    def at_or_before(self, step):
        """The snapshot of the largest step not above `step`; KeyError when
        there is none."""
        step = _step_key(step)
        steps = self._selection()
        k = bisect.bisect_right(steps, step)
        if k == 0:
            raise KeyError(f"no snapshot at or before step {step}")
        return self[steps[k - 1]]

    def to_xarray(self, slots=None, steps=None, lazy=False, dtype="longdouble"):
        """An xarray.Dataset of the snapshots: pos and vel (step, slot, axis),
        NaN where a slot is absent; present (step, slot); switches (step,
        switch); the parameters dt, A1 .. D3 (step); coordinates step, time
        (the elapsed simulated time, indexed: ds.sel(time=...)), slot, group
        (PE, PES1 or PES2 of each slot), axis and switch; units, long_name
        and description on each; attributes path, format, created_at,
        program, math, dtype, and dt, A1 .. D3 of the first snapshot (with
        their exact values as 21-digit text, dt_exact, ...).

        dtype: "longdouble" (exact, the default) or "float64" (each value
        rounded once to the nearest double: what pandas, xarray's reductions
        and netCDF work with; ds.to_netcdf() then works). slots: slot numbers
        (1 to 60) to keep, default all; steps: step numbers or a slice of
        them, default all. Only those are read, a chunk at a time.

        The values are loaded when the Dataset is made, so it works the same
        inside and after `with History(...)`. lazy=True reads them from the
        file only when they are used: through this History while it is
        open, else through a reader the Dataset opens and keeps."""
        from ._trajectories import to_xarray
        return to_xarray(self._history, self._pick(steps), slots, lazy, dtype)

    def to_pandas(self, slots=None, steps=None, dtype="longdouble", absent=False):
        """A pandas.DataFrame in long form, one row per snapshot and present
        taon (with absent=True, per snapshot and slot, NaN values where
        absent): step, time (elapsed simulated time), slot, group (PE,
        PES1, PES2, categorical), present, x, y, z (position), u, v, w
        (velocity). The reals are longdouble (exact), or float64 with
        dtype="float64", rounded once: df.groupby("group").x.mean() and the
        rest of pandas then work."""
        from ._trajectories import to_pandas
        return to_pandas(self._history, self._pick(steps), slots, dtype, absent)

    def to_extxyz(self, path, slots=None):
        """Writes the snapshots as extended XYZ, one frame per snapshot (the
        bytes of "morvane1-cli history export --format xyz"), through the
        programs' safe replace: a temporary file that replaces `path` only
        when complete, written through a link, refused for a folder, pipe
        or device and for a file the user may not write. Reals have
        21 significant digits; each comment line holds the step, the
        switches and dt, A1 .. D3; the species is X, the slot a column."""
        from ._trajectories import to_extxyz
        to_extxyz(self._history, self._selection(), path, slots, getattr(self, "_stride", 1) == 1)

    def to_html(self, path, *, steps=None, slots=None, every=1, label="time", trails=False, title=None):
        """Writes the snapshots as one self-contained web page that plays them
        in any browser (the bytes of "morvane1-cli history export --format
        html"), through a temporary file that replaces `path` only when
        complete. steps: step numbers or a slice of them (default all);
        slots: slot numbers (default all); every: every k-th snapshot;
        label: "time" (step and time), "step" or "none"; trails: trails on
        when the page opens; title: the heading (default the file's name).
        More than 10,000 snapshots are strided (every s-th). Returns a dict:
        frames, in_range, stride, exact_every, message, bytes."""
        from ._web import web_page
        return web_page(self._history, self._pick(steps), path, slots=slots, every=every, label=label,
                        trails=trails, title=title)[1]

    def show(self, *, steps=None, slots=None, every=1, label="time", trails=False, title=None, height=640):
        """The player of to_html() as an IPython.display.HTML object (for a
        notebook), in a sandboxed frame `height` pixels high."""
        from ._web import show
        return show(self._history, self._pick(steps), height=height, slots=slots, every=every, label=label,
                    trails=trails, title=title)

    def _pick(self, steps):
        if steps is None:
            return self._selection()
        if isinstance(steps, slice):
            return self._slice(steps)._selection()
        wanted = [_step_key(s) for s in steps]
        missing = [s for s in wanted if s not in self]
        if missing:
            raise KeyError(f"no snapshot at step {missing[0]}")
        return wanted


class _Keys(collections.abc.KeysView):
    def __reversed__(self):
        return reversed(self._mapping)


class _Values(collections.abc.ValuesView):
    def __iter__(self):
        return self._mapping._snapshots()

    def __reversed__(self):
        return self._mapping._snapshots(reverse=True)


class _Items(collections.abc.ItemsView):
    def __iter__(self):
        return ((s.step, s) for s in self._mapping._snapshots())

    def __reversed__(self):
        return ((s.step, s) for s in self._mapping._snapshots(reverse=True))


class History(_SnapshotMapping):
    """A run history file (".mrvh", SQLite) recorded by the programs or by
    State.step(..., history=h).

    History(path) opens an existing history for reading; History(path,
    mode="w") opens one for recording, or creates it when missing or empty
    (an existing history is kept; it holds one run, see append).

    A history is a read-only mapping (collections.abc.Mapping) from step
    number to Snapshot(step, switches, state): h[step] (KeyError when none),
    `step in h`, len(h), iteration over the step numbers in order (as a
    dict iterates its keys), reversed(h), h.keys(), h.values() and h.items()
    (read a few snapshots at a time), h.get(step). h.steps() lists the
    steps. h.first(), h.last() and h.at_or_before(step) find one snapshot
    from the table's index. h[100:200] and h[::10] are lazy views of the
    snapshots whose step number is in range (and, with a stride, a multiple
    of it from the start, 0 by default), with the same methods. Errors raise
    morvane1.HistoryError, also for a damaged file. Usable as a context
    manager; close() releases the file.

    While State.step(history=h) of one thread records into it, every use of
    h from another thread (reads, append, flush, close) raises RuntimeError,
    as a State being stepped does; the recording thread's callback may read
    it. A process forked from the one that opened it cannot use it
    (RuntimeError): open the file again there.
    """

    def __init__(self, path, mode="r"):
        if mode not in ("r", "w"):
            raise ValueError(f"mode is 'r' (read) or 'w' (record), not {mode!r}")
        shown = os.fspath(path)
        self._shown = shown
        self._mode = mode
        self._file = None
        self._cache = (None, None, [])  # (file, change mark, steps)
        try:
            info = os.stat(shown)
        except OSError:
            info = None
        if info is not None and not stat.S_ISREG(info.st_mode):
            raise HistoryError("Not a regular file", shown)
        deadline = time.monotonic() + _CREATION_WAIT
        while True:
            try:
                self._file = _morvane1._HistoryFile(shown, mode == "w")
                return
            except HistoryError as e:
                # Only a file without the history's tables yet may still
                # become one; a damaged file is refused at once.
                if (mode == "w" or time.monotonic() >= deadline or not _being_created(shown)
                        or _NOT_YET not in str(e)):
                    raise
            time.sleep(0.05)

    @property
    def _history(self):
        return self

    def _open(self):
        if self._file is None:
            raise ValueError("the history is closed")
        return self._file

    def _selection(self):
        """The steps of the file, read again only when it has changed."""
        f = self._open()
        mark = f.change_mark()
        cached_file, cached_mark, steps = self._cache
        if cached_file is not f or cached_mark != mark:
            steps = f.steps()
            self._cache = (f, mark, steps)
        return steps

    def _admits(self, step):
        return True

    def _has(self, step):
        """Whether the table's index finds the step (any int: beyond 64 bits
        there is none). A step the listing of the table holds and its index
        does not find is a damaged file; that is looked for in the listing
        only when it is already read and current, so that a missing step
        costs one lookup in the index, not a read of every step."""
        if not _STEP_MIN <= step <= _STEP_MAX:
            self._open()
            return False
        f = self._open()
        if f.has(step):
            return True
        cached_file, cached_mark, steps = self._cache
        if cached_file is f and steps and cached_mark == f.change_mark():
            k = bisect.bisect_left(steps, step)
            if k < len(steps) and steps[k] == step:
                self._damaged(step)
        return False

    def _read(self, step):
        """The snapshot of a step the index has just named."""
        f = self._open()
        if not f.has(step):
            self._damaged(step)
        return Snapshot._make(f.read(step))

    def _damaged(self, step):
        raise HistoryError(f"damaged: step {step} is in the snapshot table but its index does not find it",
                           self._shown)

    def __len__(self):
        # The count made at opening holds while no other program has
        # committed; else the step list (kept until the file changes).
        n = self._open().count_if_current()
        return n if n is not None else len(self._selection())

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

    def first(self):
        """The snapshot of the smallest step; KeyError when the history is empty."""
        f = self._open()
        step = f.first_from(_STEP_MIN)
        if step is None:
            raise KeyError("no snapshot: the history is empty")
        return self._read(step)

    def last(self):
        """The snapshot of the largest step; KeyError when the history is empty."""
        f = self._open()
        step = f.last_up_to(_STEP_MAX)
        if step is None:
            raise KeyError("no snapshot: the history is empty")
        return self._read(step)

    def at_or_before(self, step):
        """The snapshot of the largest recorded step not above `step`;
        KeyError when there is none."""
        step = _step_key(step)
        f = self._open()
        found = f.last_up_to(max(min(step, _STEP_MAX), _STEP_MIN))
        if found is None:
            raise KeyError(f"no snapshot at or before step {step}")
        return self._read(found)

    def append(self, state, *, drop_later=False, **switches):
        """Records `state` as the snapshot of its step_counter, with the
        switches (State.step()'s keyword arguments) in force. mode="w" only.

        A history holds one run: the rule of a recorded run's start applies,
        as State.step(history=h) and "morvane1-cli run --history" apply it. A
        state that differs from the snapshot already recorded at its step, a
        state before later snapshots it would overwrite, the same state with
        other switches where later steps follow, or a state after the last
        snapshot that its run cannot have reached (another dt, another
        constant of the law, other taons present) is refused with
        HistoryError; drop_later=True drops the snapshots from that step on
        (none after the last) and records the state."""
        self._writable().append(state, drop_later=drop_later, **switches)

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
        """Commits what is pending and closes the file; the history cannot be used afterwards.
        RuntimeError (and the history stays open) while a step() of another
        thread records into it."""
        f = self._file
        if f is None:
            return
        try:
            f.close()
        except RuntimeError:
            raise  # still open: another thread's run records into it
        finally:
            if f.closed():
                self._file = None
                self._cache = (None, None, [])

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _repr_html_(self):
        """The notebook's view: a table and a small player (see _html.history_html)."""
        from ._html import history_html
        return history_html(self)

    def __repr__(self):
        if self._file is None:
            return f"<morvane1.History {self._shown!r}, closed>"
        return f"<morvane1.History {self._shown!r} ({self._mode}): {len(self)} snapshots>"


History.__module__ = "morvane1"


class HistoryView(_SnapshotMapping):
    """A lazy view of a history's snapshots by step range, h[start:stop:stride]
    in step numbers: the steps s with start <= s < stop and, with a stride,
    (s - start) a multiple of it (start 0 when not given). A slice of a view
    keeps the steps both admit. Nothing is read when it is made; it follows
    the file as the History does and has the History's reading methods (len,
    iteration, values, items, first, last, at_or_before, further slices, the
    exports)."""

    def __init__(self, parent, start, stop, stride):
        self._history = parent._history
        lo, hi, progressions = None, None, ()
        if isinstance(parent, HistoryView):
            lo, hi, progressions = parent._lo, parent._hi, parent._progressions
        self._lo = start if lo is None else (lo if start is None else max(lo, start))
        self._hi = stop if hi is None else (hi if stop is None else min(hi, stop))
        self._progressions = progressions + (((start or 0, stride),) if stride > 1 else ())
        self._stride = 1 if not self._progressions else 0  # 1: a plain range of steps

    def _admits(self, step):
        return ((self._lo is None or step >= self._lo) and (self._hi is None or step < self._hi)
                and all((step - base) % stride == 0 for base, stride in self._progressions))

    def _selection(self):
        steps = self._history._selection()
        lo = 0 if self._lo is None else bisect.bisect_left(steps, self._lo)
        hi = len(steps) if self._hi is None else bisect.bisect_left(steps, self._hi)
        if not self._progressions:
            return steps[lo:hi]
        return [s for s in steps[lo:hi] if all((s - base) % stride == 0 for base, stride in self._progressions)]

    def __repr__(self):
        lo = "" if self._lo is None else self._lo
        hi = "" if self._hi is None else self._hi
        strides = "".join(f", every {stride} from {base}" for base, stride in self._progressions)
        return f"<morvane1.HistoryView {self._history.path!r}, steps [{lo}, {hi}){strides}>"


HistoryView.__module__ = "morvane1"
