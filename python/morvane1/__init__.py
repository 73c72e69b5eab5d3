"""Morvane1's simulation core for Python: load, step and save taon states
with the same bits as the window program and morvane1-cli. Positions,
velocities and parameters are numpy longdouble, the same 80-bit extended
format the simulation computes in, so nothing is rounded on the way."""
import numpy as _numpy  # noqa: F401  (the extension's arrays are numpy's)

from ._errors import FileError, FloatFault, HistoryError
from . import _morvane1
from . import _html
from . import _signatures
from ._history import History, HistoryView, Snapshot

_signatures.apply(_morvane1, _morvane1.State, ["load", "square", "from_bytes", "number_text"],
                  ["step", "forces", "save", "to_bytes", "copy", "kinetic_measure", "centre", "pair_distances",
                   "min_pair_distance", "max_pair_distance", "__init__", "__eq__", "__copy__", "__deepcopy__"])
from ._morvane1 import State, from_bytes, load, number_text, square  # noqa: E402

State.__module__ = "morvane1"
State._repr_html_ = _html.state_html

__version__ = _morvane1.__version__

__all__ = ["State", "History", "HistoryView", "Snapshot", "load", "square", "from_bytes", "number_text",
           "FloatFault", "FileError", "HistoryError", "__version__"]
