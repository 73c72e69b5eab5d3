// morvane1.History: reading a run history file (the SQLite file of recorded
// snapshots) from Python. Each snapshot comes as (step, switches, State):
// the switches as the keyword arguments of State.step(), the State as read
// from the snapshot's record with step_counter = step. Reads only; the
// history is recorded by the programs.
#include <pybind11/stl.h>

#include <memory>
#include <string>
#include <vector>

#include "history/history_file.h"
#include "history/history_switches.h"
#include "py_errors.h"
#include "py_state.h"
#include "py_values.h"

namespace {

// Holds the opened file and the path text kept for messages. A null file means close() or __exit__
// has run. Every reading method goes through Open(), so a closed history raises ValueError instead
// of using the file.
struct PyHistory {
    std::unique_ptr<HistoryFile> file;
    std::string shownPath;

    HistoryFile& Open() const {
        if (!file) throw py::value_error("the history is closed");
        return *file;
    }
};

// The keys are State.step()'s keyword names, so a snapshot's dict can be passed back as
// state.step(n, **switches).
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

// Has() is asked first, so that a step without a snapshot raises KeyError, as a Python mapping
// does. Only HistoryError is caught and turned into morvane1.HistoryError. The ValueError of a
// closed history and the KeyError from here pass through unchanged.
py::tuple Snapshot(const PyHistory& h, std::int64_t step) {
    try {
        HistoryFile& f = h.Open();
        if (!f.Has(step)) throw py::key_error("no snapshot of step " + std::to_string(step));
        const HistorySnapshot snap = f.Read(step);
        PyState st = PyStateFromRecord(snap.record);
        // step_counter is set to the snapshot's step, so that time (step_counter * dt) and later
        // step() calls continue from the recorded step.
        st.stepCounter = snap.info.step;
        return py::make_tuple(snap.info.step, SwitchesDict(SwitchesFromText(snap.info.switches)), std::move(st));
    } catch (const HistoryError& e) {
        RaiseHistoryError(e.what());
    }
}

// The step numbers as the file lists them now, with library errors turned into
// morvane1.HistoryError. The iterator takes this list once, when __iter__ runs.
std::vector<std::int64_t> Steps(const PyHistory& h) {
    try {
        return h.Open().Steps();
    } catch (const HistoryError& e) {
        RaiseHistoryError(e.what());
    }
}

// Walks the steps the file held when the iteration began.
struct HistoryIterator {
    // Holding the History's Python object keeps its PyHistory and file alive as long as the
    // iterator exists, even when the History itself is no longer referenced. A close() in between
    // still makes the next __next__ raise ValueError through Open().
    py::object owner;  // keeps the History alive
    // The step list copied when __iter__ ran. Each __next__ then reads its snapshot by number, so
    // a step that has vanished since then raises KeyError only when it is reached.
    std::vector<std::int64_t> steps;
    // Index into steps of the next snapshot to give. Reaching steps.size() ends the iteration.
    std::size_t next = 0;
};

}  // namespace

void DefineHistory(py::module_& m) {
    py::class_<HistoryIterator>(m, "_HistoryIterator")
        .def("__iter__", [](py::object self) { return self; })
        .def("__next__", [](HistoryIterator& it) {
            if (it.next >= it.steps.size()) throw py::stop_iteration();
            // The index advances before Snapshot reads the step. So if that read raises, a later
            // __next__ moves on to the following step instead of repeating the failed one.
            return Snapshot(it.owner.cast<const PyHistory&>(), it.steps[it.next++]);
        });

    py::class_<PyHistory>(m, "History", R"(A run history file (".mrvh", SQLite) recorded by the programs, read-only.

len(h) is the number of snapshots; h[step] is the snapshot of that step and
iterating gives every snapshot in step order, each as (step, switches,
State): switches is a dict of State.step()'s keyword arguments (rovozivu,
cool, blockade, pe_out, pes1_out, pes2_out) in force for that step, so
state.step(n, **switches) continues the run with the same bits; the State
is the state after that step, with step_counter = step. `step in h` tells
whether a step was recorded. Errors raise morvane1.HistoryError.
Usable as a context manager; close() releases the file.)")
        .def(py::init([](const py::object& path) {
                 // os.fspath accepts str, bytes or any path-like object. Its result is kept as
                 // text for the path property and repr, and FsPath turns it into the path the file
                 // library opens.
                 const py::object shown = py::module_::import("os").attr("fspath")(path);
                 PyHistory h;
                 h.shownPath = py::str(shown).cast<std::string>();
                 try {
                     // The file is opened in Read mode only. A file that cannot be opened raises
                     // morvane1.HistoryError, and no History object is made.
                     h.file = std::make_unique<HistoryFile>(FsPath(shown), HistoryFile::Mode::Read);
                 } catch (const HistoryError& e) {
                     RaiseHistoryError(e.what());
                 }
                 return h;
             }),
             py::arg("path"), "Opens an existing history file for reading.")
        .def("__len__", [](const PyHistory& h) { return h.Open().Count(); })
        .def("__contains__", [](const PyHistory& h, std::int64_t step) { return h.Open().Has(step); })
        .def("__getitem__", &Snapshot, py::arg("step"))
        .def("__iter__",
             [](py::object self) {
                 // The iterator receives the History object itself rather than a reference to its
                 // PyHistory, so that its owner field keeps the History alive.
                 return HistoryIterator{self, Steps(self.cast<const PyHistory&>()), 0};
             })
        .def("steps", &Steps, "The recorded step numbers, ascending.")
        .def_property_readonly(
            "created_at",
            [](const PyHistory& h) {
                try {
                    return h.Open().CreatedAt();
                } catch (const HistoryError& e) {
                    RaiseHistoryError(e.what());
                }
            },
            "When the history was created (ISO 8601 UTC text).")
        .def_property_readonly("path", [](const PyHistory& h) { return h.shownPath; }, "The path given.")
        .def("close", [](PyHistory& h) { h.file.reset(); }, "Closes the file; the history cannot be read afterwards.")
        .def("__enter__", [](py::object self) { return self; })
        .def("__exit__", [](PyHistory& h, py::args) { h.file.reset(); })
        .def("__repr__", [](const PyHistory& h) {
            // py::repr quotes the path as Python would. A closed history shows "closed" instead of
            // asking a null file for its count.
            return "<morvane1.History " + py::repr(py::str(h.shownPath)).cast<std::string>() +
                   (h.file ? ": " + std::to_string(h.file->Count()) + " snapshots>" : ", closed>");
        });
}
