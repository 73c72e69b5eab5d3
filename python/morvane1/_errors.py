"""The exception classes of morvane1. Each keeps its type, message and
attributes through pickle, so a fault in a worker process (multiprocessing,
concurrent.futures, Dask) arrives in the parent as the same exception. They
belong to the package (morvane1.FloatFault in tracebacks and pickles)."""

__all__ = ["FloatFault", "FileError", "HistoryError"]


class FloatFault(ArithmeticError):
    """An arithmetic fault of a time step.

    e.args[0] is the fault's text: "Floating point division by zero",
    "Invalid floating point operation" or "Floating point overflow"; str(e)
    adds the step ("Floating point overflow at step 12"). e.step is the
    number of the step that failed (the state's step_counter plus one); the
    state is left as after the last completed step.
    """

    __module__ = "morvane1"

    def __init__(self, message, step):
        super().__init__(message)
        self.step = step

    def __str__(self):
        text = str(self.args[0]) if self.args else ""
        return text if self.step is None else f"{text} at step {self.step}"

    def __reduce__(self):
        return (type(self), (self.args[0], self.step), self.__dict__)


class FileError(OSError):
    """A failed read or write that has no operating-system error number,
    such as "Read beyond end of file" for a state file shorter than the
    3784-byte record, or "Not a regular file" for a folder, device or pipe.
    e.strerror is the text, e.filename the path; e.errno is None.
    """

    __module__ = "morvane1"

    def __str__(self):
        if self.filename is None:
            return str(self.strerror)
        return f"{self.strerror}: {self.filename!r}"


class HistoryError(OSError):
    """A run history file that cannot be opened, read or written: missing,
    not a history, not a regular file, locked by another program, damaged,
    without write access, or holding a snapshot whose record is not 3784
    bytes long. str(e) is the message, naming the file; e.filename is the
    path given, e.errno the system's error number when there is one.
    """

    __module__ = "morvane1"

    def __init__(self, message, filename=None, errno=None):
        super().__init__(message)
        self.filename = filename
        self.errno = errno

    def __str__(self):
        return str(self.args[0]) if self.args else ""

    def __reduce__(self):
        return (type(self), (self.args[0] if self.args else "", self.filename, self.errno), self.__dict__)


# A HistoryError whose system error number has a builtin OSError subclass is
# also an instance of it, so that `except PermissionError` catches a history
# without write access as it catches a state file without one. ENOSPC and
# EROFS have no subclass: they stay HistoryError (an OSError) with that errno.
class HistoryFileExistsError(HistoryError, FileExistsError):
    pass


class HistoryIsADirectoryError(HistoryError, IsADirectoryError):
    pass


class HistoryPermissionError(HistoryError, PermissionError):
    pass


class HistoryFileNotFoundError(HistoryError, FileNotFoundError):
    pass


def _history_error_class(err):
    import errno as _e

    return {
        _e.EEXIST: HistoryFileExistsError,
        _e.EISDIR: HistoryIsADirectoryError,
        _e.EACCES: HistoryPermissionError,
        _e.EPERM: HistoryPermissionError,
        _e.ENOENT: HistoryFileNotFoundError,
    }.get(err, HistoryError)
