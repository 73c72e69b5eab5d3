"""Read-only array copies handed out by State (pos, vel, present): writing
into one raises ValueError that says how to change the state instead, since
a write into the copy would never reach the state."""
import numpy as np


class StateArray(np.ndarray):
    """A read-only copy of one of a State's arrays. Results of arithmetic on
    it are ordinary numpy arrays."""

    def __array_finalize__(self, obj):
        self._name = getattr(obj, "_name", "this array")

    def __array_wrap__(self, out, context=None, return_scalar=False):
        out = np.ndarray.__array_wrap__(self, out, context)
        if isinstance(out, np.ndarray) and out.shape == ():
            return out[()]
        return out.view(np.ndarray) if isinstance(out, np.ndarray) else out

    def __setitem__(self, key, value):
        if not self.flags.writeable:
            raise ValueError(
                f"State.{self._name} is a read-only copy; assign the whole array instead: "
                f"a = s.{self._name}.copy(); a[...] = ...; s.{self._name} = a")
        super().__setitem__(key, value)


def read_only(a, name):
    out = a.view(StateArray)
    out._name = name
    out.flags.writeable = False
    return out
