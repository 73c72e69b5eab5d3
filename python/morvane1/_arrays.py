"""Read-only array copies handed out by State (pos, vel, present): writing
into one, by item assignment or an in-place operation (a[0] += 1, a += 1,
np.add(a, 1, out=a)), raises ValueError that says how to change the state
instead, since a write into the copy would never reach the state. They
print as the numpy arrays they are, and arithmetic on them gives ordinary
numpy arrays."""
import numpy as np


class StateArray(np.ndarray):
    """A read-only copy of one of a State's arrays."""

    def __array_finalize__(self, obj):
        self._name = getattr(obj, "_name", "this array")

    def _refuse(self):
        name = self._name
        raise ValueError(
            f"State.{name} is a read-only copy; assign the whole array instead: "
            f"a = s.{name}.copy(); a[...] = ...; s.{name} = a")

    def __setitem__(self, key, value):
        if not self.flags.writeable:
            self._refuse()
        super().__setitem__(key, value)

    def __array_ufunc__(self, ufunc, method, *inputs, out=None, **kwargs):
        if out is not None:
            for o in out:
                if isinstance(o, StateArray) and not o.flags.writeable:
                    o._refuse()
            kwargs["out"] = tuple(o.view(np.ndarray) if isinstance(o, StateArray) else o for o in out)
        inputs = tuple(i.view(np.ndarray) if isinstance(i, StateArray) else i for i in inputs)
        return getattr(ufunc, method)(*inputs, **kwargs)

    def __repr__(self):
        return repr(self.view(np.ndarray))

    def __str__(self):
        return str(self.view(np.ndarray))

    def __reduce__(self):
        return self.view(np.ndarray).__reduce__()


def read_only(a, name):
    out = a.view(StateArray)
    out._name = name
    out.flags.writeable = False
    return out
