// morvane1._morvane1, the extension under the morvane1 package: the
// simulation core without any window, with exact 80-bit values in numpy
// longdouble. Reading and writing state files, the easy square, the record
// as bytes, the programs' number text and the history file.
#include <pybind11/pybind11.h>

#include <cstring>
#include <string>

#include "app/state_io.h"
#include "core/number_text.h"
#include "core/version.h"
#include "figures/figures.h"
#include "persist/state_file.h"
#include "py_checked_call.h"
#include "py_errors.h"
#include "py_float_mode.h"
#include "py_replacing_file.h"
#include "py_state.h"
#include "py_values.h"

namespace {

// os.fspath accepts str, bytes or a path-like object. The converted object is kept as `shown`, so
// a FileError names the path in the form the caller gave it.
PyState Load(const py::object& path) {
    const py::object shown = py::module_::import("os").attr("fspath")(path);
    const std::string p = FsPath(shown);
    PyState st = EmptyState();
    try {
        // The GIL is released only for the file read. When IoError leaves the try block, the
        // release object is destroyed and the GIL is taken back before the handler runs, so
        // RaiseIoError can build Python objects.
        py::gil_scoped_release nogil;
        LoadStateFile(p, st.s, st.record);
    } catch (const IoError& e) {
        RaiseIoError(e, shown);
    }
    return st;
}

PyState Square(const py::object& dt) {
    PyState st = EmptyState();
    // The state starts empty and the figure is built into it before dt is set.
    BuildFigure(st.s, FigureState{false, 1});
    // dt is assigned after BuildFigure, so the caller's value is the one the state keeps. ToExt80
    // names "dt" in its conversion errors.
    st.s.dt = ToExt80(dt, "dt");
    return st;
}

PyState FromBytes(const py::object& b) {
    // Only byte objects: bytes(3784) would make zeros of an int, and an
    // array's buffer holds its elements, whatever their type.
    if (!PyBytes_Check(b.ptr()) && !PyByteArray_Check(b.ptr()) && !PyMemoryView_Check(b.ptr()))
        throw py::type_error("from_bytes takes bytes, bytearray or memoryview, got " +
                             py::str(py::type::handle_of(b).attr("__name__")).cast<std::string>());
    // tobytes() copies any of the three accepted kinds into one contiguous string. A strided
    // memoryview is flattened in C order.
    const std::string bytes = py::memoryview(b).attr("tobytes")().cast<std::string>();
    // The length must match the record size exactly. Unlike load, which reads only the first 3784
    // bytes, longer input is refused here rather than cut.
    if (bytes.size() != kTaonRecordSize)
        throw py::value_error("a state record is 3784 bytes, got " + std::to_string(bytes.size()));
    TaonFileRecord r;
    // The memcpy cannot overrun, because the size check above makes both buffers exactly
    // kTaonRecordSize bytes.
    std::memcpy(r.bytes.data(), bytes.data(), kTaonRecordSize);
    return PyStateFromRecord(r);
}

std::string NumberText(const py::object& x, const std::string& separator) {
    // The check counts bytes, not characters. "," passes, but a two-byte UTF-8 character such as
    // "·" has size 2 and is refused.
    if (separator.size() != 1) throw py::value_error("separator must be one ASCII character");
    // The text depends on the value computed in the thread's float mode, so a changed control word
    // is refused rather than printed differently.
    RequireDefaultFloatMode("number_text()");
    return FloatToText(ToExt80(x, "x"), separator[0]);
}

}  // namespace

PYBIND11_MODULE(_morvane1, m) {
    m.doc() = R"(Morvane1's simulation core for Python: load, step and save taon states
with the same bits as the window program and morvane1-cli. Positions,
velocities and parameters are numpy longdouble, the same 80-bit extended
format the simulation computes in, so nothing is rounded on the way.)";

    // numpy is imported before anything is defined, so a missing numpy makes the module's import
    // fail here.
    py::module_::import("numpy");
    m.attr("__version__") = kProgramVersion;
    DefineErrors(m);
    // The classes and functions are named for the package that shows them
    // (morvane1.State in every message, not the extension's inner name).
    const py::object inner = m.attr("__name__");
    // Everything defined while __name__ is "morvane1" reports that name, so messages show
    // morvane1.State.
    m.attr("__name__") = "morvane1";
    DefineState(m);
    DefineHistoryFile(m);
    DefineReplacingFile(m);
    DefineCheckedCall(m);

    m.def("load", &Load, py::arg("path"),
          R"(Reads a state file (its first 3784 bytes) and returns the State, with
step_counter 0. Errors raise morvane1.FileError (an OSError), str() "path:
text", whose strerror is the programs' text and filename the path; it is
also a FileNotFoundError ("File not found", "Path not found") or a
PermissionError ("File access denied") where the system's error number says
so ("Read beyond end of file" for a file shorter than the record, "Not a
regular file" for a folder, device or pipe have none).)");

    // The default is the extended value of 0.001L. Its shown repr is '0.001', which matches
    // square("0.001").
    m.def("square", &Square, py::arg_v("dt", LongDouble(0.001L), "'0.001'"),
          R"(The easy square: taons 1 to 4 at the corners of a square, at rest, with
A1 = 1, B1 = 2.718, A2 = A3 = 1, B2 = B3 = 0.3, C2 = C3 = 0.671,
D2 = D3 = 1.2. dt is a numpy longdouble, an int, a float (taken exactly as
the double it is) or a text read as the programs read it; the default is
the extended value nearest to 0.001, as "morvane1-cli square --dt 0.001".
A Python float is the double it is, as np.longdouble(0.001) gives, which is
not the extended value nearest to 0.001: square(0.001) differs from square(),
while square("0.001") equals it and equals morvane1-cli's --dt 0.001.)");

    m.def("from_bytes", &FromBytes, py::arg("b"),
          "The State held by a 3784-byte state file record (bytes, bytearray or memoryview).");

    m.def("number_text", &NumberText, py::arg("x"), py::arg("separator") = ".",
          R"(The programs' number text of x: 15 significant digits, trailing zeros
dropped, fixed notation for decimal exponents -3 to 15, else d.dddE[-]x;
"INF", "-INF", "NAN". x is taken as State's reals are (a longdouble, an
int, a float or a text).)");

    // The inner name is restored so the extension module itself keeps its own name.
    m.attr("__name__") = inner;
}
