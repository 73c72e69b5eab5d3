// morvane1._HistoryFile: the history library's file seen from Python, under
// morvane1.History (written in Python). Reads list and fetch snapshots as
// the file holds them now, through the same reader and checks as the
// command-line tool (checksums, step order, record length); lookups of one
// step answer from the table's index; append records as the programs do and
// refuses to mix another run into the history.
#include <pybind11/stl.h>

#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "analysis/web_page.h"
#include "history/history_file.h"
#include "history/history_recorder.h"
#include "history/history_switches.h"
#include "history/snapshot_extxyz.h"
#include "py_history_arrays.h"
#include "py_errors.h"
#include "py_float_mode.h"
#include "py_history_file.h"
#include "py_state.h"
#include "py_values.h"

namespace {

struct PyHistoryFile {
    std::unique_ptr<HistoryFile> file;
    py::object shown;  // the path as given, for errors
    pid_t owner = getpid();  // the process that opened it
    // A step() of this thread records into it (the GIL guards both).
    bool recording = false;
    std::thread::id recorder;

    PyHistoryFile() = default;
    PyHistoryFile(PyHistoryFile&&) = default;
    PyHistoryFile& operator=(PyHistoryFile&&) = default;
    ~PyHistoryFile() {
        // A forked child must not close (and so commit or checkpoint) the
        // parent's connection: it lets it go untouched.
        if (file && getpid() != owner) static_cast<void>(file.release());
    }

