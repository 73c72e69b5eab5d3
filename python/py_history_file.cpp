// morvane1._HistoryFile: the history library's file seen from Python, under
// morvane1.History (written in Python). Reads list and fetch snapshots as
// the file holds them now; append and flush record as the programs do.
#include <pybind11/stl.h>

#include <memory>
#include <string>
#include <vector>

#include "history/history_file.h"
#include "history/history_switches.h"
#include "py_errors.h"
#include "py_history_file.h"
#include "py_state.h"
#include "py_values.h"

namespace {

struct PyHistoryFile {
    std::unique_ptr<HistoryFile> file;
    py::object shown;  // the path as given, for errors

    HistoryFile& Open() const {
        if (!file) throw py::value_error("the history is closed");
        return *file;
    }
};

py::dict SwitchesDict(const StepSwitches& sw) {
    py::dict d;
    d["rovozivu"] = sw.Rovozivu;
    d["cool"] = sw.Cool;
    d["blockade"] = sw.Blockade;
    d["pe_out"] = sw.PeOut;
    d["pes1_out"] = sw.Pes1Out;
    d["pes2_out"] = sw.Pes2Out;
    return d;
}

// Runs f, turning the library's HistoryError into morvane1.HistoryError.
template <class F>
auto Guarded(const PyHistoryFile& h, F f) {
    try {
        return f(h.Open());
    } catch (const HistoryError& e) {
        RaiseHistoryError(e.what(), h.shown, e.sysErrno);
    }
}

}  // namespace

HistoryFile& RecordingFileOf(const py::handle& historyFile) { return py::cast<PyHistoryFile&>(historyFile).Open(); }

void DefineHistoryFile(py::module_& m) {
    py::class_<PyHistoryFile>(m, "_HistoryFile", "The history file under morvane1.History.")
        .def(py::init([](const py::object& path, bool record) {
                 PyHistoryFile h;
                 h.shown = path;
                 const std::string p = FsPath(path);
                 try {
                     py::gil_scoped_release nogil;
                     h.file = std::make_unique<HistoryFile>(p, record ? HistoryFile::Mode::Record
                                                                      : HistoryFile::Mode::Read);
                 } catch (const HistoryError& e) {
                     RaiseHistoryError(e.what(), path, e.sysErrno);
                 }
                 return h;
             }),
             py::arg("path"), py::arg("record"))
        .def("steps", [](const PyHistoryFile& h) { return Guarded(h, [](HistoryFile& f) { return f.Steps(); }); })
        .def("has", [](const PyHistoryFile& h, std::int64_t step) {
            return Guarded(h, [&](HistoryFile& f) { return f.Has(step); });
        })
        .def("read",
             [](const PyHistoryFile& h, std::int64_t step) {
                 return Guarded(h, [&](HistoryFile& f) {
                     const HistorySnapshot snap = f.Read(step);
                     PyState st = PyStateFromRecord(snap.record);
                     st.stepCounter = snap.info.step;
                     return py::make_tuple(snap.info.step, SwitchesDict(SwitchesFromText(snap.info.switches)),
                                           std::move(st));
                 });
             })
        .def("created_at", [](const PyHistoryFile& h) { return Guarded(h, [](HistoryFile& f) { return f.CreatedAt(); }); })
        .def(
            "append",
            [](const PyHistoryFile& h, PyState& st, bool rovozivu, bool cool, bool blockade, bool peOut,
               bool pes1Out, bool pes2Out) {
                CheckIdle(st);
                const StepSwitches sw{rovozivu, peOut, pes1Out, pes2Out, cool, blockade};
                Guarded(h, [&](HistoryFile& f) {
                    PackTaonRecord(st.s, st.record);
                    f.Append(st.stepCounter, st.record, SwitchesText(sw));
                    return 0;
                });
            },
            py::arg("state"), py::kw_only(), py::arg("rovozivu") = false, py::arg("cool") = false,
            py::arg("blockade") = false, py::arg("pe_out") = false, py::arg("pes1_out") = false,
            py::arg("pes2_out") = false)
        .def("flush", [](const PyHistoryFile& h) { Guarded(h, [](HistoryFile& f) { f.Flush(); return 0; }); })
        .def("close", [](PyHistoryFile& h) {
            std::unique_ptr<HistoryFile> f = std::move(h.file);
            if (!f) return;
            try {
                f->Flush();
            } catch (const HistoryError& e) {
                RaiseHistoryError(e.what(), h.shown, e.sysErrno);
            }
        });
}
