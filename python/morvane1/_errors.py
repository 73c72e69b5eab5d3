"""The exception classes of morvane1. Each keeps its type, message and
attributes through pickle, so a fault in a worker process (multiprocessing,
concurrent.futures, Dask) arrives in the parent as the same exception. They
belong to the package (morvane1.FloatFault in tracebacks and pickles)."""

import errno as _errno
import os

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


def _path_message(path, message):
    """The one shape of every file error's text: "path: message"."""
    if path is None:
        return str(message)
    try:
        shown = os.fsdecode(path)
    except TypeError:
        shown = str(path)
    return f"{shown}: {message}"


class FileError(OSError):
    """A failed read or write of a state file or an output: "File not found",
    "File access denied", "Read beyond end of file" for a state file shorter
    than the 3784-byte record, "Not a regular file" for a folder, device or
    pipe, ... str(e) is "path: text"; e.strerror is the text, e.filename the
    path, e.errno the system's error number (None when there is none). With
    an error number that has a builtin OSError subclass the error is also
    one (FileNotFoundError, PermissionError, ...).
    """

    __module__ = "morvane1"

    def __str__(self):
        return _path_message(self.filename, self.strerror)


class HistoryError(OSError):
    """A run history file that cannot be opened, read or written: missing,
    not a history, not a regular file, locked by another program, damaged,
    without write access, or holding a snapshot whose record is not 3784
    bytes long. str(e) is "path: message"; e.strerror (and e.args[0]) is the
    message, e.filename the path given, e.errno the system's error number
    when there is one.
    """

    __module__ = "morvane1"

    def __init__(self, message, filename=None, errno=None):
        super().__init__(message)
        self.strerror = message
        self.filename = filename
        self.errno = errno

    def __str__(self):
        return _path_message(self.filename, self.args[0] if self.args else "")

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
    return {
        _errno.EEXIST: HistoryFileExistsError,
        _errno.EISDIR: HistoryIsADirectoryError,
        _errno.EACCES: HistoryPermissionError,
        _errno.EPERM: HistoryPermissionError,
        _errno.ENOENT: HistoryFileNotFoundError,
    }.get(err, HistoryError)


# The same for the errors of state files and outputs.
class FileExistsFileError(FileError, FileExistsError):
    pass


class IsADirectoryFileError(FileError, IsADirectoryError):
    pass


class PermissionFileError(FileError, PermissionError):
    pass


class FileNotFoundFileError(FileError, FileNotFoundError):
    pass


def _file_error_class(err):
    return {
        _errno.EEXIST: FileExistsFileError,
        _errno.EISDIR: IsADirectoryFileError,
        _errno.EACCES: PermissionFileError,
        _errno.EPERM: PermissionFileError,
        _errno.ENOENT: FileNotFoundFileError,
    }.get(err, FileError)
