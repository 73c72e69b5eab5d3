"""A history's snapshots for the analysis libraries: an xarray.Dataset, a
long pandas.DataFrame, and extended XYZ for trajectory viewers and ASE.

Values are exact (numpy longdouble, ten bytes each) unless dtype="float64"
asks to round them once to the nearest double, which is what pandas,
xarray's reductions and netCDF work with. Absent slots are NaN in pos and
vel, whatever the dtype. Snapshots are read a chunk at a time straight
into the result, only the slots and steps asked for, so memory stays near
the result's size. xarray and pandas are imported only when asked for.

Limits: a lazy Dataset (lazy=True) reads the file when its values are used;
it reads through the History while that is open, else through a reader of
its own that it keeps open; from one thread at a time. The elapsed time
reads the dt of every snapshot up to the last step asked for."""
import bisect
import operator
import os

import numpy as np

from . import _morvane1

SWITCHES = ("rovozivu", "cool", "blockade", "pe_out", "pes1_out", "pes2_out")
PARAMETERS = ("dt", "A1", "B1", "A2", "B2", "C2", "D2", "A3", "B3", "C3", "D3")
GROUPS = ("PE", "PES1", "PES2")
_CHUNK = 256
_DTYPES = {"longdouble": np.longdouble, "float64": np.float64}
_STEP_MIN = -2**63

_GROUP_OF_PARAMETER = {"A1": "PE", "B1": "PE", "A2": "PES1", "B2": "PES1", "C2": "PES1", "D2": "PES1",
                       "A3": "PES2", "B3": "PES2", "C3": "PES2", "D3": "PES2"}
_LENGTH, _TIME = "model length", "model time"
VARIABLE_ATTRS = {
    "pos": {"units": _LENGTH, "long_name": "position",
            "description": "position of the taon in the slot; NaN where the slot is absent"},
    "vel": {"units": f"{_LENGTH} / {_TIME}", "long_name": "velocity",
            "description": "velocity of the taon in the slot; NaN where the slot is absent"},
    "present": {"long_name": "taon present", "description": "whether the slot holds a taon"},
    "switches": {"long_name": "switches", "description": "the switches in force for the step that made the snapshot"},
    "dt": {"units": _TIME, "long_name": "time step"},
    "time": {"units": _TIME, "long_name": "elapsed simulated time",
             "description": "the sum of dt over the steps from step 0: each snapshot's dt counts for the steps "
                            "after it up to the next snapshot (the first snapshot's also for the steps before it)"},
    "step": {"long_name": "step number", "description": "the state's step counter after the step"},
    "slot": {"long_name": "slot number", "description": "slots 1 to 60"},
    "group": {"long_name": "source group", "description": "PE: slots 1-20, PES1: 21-40, PES2: 41-60"},
}
for _p, _g in _GROUP_OF_PARAMETER.items():
    VARIABLE_ATTRS[_p] = {"long_name": f"parameter {_p}", "description": f"interaction parameter of group {_g}"}


def _dtype(dtype):
    key = np.dtype(dtype).name if not isinstance(dtype, str) else dtype
    key = {"float128": "longdouble"}.get(key, key)
    if key not in _DTYPES:
        raise ValueError(f"dtype is 'longdouble' (exact) or 'float64', not {dtype!r}")
    return key


def _dtype_note(key):
    if key == "longdouble":
        return "longdouble: the exact 80-bit values"
    return "float64: every real rounded once from the exact 80-bit value to the nearest double"


