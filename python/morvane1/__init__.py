"""Morvane1's simulation core for Python: load, step and save taon states
with the same bits as the window program and morvane1-cli. Positions,
velocities and parameters are numpy longdouble, the same 80-bit extended
format the simulation computes in, so nothing is rounded on the way."""
import numpy as _numpy  # noqa: F401  (the extension's arrays are numpy's)

from ._errors import FileError, FloatFault, HistoryError
from . import _morvane1
from ._morvane1 import State, from_bytes, load, number_text, square
from ._history import History

__version__ = _morvane1.__version__

__all__ = ["State", "History", "load", "square", "from_bytes", "number_text",
           "FloatFault", "FileError", "HistoryError", "__version__"]
