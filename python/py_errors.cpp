// The module's exception classes and the translation of the core's errors.
// The classes are written in Python inside the module so that they carry
// their own constructor and text.
#include "py_errors.h"

#include <cerrno>

namespace {

py::handle floatFaultClass;
py::handle fileErrorClass;
py::handle historyErrorClass;

const char* const kClasses = R"(
class FloatFault(ArithmeticError):
    """An arithmetic fault of a time step.

    str(e) is the fault's text: "Floating point division by zero",
    "Invalid floating point operation" or "Floating point overflow".
    e.step is the number of the step that failed (the state's step_counter
    plus one); the state is left as after the last completed step.
    """

    def __init__(self, message, step):
        super().__init__(message)
        self.step = step


class FileError(OSError):
    """A failed read or write that has no operating-system error number,
    such as "Read beyond end of file" for a state file shorter than the
    3784-byte record. e.strerror is the text, e.filename the path.
    """

    def __str__(self):
        if self.filename is None:
            return str(self.strerror)
        return f"{self.strerror}: {self.filename!r}"


class HistoryError(OSError):
    """A run history file that cannot be read: missing, not a history,
    locked by another program, damaged, or holding a snapshot whose record
    is not 3784 bytes long. str(e) is the message, naming the file.
    """
)";

// The error number behind an IoError, or 0 when it has none.
int ErrnoOf(const IoError& e) {
    if (e.code < 0) return -e.code;
    switch (e.code) {
        case kIoFileNotFound:
        case kIoPathNotFound: return ENOENT;
        case kIoAccessDenied: return EACCES;
        case kIoDiskFull: return ENOSPC;
    }
    return 0;
}

[[noreturn]] void Raise(const py::object& exc) {
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exc.ptr())), exc.ptr());
    throw py::error_already_set();
}

}  // namespace

void DefineErrors(py::module_& m) {
    py::dict scope;
    scope["__builtins__"] = py::module_::import("builtins");
    scope["__name__"] = "morvane1";
    py::exec(kClasses, scope);
    // Kept for the life of the process, as the module is.
    floatFaultClass = py::object(scope["FloatFault"]).release();
    fileErrorClass = py::object(scope["FileError"]).release();
    m.attr("FloatFault") = floatFaultClass;
    m.attr("FileError") = fileErrorClass;
    historyErrorClass = py::object(scope["HistoryError"]).release();
    m.attr("HistoryError") = historyErrorClass;
}

void RaiseFloatFault(const FloatFault& f, long long step) {
    Raise(floatFaultClass(f.what(), step));
}

void RaiseIoError(const IoError& e, const py::object& path) {
    const int err = ErrnoOf(e);
    if (err != 0) {
        // OSError picks the subclass of the error number itself.
        Raise(py::module_::import("builtins").attr("OSError")(err, e.what(), path));
    }
    Raise(fileErrorClass(py::none(), e.what(), path));
}

void RaiseHistoryError(const std::string& message) {
    Raise(historyErrorClass(message));
}