    // Raises unless this thread may use the file now.
    void CheckUse() const {
        if (getpid() != owner)
            throw std::runtime_error("the history was opened by another process (this one was forked from it); "
                                     "open it again in this process");
        if (recording && std::this_thread::get_id() != recorder)
            throw std::runtime_error("the history is being recorded into by another thread");
    }
    HistoryFile& Open() const {
        CheckUse();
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

py::tuple SnapshotTuple(const HistorySnapshot& snap) {
    PyState st = PyStateFromRecord(snap.record);
    st.stepCounter = snap.info.step;
    return py::make_tuple(snap.info.step, SwitchesDict(SwitchesFromText(snap.info.switches)), std::move(st));
}

py::object StepOrNone(const std::optional<std::int64_t>& step) {
    return step ? py::object(py::int_(*step)) : py::object(py::none());
}

// Runs f, turning the library's HistoryError into morvane1.HistoryError.
template <class F>
auto Guarded(const PyHistoryFile& h, F f) {
    try {
        return f(h.Open());
    } catch (const HistoryError& e) {
        RaiseHistoryError(e, h.shown);
    }
}

}  // namespace

HistoryRecordingUse::HistoryRecordingUse(const py::handle& historyFile)
    : keep_(py::reinterpret_borrow<py::object>(historyFile)) {
    PyHistoryFile& h = py::cast<PyHistoryFile&>(keep_);
    file_ = &h.Open();
    if (h.recording) throw std::runtime_error("the history is being recorded into by another step()");
    h.recording = true;
    h.recorder = std::this_thread::get_id();
    busy_ = &h.recording;
}

HistoryRecordingUse::~HistoryRecordingUse() { *busy_ = false; }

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
                     RaiseHistoryError(e, path);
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
                 return Guarded(h, [&](HistoryFile& f) { return SnapshotTuple(f.Read(step)); });
             })
        .def("first_from",
             [](const PyHistoryFile& h, std::int64_t step) {
                 return Guarded(h, [&](HistoryFile& f) { return StepOrNone(f.FirstStepFrom(step)); });
             })
        .def("last_up_to",
             [](const PyHistoryFile& h, std::int64_t step) {
                 return Guarded(h, [&](HistoryFile& f) { return StepOrNone(f.LastStepUpTo(step)); });
             })
        .def("count_if_current",
             [](const PyHistoryFile& h) {
                 return Guarded(h, [](HistoryFile& f) { return StepOrNone(f.CountIfCurrent()); });
             })
        .def("change_mark",
             [](const PyHistoryFile& h) { return Guarded(h, [](HistoryFile& f) { return f.ChangeMark(); }); })
        .def("meta",
             [](const PyHistoryFile& h, const std::string& key) {
                 return TextOfBytes(Guarded(h, [&](HistoryFile& f) { return f.MetaValue(key); }));
             })
        .def("read_range",
             // The snapshots with from <= step <= to, in step order, read
             // with the listing's checks.
             [](const PyHistoryFile& h, std::int64_t from, std::int64_t to) {
                 return Guarded(h, [&](HistoryFile& f) {
                     py::list out;
                     f.ForEach(from, to, [&](const HistorySnapshot& snap) { out.append(SnapshotTuple(snap)); });
                     return out;
                 });
             })
        .def("block",
             [](const PyHistoryFile& h, const std::vector<std::int64_t>& steps, const std::vector<int>& rows,
                bool useRange) {
                 return Guarded(h, [&](HistoryFile& f) { return ReadSnapshotBlock(f, steps, rows, useRange); });
             })
        .def("step_dts",
             [](const PyHistoryFile& h, std::int64_t lo, std::int64_t hi) {
                 return Guarded(h, [&](HistoryFile& f) { return ReadStepDts(f, lo, hi); });
             })
        .def("extxyz",
             // The extended XYZ frames of the snapshots from..to, of the
             // slots marked in `slots` (60 flags), as the command line's
             // export writes them.
             [](const PyHistoryFile& h, std::int64_t from, std::int64_t to, const std::vector<bool>& slots) {
                 RequireDefaultFloatMode("History.to_extxyz()");
                 SlotSelection wanted{};
                 for (int k = 1; k <= kMaxTaons; ++k) wanted[k] = slots.at(k - 1);
                 std::string text = Guarded(h, [&](HistoryFile& f) {
                     std::string t;
                     f.ForEach(from, to, [&](const HistorySnapshot& snap) { AppendSnapshotExtxyz(snap, wanted, t); });
                     return t;
                 });
                 return py::bytes(text);
             })
        .def("web_page",
             // The web page of the snapshots from..to (every k-th, of the
             // slots marked in `slots`), written to `path` through the safe
             // replace, or returned as bytes when path is None; with what
             // the page holds (frames, stride, message, bytes).
             [](const PyHistoryFile& h, std::int64_t from, std::int64_t to, const std::vector<std::int64_t>& only,
                int every, const std::vector<bool>& slots,
                const std::string& title, int label, bool trails, int trailLength, bool compact, std::size_t maxFrames,
                const py::object& path) {
                 WebPageOptions o;
                 o.firstStep = from;
                 o.lastStep = to;
                 o.only = only;
                 o.every = every;
                 for (int k = 1; k <= kMaxTaons; ++k) o.shownSlots[k] = slots.at(k - 1);
                 o.title = title;
                 o.label = static_cast<WebLabel>(std::clamp(label, 0, 2));
                 o.trails = trails;
                 o.trailLength = trailLength;
                 o.compact = compact;
                 o.maxFrames = maxFrames;
                 WebPageResult r;
                 std::string page;
                 const bool toFile = !path.is_none();
                 const std::string target = toFile ? FsPath(path) : std::string();
                 try {
                     Guarded(h, [&](HistoryFile& f) {
                         py::gil_scoped_release nogil;
                         if (toFile) WriteWebPage(f, o, target, &r);
                         else page = BuildWebPage(f, o, &r);
                         return 0;
                     });
                 } catch (const IoError& e) {
                     RaiseIoError(e, path);
                 } catch (const std::invalid_argument& e) {
                     throw py::value_error(e.what());
                 }
                 py::dict info;
                 info["frames"] = r.frames;
                 info["in_range"] = r.inRange;
                 info["stride"] = r.stride;
                 info["exact_every"] = r.exactEvery;
                 info["message"] = r.message;
                 info["bytes"] = r.bytes;
                 return py::make_tuple(toFile ? py::object(py::none()) : py::object(py::bytes(page)), info);
             })
        .def("created_at",
             [](const PyHistoryFile& h) { return TextOfBytes(Guarded(h, [](HistoryFile& f) { return f.CreatedAt(); })); })
        .def(
            "append",
            // A history holds one run: the rule and the recorder of a run's
            // start (another run's state at a step recorded, before later
            // snapshots, after the last one, or the same state with other
            // switches where later steps follow is refused) unless dropLater
            // asks to drop the snapshots from that step on.
            [](const PyHistoryFile& h, PyState& st, bool rovozivu, bool cool, bool blockade, bool peOut,
               bool pes1Out, bool pes2Out, bool dropLater) {
                CheckIdle(st);
                const StepSwitches sw{rovozivu, peOut, pes1Out, pes2Out, cool, blockade};
                Guarded(h, [&](HistoryFile& f) {
                    const std::int64_t step = st.stepCounter;
                    try {
                        HistoryRecorder(f, 1).Place(step, st.s, sw, dropLater ? StartRule::DropLater : StartRule::Refuse,
                                                    st.record);
                    } catch (const HistoryError& e) {
                        if (e.kind != HistoryError::Kind::Conflict) throw;
                        const std::string what = f.FirstStepFrom(step)
                                                     ? "drops the snapshots from step " + std::to_string(step) +
                                                           " on and records this state"
                                                     : "records this state after them all the same";
                        throw HistoryError(HistoryError::Kind::Conflict, e.path,
                                           std::string(e.what()) + "; append(..., drop_later=True) " + what);
                    }
                    return 0;
                });
            },
            py::arg("state"), py::kw_only(), py::arg("rovozivu") = false, py::arg("cool") = false,
            py::arg("blockade") = false, py::arg("pe_out") = false, py::arg("pes1_out") = false,
            py::arg("pes2_out") = false, py::arg("drop_later") = false)
        .def("flush", [](const PyHistoryFile& h) { Guarded(h, [](HistoryFile& f) { f.Flush(); return 0; }); })
        .def("closed", [](const PyHistoryFile& h) { return !h.file; })
        .def("close", [](PyHistoryFile& h) {
            h.CheckUse();
            if (h.recording) throw std::runtime_error("the history is being recorded into; close it after the run");
            std::unique_ptr<HistoryFile> f = std::move(h.file);
            if (!f) return;
            try {
                f->Flush();
            } catch (const HistoryError& e) {
                RaiseHistoryError(e, h.shown);
            }
        });
}
