"""A history's snapshots for the analysis libraries: an xarray.Dataset
(read lazily from the file when large), a long pandas.DataFrame, and
extended XYZ for trajectory viewers and ASE. Every real stays a numpy
longdouble with its ten bytes; xarray and pandas are imported only when
asked for. Limits: the lazy Dataset reads through the History, which must
stay open while its values are used, from one thread at a time."""
import bisect
import operator
import os

import numpy as np

from . import _morvane1

SWITCHES = ("rovozivu", "cool", "blockade", "pe_out", "pes1_out", "pes2_out")
PARAMETERS = ("dt", "A1", "B1", "A2", "B2", "C2", "D2", "A3", "B3", "C3", "D3")
LAZY_ABOVE = 2048  # snapshots
_CHUNK = 256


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


def _fetch(history, steps):
    """The snapshots of `steps` in that order: ranges of the file read in one
    query where the steps wanted are most of the range, one by one else."""
    f = history._open()
    known = history._selection()
    out = []
    for i in range(0, len(steps), _CHUNK):
        chunk = list(steps[i:i + _CHUNK])
        lo, hi = min(chunk), max(chunk)
        in_range = bisect.bisect_right(known, hi) - bisect.bisect_left(known, lo)
        if in_range <= 2 * len(chunk):
            rows = {row[0]: row for row in f.read_range(lo, hi)}
        else:
            rows = {step: f.read(step) for step in set(chunk)}
        for step in chunk:
            if step not in rows:
                raise KeyError(f"no snapshot at step {step}")
            out.append(rows[step])
    from ._history import Snapshot
    return [Snapshot._make(r) for r in out]


class _Source:
    """The values of the chosen snapshots and slots, field by field, for
    positions (indices into the steps) asked for; the last block read is
    kept, since xarray asks for every variable in turn."""

    def __init__(self, history, steps, rows):
        self.history, self.steps, self.rows = history, list(steps), rows
        self._last = (None, None)

    def snapshots(self, positions):
        key = tuple(int(p) for p in positions)
        if self._last[0] != key:
            self._last = (key, _fetch(self.history, [self.steps[p] for p in key]))
        return self._last[1]

    def block(self, name, positions):
        snaps = self.snapshots(positions)
        if name in ("pos", "vel"):
            out = np.empty((len(snaps), len(self.rows), 3), np.longdouble)
            for i, s in enumerate(snaps):
                out[i] = getattr(s.state, name)[self.rows]
        elif name == "present":
            out = np.empty((len(snaps), len(self.rows)), bool)
            for i, s in enumerate(snaps):
                out[i] = s.state.present[self.rows]
        elif name == "switches":
            out = np.array([[s.switches[w] for w in SWITCHES] for s in snaps], bool).reshape(len(snaps), len(SWITCHES))
        elif name == "time":
            out = np.array([s.state.time for s in snaps], np.longdouble)
        else:
            out = np.array([getattr(s.state, name) for s in snaps], np.longdouble)
        return out


def _shapes(n, m):
    shapes = {"pos": ((n, m, 3), np.longdouble, ("step", "slot", "axis")),
              "vel": ((n, m, 3), np.longdouble, ("step", "slot", "axis")),
              "present": ((n, m), bool, ("step", "slot")),
              "switches": ((n, len(SWITCHES)), bool, ("step", "switch")),
              "time": ((n,), np.longdouble, ("step",))}
    for p in PARAMETERS:
        shapes[p] = ((n,), np.longdouble, ("step",))
    return shapes


def _lazy_variable(source, name, shape, dtype, dims):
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
            block = source.block(name, np.atleast_1d(positions))
            out = block[(slice(None),) + tuple(key[1:])]
            return out[0] if scalar else out

    return xr.Variable(dims, indexing.LazilyIndexedArray(Field()))


def to_xarray(history, steps, slots, lazy):
    import xarray as xr
    rows = _slot_rows(slots)
    steps = list(steps)
    n, m = len(steps), len(rows)
    if lazy is None:
        lazy = n > LAZY_ABOVE
    source = _Source(history, steps, rows)
    shapes = _shapes(n, m)
    if lazy:
        variables = {name: _lazy_variable(source, name, *layout) for name, layout in shapes.items()}
    else:
        everything = np.arange(n)
        variables = {name: xr.Variable(layout[2], source.block(name, everything)) for name, layout in shapes.items()}
    f = history._open()
    attrs = {"path": os.fsdecode(history.path), "created_at": f.created_at()}
    for key in ("format", "program", "math"):
        value = f.meta(key)
        if value:
            attrs[key] = value
    if n:
        first = _fetch(history, steps[:1])[0].state
        for p in PARAMETERS:
            attrs[p] = getattr(first, p)
    time = variables.pop("time")
    data = {name: var for name, var in variables.items()}
    coords = {"step": ("step", np.array(steps, np.int64)), "time": time,
              "slot": ("slot", rows + 1), "axis": ("axis", ["x", "y", "z"]), "switch": ("switch", list(SWITCHES))}
    return xr.Dataset(data, coords=coords, attrs=attrs)


def to_pandas(history, steps, slots):
    import pandas as pd
    rows = _slot_rows(slots)
    step_col, slot_col, pos_parts, vel_parts = [], [], [], []
    steps = list(steps)
    for i in range(0, len(steps), _CHUNK):
        for snap in _fetch(history, steps[i:i + _CHUNK]):
            keep = rows[snap.state.present[rows]]
            step_col.append(np.full(len(keep), snap.step, np.int64))
            slot_col.append(keep + 1)
            pos_parts.append(snap.state.pos[keep].view(np.ndarray))
            vel_parts.append(snap.state.vel[keep].view(np.ndarray))
    join = (lambda parts, shape, dtype: np.concatenate(parts) if parts else np.empty(shape, dtype))
    pos = join(pos_parts, (0, 3), np.longdouble)
    vel = join(vel_parts, (0, 3), np.longdouble)
    return pd.DataFrame({"step": join(step_col, (0,), np.int64), "slot": join(slot_col, (0,), np.int64).astype(np.int64),
                         "x": pos[:, 0], "y": pos[:, 1], "z": pos[:, 2],
                         "u": vel[:, 0], "v": vel[:, 1], "w": vel[:, 2]})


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
