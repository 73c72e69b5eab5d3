// The translation of the core's errors into the module's exception classes,
// which are written in Python (morvane1/_errors.py) so that they pickle.
#include "py_errors.h"

#include <cerrno>

#include "py_values.h"

namespace {

py::handle floatFaultClass;
py::handle fileErrorClass;
py::handle historyErrorClass;
py::handle historyErrorClassOf;  // _history_error_class(errno)
py::handle fileErrorClassOf;     // _file_error_class(errno)

// The error number behind an IoError, or 0 when it has none: the one the
// system gave, else the one its classic code stands for.
int ErrnoOf(const IoError& e) {
    if (e.sysErrno != 0) return e.sysErrno;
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

void DefineErrors(py::module_&) {
    const py::module_ classes = py::module_::import("morvane1._errors");
    // Kept for the life of the process, as the module is.
    floatFaultClass = py::object(classes.attr("FloatFault")).release();
    fileErrorClass = py::object(classes.attr("FileError")).release();
    historyErrorClass = py::object(classes.attr("HistoryError")).release();
    historyErrorClassOf = py::object(classes.attr("_history_error_class")).release();
    fileErrorClassOf = py::object(classes.attr("_file_error_class")).release();
}

void RaiseFloatFault(const FloatFault& f, long long step) {
    Raise(floatFaultClass(f.what(), step));
}

void RaiseIoError(const IoError& e, const py::object& path) {
    const int err = ErrnoOf(e);
    if (err != 0) Raise(fileErrorClassOf(err)(err, e.what(), path));
    Raise(fileErrorClass(py::none(), e.what(), path));
}

void RaiseHistoryError(const std::string& message, const py::object& path, int err) {
    // A damaged file can put any bytes into a message; they are shown, not decoded.
    const py::str text = TextOfBytes(message);
    if (err == 0) Raise(historyErrorClass(text, path, py::none()));
    Raise(historyErrorClassOf(err)(text, path, py::int_(err)));
}

py::str TextOfBytes(const std::string& bytes) {
    PyObject* s = PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "backslashreplace");
    if (!s) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(s);
}

void RaiseHistoryError(const HistoryError& e, const py::object& path) {
    // A companion of the history (its log, a folder on the way) is named as
    // the library named it; the history itself as the caller gave it.
    if (!e.path.empty() && e.path != FsPath(path)) RaiseHistoryError(e.what(), TextOfBytes(e.path), e.sysErrno);
    RaiseHistoryError(e.what(), path, e.sysErrno);
}