def group_of_rows(rows):
    return np.array([GROUPS[r // 20] for r in rows])


def _slot_rows(slots):
    """Row numbers (slot - 1) of the slots asked for, all 60 by default."""
    if slots is None:
        return np.arange(60)
    rows = []
    for k in slots:
        if isinstance(k, (bool, np.bool_)):
            raise TypeError("slots are slot numbers (ints from 1 to 60), not bool")
        k = operator.index(k)
        if not 1 <= k <= 60:
            raise ValueError(f"slots are numbered 1 to 60, not {k}")
        rows.append(k - 1)
    return np.array(rows, dtype=np.intp)


def elapsed_time(f, steps):
    """The elapsed simulated time at each of `steps` (longdouble). A
    snapshot's dt is the one the steps after it use (a run that changes dt
    starts with a snapshot of the new dt), so it counts for the steps up to
    the next snapshot; the first snapshot's dt also for the steps from 0 to
    it. Within a stretch of one dt the time is the time at the stretch's
    start plus the steps since then times dt, so that a run of one dt gives
    step * dt, State.time, bit for bit."""
    steps = np.asarray(steps, np.int64)
    if len(steps) == 0:
        return np.empty(0, np.longdouble)
    known, dts = f.step_dts(_STEP_MIN, int(steps.max()))
    LD = np.longdouble
    raw = dts.view(np.uint8).reshape(len(dts), -1)[:, :10]
    changes = list(np.flatnonzero((raw[1:] != raw[:-1]).any(axis=1)) + 1)
    elapsed = np.empty(len(known), LD)
    for a, end in zip([0] + changes, changes + [len(known) - 1]):
        if a == 0:
            base_t, base_step, lo = LD(0), 0, 0
        else:
            base_t, base_step, lo = elapsed[a], known[a], a + 1
        elapsed[lo:end + 1] = base_t + (known[lo:end + 1] - base_step).astype(LD) * dts[a]
    return elapsed[np.searchsorted(known, steps)]


class _Reader:
    """Reads the chosen slots of chunks of steps through the History while it
    is open, else through a reader of its own (kept open from then on)."""

    def __init__(self, history, rows):
        self.history, self.rows, self.own = history, [int(r) for r in rows], None

    def _history(self):
        if self.history._file is not None:
            return self.history
        if self.own is None:
            from ._history import History
            self.own = History(self.history.path)
        return self.own

    def file(self):
        return self._history()._open()

    def block(self, steps):
        """(pos, vel, present, switches, params) of a chunk of steps."""
        history = self._history()
        known = history._selection()
        lo, hi = min(steps), max(steps)
        in_range = bisect.bisect_right(known, hi) - bisect.bisect_left(known, lo)
        return history._open().block(list(steps), self.rows, in_range <= 2 * len(set(steps)))


_FIELDS = ("pos", "vel", "present", "switches") + PARAMETERS


def _field(block, name):
    pos, vel, present, switches, params = block
    if name in ("pos", "vel", "present", "switches"):
        return {"pos": pos, "vel": vel, "present": present, "switches": switches}[name]
    return params[:, PARAMETERS.index(name)]


def _layouts(n, m, dtype):
    real = _DTYPES[dtype]
    out = {"pos": ((n, m, 3), real, ("step", "slot", "axis")),
           "vel": ((n, m, 3), real, ("step", "slot", "axis")),
           "present": ((n, m), bool, ("step", "slot")),
           "switches": ((n, len(SWITCHES)), bool, ("step", "switch"))}
    for p in PARAMETERS:
        out[p] = ((n,), real, ("step",))
    return out


def _read_all(reader, steps, layouts):
    """Every field of the steps, read a chunk at a time into arrays of the
    result's dtype."""
    out = {name: np.empty(shape, dtype) for name, (shape, dtype, _) in layouts.items()}
    for i in range(0, len(steps), _CHUNK):
        block = reader.block(steps[i:i + _CHUNK])
        for name in out:
            out[name][i:i + _CHUNK] = _field(block, name)
    return out


def _lazy_variable(reader, steps, name, shape, dtype, dims):
    import xarray as xr
    from xarray.backends import BackendArray
    from xarray.core import indexing

    class Field(BackendArray):
        def __init__(self):
            self.shape, self.dtype = shape, np.dtype(dtype)

        def __getitem__(self, key):
            return indexing.explicit_indexing_adapter(key, self.shape, indexing.IndexingSupport.BASIC, self._get)

        def _get(self, key):
            positions = np.arange(self.shape[0])[key[0]]
            scalar = np.ndim(positions) == 0
            positions = np.atleast_1d(positions)
            rest = (slice(None),) + tuple(key[1:])
            parts = []
            for i in range(0, len(positions), _CHUNK):
                chunk = [steps[p] for p in positions[i:i + _CHUNK]]
                parts.append(np.asarray(_field(reader.block(chunk), name)[rest], dtype))
            out = np.concatenate(parts) if parts else np.empty((0,) + self.shape[1:], dtype)[rest]
            return out[0] if scalar else out

    return xr.Variable(dims, indexing.LazilyIndexedArray(Field()))


def to_xarray(history, steps, slots, lazy, dtype):
    import xarray as xr
    dtype = _dtype(dtype)
    real = _DTYPES[dtype]
    rows = _slot_rows(slots)
    steps = [int(s) for s in steps]
    n, m = len(steps), len(rows)
    reader = _Reader(history, rows)
    layouts = _layouts(n, m, dtype)
    if lazy:
        data = {name: _lazy_variable(reader, steps, name, *layout) for name, layout in layouts.items()}
    else:
        values = _read_all(reader, steps, layouts)
        data = {name: xr.Variable(layouts[name][2], values[name]) for name in layouts}
    for name, var in data.items():
        var.attrs.update(VARIABLE_ATTRS[name])
    f = history._open()
    attrs = {"path": os.fsdecode(history.path), "created_at": f.created_at()}
    for key in ("format", "program", "math"):
        value = f.meta(key)
        if value:
            attrs[key] = value
    attrs["dtype"] = _dtype_note(dtype)
    if n:
        first = f.block([steps[0]], [], True)[4][0]
        for p, value in zip(PARAMETERS, first):
            attrs[p] = value.astype(real)[()]
            # the exact value as text (21 significant digits: np.longdouble(text) gives it back)
            attrs[f"{p}_exact"] = exact_text(value)
    time = elapsed_time(f, steps).astype(real)
    coords = {"step": ("step", np.array(steps, np.int64), VARIABLE_ATTRS["step"]),
              "time": ("step", time, VARIABLE_ATTRS["time"]),
              "slot": ("slot", rows + 1, VARIABLE_ATTRS["slot"]),
              "group": ("slot", group_of_rows(rows), VARIABLE_ATTRS["group"]),
              "axis": ("axis", ["x", "y", "z"]), "switch": ("switch", list(SWITCHES))}
    ds = xr.Dataset(data, coords=coords, attrs=attrs)
    # An index on time along step, so that ds.sel(time=...) works; pandas
    # indexes hold doubles, so an exact (longdouble) time stays unindexed.
    return ds.set_xindex("time") if dtype == "float64" else ds


def exact_text(x):
    """A longdouble as text of 21 significant digits, from which
    np.longdouble(text) gives back the same value."""
    return np.format_float_scientific(np.longdouble(x), precision=20, unique=False)


def to_pandas(history, steps, slots, dtype, absent):
    import pandas as pd
    dtype = _dtype(dtype)
    real = _DTYPES[dtype]
    rows = _slot_rows(slots)
    steps = [int(s) for s in steps]
    reader = _Reader(history, rows)
    time = elapsed_time(history._open(), steps).astype(real)
    parts = {name: [] for name in ("step", "time", "slot", "present", "pos", "vel")}
    m = len(rows)
    for i in range(0, len(steps), _CHUNK):
        chunk = steps[i:i + _CHUNK]
        pos, vel, present, _, _ = reader.block(chunk)
        keep = np.ones(present.shape, bool) if absent else present
        which = np.nonzero(keep)  # (snapshot in chunk, slot row), in step then slot order
        parts["step"].append(np.asarray(chunk, np.int64)[which[0]])
        parts["time"].append(time[i:i + _CHUNK][which[0]])
        parts["slot"].append((rows + 1)[which[1]])
        parts["present"].append(present[which])
        parts["pos"].append(pos[which].astype(real))
        parts["vel"].append(vel[which].astype(real))
        del pos, vel, present
    empty = {"step": (0,), "time": (0,), "slot": (0,), "present": (0,), "pos": (0, 3), "vel": (0, 3)}
    kinds = {"step": np.int64, "time": real, "slot": np.int64, "present": bool, "pos": real, "vel": real}
    col = {name: (np.concatenate(p).astype(kinds[name], copy=False) if p else np.empty(empty[name], kinds[name]))
           for name, p in parts.items()}
    del parts
    group = pd.Categorical.from_codes((col["slot"] - 1) // 20, categories=list(GROUPS))
    frame = pd.DataFrame({"step": col["step"], "time": col["time"], "slot": col["slot"], "group": group,
                          "present": col["present"],
                          "x": col["pos"][:, 0], "y": col["pos"][:, 1], "z": col["pos"][:, 2],
                          "u": col["vel"][:, 0], "v": col["vel"][:, 1], "w": col["vel"][:, 2]})
    frame.attrs["dtype"] = _dtype_note(dtype)
    return frame


def to_extxyz(history, steps, path, slots, contiguous):
    wanted = [False] * 60
    for r in _slot_rows(slots):
        wanted[r] = True
    f = history._open()
    # Through the programs' safe replace: a link is written through, a
    # folder, device or pipe is refused, a file that may not be written
    # stays as it is.
    out = _morvane1._ReplacingFile(path)
    try:
        steps = list(steps)
        if contiguous:
            for i in range(0, len(steps), _CHUNK):
                chunk = steps[i:i + _CHUNK]
                out.write(f.extxyz(chunk[0], chunk[-1], wanted))
        else:
            for step in steps:
                out.write(f.extxyz(step, step, wanted))
        out.commit()
    finally:
        out.close()
