// morvane1._ReplacingFile over ReplacingFile: opened on a path (checks the
// target and makes the temporary file beside it), written in pieces without
// the interpreter lock, put in place by commit(); closed or collected
// without commit, it removes the temporary file and the target stays as it
// was. Errors raise the OSError subclasses of the module's file errors.
// One object is used by one thread at a time.
#include "py_replacing_file.h"

#include <memory>
#include <string>
#include <string_view>

#include "persist/atomic_write.h"
#include "py_values.h"

namespace {

struct PyReplacingFile {
    std::unique_ptr<ReplacingFile> file;
    py::object shown;  // the path as given, for errors

    ReplacingFile& Open() const {
        if (!file) throw py::value_error("the output is closed");
        return *file;
    }
};

template <class F>
void Guarded(const PyReplacingFile& f, F fn) {
    try {
        fn(f.Open());
    } catch (const IoError& e) {
        RaiseIoError(e, f.shown);
    }
}

}  // namespace

void DefineReplacingFile(py::module_& m) {
    py::class_<PyReplacingFile>(m, "_ReplacingFile", "An output written through the programs' safe replace.")
        .def(py::init([](const py::object& path) {
                 PyReplacingFile f;
                 f.shown = py::module_::import("os").attr("fspath")(path);
                 const std::string p = FsPath(f.shown);
                 try {
                     py::gil_scoped_release nogil;
                     f.file = std::make_unique<ReplacingFile>(p);
                 } catch (const IoError& e) {
                     RaiseIoError(e, f.shown);
                 }
                 return f;
             }),
             py::arg("path"))
        .def("write",
             [](const PyReplacingFile& f, const py::bytes& data) {
                 const std::string_view bytes = data;
                 Guarded(f, [&](ReplacingFile& out) {
                     py::gil_scoped_release nogil;
                     out.Write(bytes);
                 });
             })
        .def("commit",
             [](PyReplacingFile& f) {
                 Guarded(f, [](ReplacingFile& out) {
                     py::gil_scoped_release nogil;
                     out.Commit();
                 });
                 f.file.reset();
             })
        .def("close", [](PyReplacingFile& f) { f.file.reset(); });
}
