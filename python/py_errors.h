// The module's exceptions: FloatFault for an arithmetic fault of a step, and
// the file errors of loading and saving raised as OSError subclasses that
// carry the programs' own texts. Every file error keeps the message
// (strerror) and the path (filename) apart; its str() is "path: message".
#pragma once

#include <pybind11/eval.h>
#include <pybind11/pybind11.h>

#include <string>

#include "core/ext80.h"
#include "history/history_error.h"
#include "persist/io_error.h"

namespace py = pybind11;

// Takes morvane1.FloatFault, morvane1.FileError and morvane1.HistoryError
// from the package's morvane1._errors.
void DefineErrors(py::module_& m);

// Sets the Python error for a fault of the given step and throws
// py::error_already_set.
[[noreturn]] void RaiseFloatFault(const FloatFault& f, long long step);

// Sets the Python error for a failed read or write of path and throws
// py::error_already_set: a morvane1.FileError with strerror the program's
// text, filename the path and errno the system's error number (None when
// there is none: "Read beyond end of file"). With an error number that has
// a builtin OSError subclass it is also one: EEXIST FileExistsError, EISDIR
// IsADirectoryError, EACCES and EPERM PermissionError, ENOENT
// FileNotFoundError; EROFS and ENOSPC stay a FileError with that errno.
[[noreturn]] void RaiseIoError(const IoError& e, const py::object& path);

// Sets morvane1.HistoryError with the message, the path as filename and
// the system's error number (0: none, errno None), and throws
// py::error_already_set. With EEXIST, EISDIR, EACCES, EPERM or ENOENT the
// exception is also a FileExistsError, IsADirectoryError, PermissionError
// or FileNotFoundError.
[[noreturn]] void RaiseHistoryError(const std::string& message, const py::object& path, int err = 0);
// The same for a HistoryError of the history library, with its message and
// its stored errno.
[[noreturn]] void RaiseHistoryError(const HistoryError& e, const py::object& path);

// Text from bytes that should be UTF-8 (read from a file, or a message
// holding such bytes): invalid bytes are shown as \xHH instead of failing.
py::str TextOfBytes(const std::string& bytes);
