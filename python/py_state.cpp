// morvane1.State: the simulation state seen from Python. Arrays and reals
// are copies in numpy longdouble, bit for bit (arrays read-only, so that a
// write into a copy cannot pass for a change of the state); writing
// positions or velocities sets the per-step copies as loading a state file
// does. The physical quantities come from the law and the graphs' analysis
// functions, so they are the values the programs compute.
#include "py_state.h"
#include "py_history_file.h"

#include <pybind11/numpy.h>

#include <cstring>
#include <limits>
#include <vector>
#include <string>

#include "app/state_io.h"
#include "analysis/quantities.h"
#include "core/law.h"
#include "core/number_text.h"
#include "py_errors.h"
#include "py_float_mode.h"
#include "py_values.h"

namespace {

// One real field of SimState, exposed as a Python property. The member pointer lets a single loop
// in DefineState define the getter and setter of all eleven.
struct Param {
    const char* name;
    Ext80 SimState::*field;
    const char* doc;
};

// Properties are defined in this order, and each doc becomes the docstring of its property.
const Param kParams[] = {
    {"dt", &SimState::dt,
     "The time step, a numpy longdouble. A text is read as the programs read it:\n"
     "s.dt = \"0.001\" gives the extended value nearest to 0.001, as morvane1-cli's\n"
     "--dt 0.001; a Python float is taken as the double it is (numpy's rule,\n"
     "np.longdouble(0.001)), a different value."},
    {"A1", &SimState::A1, "Parameter A1 of group PE (slots 1..20), a numpy longdouble."},
    {"B1", &SimState::B1, "Parameter B1 of group PE (slots 1..20), a numpy longdouble."},
    {"A2", &SimState::A2, "Parameter A2 of group PES1 (slots 21..40), a numpy longdouble."},
    {"B2", &SimState::B2, "Shell parameter B2 of group PES1 (slots 21..40), a numpy longdouble."},
    {"C2", &SimState::C2, "Shell parameter C2 of group PES1 (slots 21..40), a numpy longdouble."},
    {"D2", &SimState::D2, "Shell parameter D2 of group PES1 (slots 21..40), a numpy longdouble."},
    {"A3", &SimState::A3, "Parameter A3 of group PES2 (slots 41..60), a numpy longdouble."},
    {"B3", &SimState::B3, "Shell parameter B3 of group PES2 (slots 41..60), a numpy longdouble."},
    {"C3", &SimState::C3, "Shell parameter C3 of group PES2 (slots 41..60), a numpy longdouble."},
    {"D3", &SimState::D3, "Shell parameter D3 of group PES2 (slots 41..60), a numpy longdouble."},
};

// PackTaonRecord writes st.s into st.record in place before the bytes are taken. That way the
// result follows every change made through the properties, and it is why st is not const.
py::bytes ToBytes(PyState& st) {
    PackTaonRecord(st.s, st.record);
    return py::bytes(reinterpret_cast<const char*>(st.record.bytes.data()), st.record.bytes.size());
}

// Counts slots 1 to 60 whose presence byte is nonzero, so a byte of 2 counts as present just as 1
// does.
int PresentCount(const PyState& st) {
    int n = 0;
    for (int k = 1; k <= kMaxTaons; ++k) n += st.s.Present[k] != 0;
    return n;
}

// The array as a read-only StateArray named for its property.
py::object ReadOnly(py::array a, const char* name) {
    // The read_only function is imported on first use and kept for the life of the process.
    // release() leaves the static handle owning a reference, so the object stays valid across
    // calls.
    static py::handle readOnly = py::object(py::module_::import("morvane1._arrays").attr("read_only")).release();
    return readOnly(std::move(a), name);
}

// A whole number from Python: an int or an object with __index__, never a
// bool (True would pass for 1).
long long WholeNumber(py::handle v, const char* what) {
    // bool is a subclass of int in Python, so it is refused first. PyIndex_Check then accepts int
    // and types with __index__, such as numpy.int64, and refuses float.
    if (PyBool_Check(v.ptr()) || !PyIndex_Check(v.ptr()))
        throw py::type_error(std::string(what) + " takes an int, got " +
                             py::str(py::type::handle_of(v).attr("__name__")).cast<std::string>());
    // reinterpret_steal takes ownership of the new reference PyNumber_Index returns, so it is
    // released when i goes out of scope.
    const py::int_ i = py::reinterpret_steal<py::int_>(PyNumber_Index(v.ptr()));
    int overflow = 0;
    // When the value does not fit, overflow is set to +1 or -1 instead of raising. The clamped end
    // then fails the caller's range check, such as step_counter's.
    const long long n = PyLong_AsLongLongAndOverflow(i.ptr(), &overflow);
    // Beyond 64 bits: the nearest end, which every range check refuses.
    if (overflow != 0) return overflow > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
    return n;
}

// Fields are set by name, so this parameter order, the order of step()'s keywords, need not follow
// the order of StepSwitches' fields.
StepSwitches Switches(bool rovozivu, bool cool, bool blockade, bool peOut, bool pes1Out, bool pes2Out) {
    StepSwitches sw;
    sw.Rovozivu = rovozivu;
    sw.Cool = cool;
    sw.Blockade = blockade;
    sw.PeOut = peOut;
    sw.Pes1Out = pes1Out;
    sw.Pes2Out = pes2Out;
    return sw;
}

// An empty QuantityValue becomes NaN, so Python always receives a longdouble. The docstrings give
// the cases: no taon present, or a sum that is not finite.
Ext80 NanOr(const QuantityValue& v) { return v ? *v : std::numeric_limits<Ext80>::quiet_NaN(); }

// Writes the state file, refusing while a step() runs on the state; file errors become the
// module's OSError subclasses with the path as given.
void Save(PyState& st, const py::object& path) {
    CheckIdle(st);
    const py::object shown = py::module_::import("os").attr("fspath")(path);
    const std::string p = FsPath(shown);
    // Copies, written without the interpreter lock while other threads may
    // change the state; the record keeps its padding bytes.
    const SimState s = st.s;
    TaonFileRecord r = st.record;
    try {
        py::gil_scoped_release nogil;
        // SaveStateFile runs without the GIL on the local copies s and r. Another thread may take
        // the GIL and change st meanwhile, and the file still gets one consistent state.
        SaveStateFile(p, s, r);
    } catch (const IoError& e) {
        RaiseIoError(e, shown);
    }
    // The record as SaveStateFile left it is stored back in the state, so later packing starts
    // from it.
    st.record = r;
}

}  // namespace

// Only TaonCount and StopFlag are set; every other field keeps PyState's default, so no slot is
// present.
PyState EmptyState() {
    PyState st;
    st.s.TaonCount = kMaxTaons;
    st.s.StopFlag = 1;
    return st;
}

// The record is kept next to the decoded state, so later packing for to_bytes and save starts from
// the bytes that were read. stepCounter keeps its default, and callers that know the step set it
// afterwards, as the history readers do.
PyState PyStateFromRecord(const TaonFileRecord& r) {
    PyState st;
    st.record = r;
    st.s = StateFromRecord(r);
    return st;
}

// busy is set while a step() runs on the state with the GIL released. The accessors call this
// first, so they raise RuntimeError instead of reading or writing a state in the middle of a step.
void CheckIdle(const PyState& st) {
    if (st.busy) throw std::runtime_error("the state is being stepped by another thread");
}

void DefineState(py::module_& m) {
    py::class_<PyState> cls(m, "State", R"(One simulation state: 60 taon slots with positions, velocities and
presence flags, the interaction parameters A1 .. D3, the time step dt and
the step counter. Reals are numpy longdouble, the same 80-bit extended
format the programs compute in; every value read or written keeps its bits.

State() is an empty state (everything zero); morvane1.load, morvane1.square
and morvane1.from_bytes give filled ones.)");

    cls.def(py::init(&EmptyState), "An empty state: no taon present, every real zero.");

    cls.def_property(
        "pos",
        [](const PyState& st) {
            CheckIdle(st);
            // Each call builds a fresh read-only copy, so s.pos[0, 0] = 5 raises instead of
            // changing a copy that the state would never see.
            return ReadOnly(SlotRows(st.s.PosX, st.s.PosY, st.s.PosZ), "pos");
        },
        [](PyState& st, py::handle v) {
            CheckIdle(st);
            SlotReals x{}, y{}, z{};
            // ReadSlotRows fills x, y and z or raises; the state is written only after it returns,
            // so a rejected array leaves the positions as they were.
            ReadSlotRows(v, "pos", x, y, z);
            // Pos, NewPos and Shown all take the same values, as loading a state file sets them,
            // so no earlier per-step copy outlives the assignment.
            st.s.PosX = st.s.NewPosX = st.s.ShownX = x;
            st.s.PosY = st.s.NewPosY = st.s.ShownY = y;
            st.s.PosZ = st.s.NewPosZ = st.s.ShownZ = z;
        },
        "Positions, a read-only copy: numpy longdouble array of shape (60, 3), row k-1 for slot k.\n"
        "To change one value: p = s.pos.copy(); p[0, 0] = 5; s.pos = p.\n"
        "Assigning an array of that shape (longdouble, or a dtype numpy casts to it safely, such as\n"
        "float64) sets the positions of all 60 slots (and the per-step copies, as loading a file\n"
        "does); another dtype raises TypeError, another shape ValueError.");
    cls.def_property(
        "vel",
        [](const PyState& st) {
            CheckIdle(st);
            return ReadOnly(SlotRows(st.s.VelX, st.s.VelY, st.s.VelZ), "vel");
        },
        [](PyState& st, py::handle v) {
            CheckIdle(st);
            SlotReals x{}, y{}, z{};
            ReadSlotRows(v, "vel", x, y, z);
            // Velocities have no Shown copy, so only Vel and NewVel are set.
            st.s.VelX = st.s.NewVelX = x;
            st.s.VelY = st.s.NewVelY = y;
            st.s.VelZ = st.s.NewVelZ = z;
        },
        "Velocities, a read-only copy: numpy longdouble array of shape (60, 3), row k-1 for slot k.\n"
        "To change one value: v = s.vel.copy(); v[0, 0] = 5; s.vel = v.\n"
        "Assigning an array of that shape (longdouble, or a dtype numpy casts to it safely, such as\n"
        "float64) sets the velocities of all 60 slots (and the per-step copies); another dtype\n"
        "raises TypeError, another shape ValueError.");
    cls.def_property(
        "present",
        [](const PyState& st) {
            CheckIdle(st);
            // SlotFlagArray gives the raw uint8 bytes. astype(bool) maps every nonzero byte to
            // True, so present hides values that present_bytes shows.
            return ReadOnly(SlotFlagArray(st.s.Present).attr("astype")(py::dtype::of<bool>()), "present");
        },
        [](PyState& st, py::handle v) {
            CheckIdle(st);
            // This setter passes true and present_bytes' setter passes false. By the docstrings,
            // only this one also accepts a bool array.
            ReadSlotFlags(v, "present", st.s.Present, true);
        },
        "Presence flags, a read-only copy: numpy bool array of shape (60,), element k-1 for\n"
        "slot k, so s.pos[s.present] are the positions of the present taons. Assignable\n"
        "with a bool array (written as bytes 0 and 1) or a uint8 array (written as given)\n"
        "of shape (60,). The bytes themselves are present_bytes.");
    cls.def_property(
        "present_bytes",
        [](const PyState& st) {
            CheckIdle(st);
            return ReadOnly(SlotFlagArray(st.s.Present), "present_bytes");
        },
        [](PyState& st, py::handle v) {
            CheckIdle(st);
            ReadSlotFlags(v, "present_bytes", st.s.Present, false);
        },
        "The presence bytes as the record holds them, a read-only copy: numpy uint8 array\n"
        "of shape (60,); nonzero means present. Assignable with a uint8 array of that shape.");

    // The lambdas capture the member pointer and name by value, because p is a reference into the
    // loop. Each property keeps its own field after the loop ends.
    for (const Param& p : kParams) {
        cls.def_property(
            p.name,
            [f = p.field](const PyState& st) {
                CheckIdle(st);
                return LongDouble(st.s.*f);
            },
            [f = p.field, name = p.name](PyState& st, py::handle v) {
                CheckIdle(st);
                // ToExt80 reads the value by the rules in dt's docstring: text as the programs
                // parse it, a Python float as the double it is.
                st.s.*f = ToExt80(v, name);
            },
            p.doc);
    }

    cls.def_property(
        "step_counter",
        [](const PyState& st) {
            CheckIdle(st);
            return st.stepCounter;
        },
        [](PyState& st, py::handle v) {
            CheckIdle(st);
            const long long n = WholeNumber(v, "step_counter");
            // Negative values and anything above kMaxStepCounter are refused. A Python int beyond
            // 64 bits reaches this check as the clamped end from WholeNumber, so it is refused
            // too.
            if (n < 0 || n > kMaxStepCounter)
                throw py::value_error("step_counter is a whole number from 0 to " + std::to_string(kMaxStepCounter) +
                                      " (the programs' 32-bit step counter), got " + std::to_string(n));
            st.stepCounter = n;
        },
        "Steps done since the state was created or read (an int from 0 to 2147483647,\n"
        "the programs' 32-bit step counter); step() adds one per step and refuses to pass\n"
        "2147483647, as morvane1-cli refuses more steps.");

    cls.def_property_readonly(
        "time",
        [](const PyState& st) {
            CheckIdle(st);
            // The product below is computed in the extended format, so its bits depend on the x87
            // rounding and precision. The mode is therefore checked before computing it.
            RequireDefaultFloatMode("State.time");
            // stepCounter is converted to Ext80 before the multiplication, so the product is an
            // extended-precision multiply, not a double one.
            return LongDouble(static_cast<Ext80>(st.stepCounter) * st.s.dt);
        },
        "The simulated time, step_counter * dt, as a numpy longdouble.");

    cls.def(
        "step",
        [](PyState& st, py::handle n, bool rovozivu, bool cool, bool blockade, bool peOut, bool pes1Out, bool pes2Out,
           py::handle threads, py::object callback, py::handle every, py::object history) {
            StepRun run;
            // n is checked here; the docstring gives the limit of keeping step_counter within
            // 2147483647, raised before any step.
            run.n = WholeNumber(n, "n");
            if (run.n < 0) throw py::value_error("n must be 0 or more");
            const long long t = WholeNumber(threads, "threads");
            // threads is accepted from 0 to 1000000, and 0 means all cores.
            if (t < 0 || t > 1000000) throw py::value_error("threads must be 0 (all cores) or more");
            run.threads = static_cast<int>(t);
            // Without an every argument, run.every keeps StepRun's default.
            if (!every.is_none()) {
                run.every = WholeNumber(every, "every");
                if (run.every < 1) throw py::value_error("every must be 1 or more");
            }
            // A callback that is not callable is refused before the run, so it fails before any
            // step instead of after the first chunk.
            if (!callback.is_none() && !PyCallable_Check(callback.ptr()))
                throw py::type_error("callback must be callable or None");
            run.callback = std::move(callback);
            run.sw = Switches(rovozivu, cool, blockade, peOut, pes1Out, pes2Out);
            // Without a history the run needs no recording object, and RunSteps is called
            // directly.
            if (history.is_none()) return RunSteps(st, run);
            // The History class is looked up once and kept, like read_only above.
            static py::handle historyClass =
                py::object(py::module_::import("morvane1._history").attr("History")).release();
            // Only a morvane1.History is accepted; its _writable() supplies the _HistoryFile that
            // the recording uses.
            if (!py::isinstance(history, historyClass))
                throw py::type_error("history takes a morvane1.History opened for recording, "
                                     "morvane1.History(path, mode=\"w\"), not " +
                                     py::str(py::type::handle_of(history).attr("__name__")).cast<std::string>());
            // The History's file stays open, with its writer lock, through
            // the run and after it.
            const HistoryRecordingUse use(history.attr("_writable")());
            // A pointer into the _HistoryFile's HistoryFile, valid while use keeps that object
            // alive.
            run.history = &use.File();
            run.shown = history.attr("path");
            RunSteps(st, run);
        },
        py::arg("n") = 1, py::kw_only(), py::arg("rovozivu") = false, py::arg("cool") = false,
        py::arg("blockade") = false, py::arg("pe_out") = false, py::arg("pes1_out") = false,
        py::arg("pes2_out") = false, py::arg("threads") = 0, py::arg("callback") = py::none(),
        py::arg("every") = py::none(), py::arg("history") = py::none(),
        R"(Runs n time steps, the same bits as the window program and morvane1-cli.

rovozivu: Rovozivu mode (default Zazidovovi); cool: damp the velocities by
1 % per step; blockade: hold slots 20, 40 and 60 in place; pe_out, pes1_out,
pes2_out: switch off one group's interaction; threads: threads for a step,
0 for all cores (the result does not depend on it).

callback: called as callback(k) with the number of steps this call has
done, between chunks of about 50 ms (or every `every` steps when every is
given) and after the last step; for a progress bar:
    bar = tqdm.tqdm(total=n); s.step(n, callback=lambda k: bar.update(k - bar.n))
history: a morvane1.History opened with mode="w"; the run is recorded as
morvane1-cli run --history records it: the state before the first step,
after every step whose number (step_counter) is a multiple of `every`
(default 1), and the last completed step however the call ends.

The GIL is released while stepping. An arithmetic fault raises
morvane1.FloatFault (its .step is the step that failed), Ctrl+C raises
KeyboardInterrupt between steps, an exception of the callback comes out
as it is; either way the state is the one after the last completed step
and step_counter counts the completed steps. n must keep step_counter
within 2147483647 (ValueError before any step).)");

    cls.def("save", &Save, py::arg("path"),
            R"(Writes the state as a 3784-byte state file, through a temporary file
that replaces the old one only when complete. Errors raise morvane1.FileError
(an OSError; also a FileNotFoundError, PermissionError, ... by the system's
error number), str() "path: text", whose strerror is the programs' text
("Path not found", "File access denied", "Disk full", "Not a regular file"
for a folder, device or pipe) and filename the path.)");

    cls.def(
        "to_bytes",
        [](PyState& st) {
            CheckIdle(st);
            return ToBytes(st);
        },
        "The 3784-byte state file record of the state, as bytes.");

    // The copy takes the SimState, record and step counter by value. busy is cleared so the new
    // object starts idle.
    const auto copy = [](const PyState& st) {
        CheckIdle(st);
        PyState c = st;
        c.busy = false;
        return c;
    };
    cls.def("copy", copy, "An independent copy of the state, step counter included.");
    cls.def("__copy__", copy);
    // A deep copy is the same copy as copy(), since PyState holds only values; memo is not used.
    cls.def("__deepcopy__", [copy](const PyState& st, py::handle) { return copy(st); }, py::arg("memo"));

    // The step counter is pickled next to the record bytes because the record does not carry it;
    // __eq__ also ignores it for this reason.
    cls.def(py::pickle(
        [](PyState& st) {
            CheckIdle(st);
            return py::make_tuple(ToBytes(st), st.stepCounter);
        },
        [](const py::tuple& t) {
            if (t.size() != 2) throw std::runtime_error("not a pickled morvane1.State");
            const std::string b = t[0].cast<std::string>();
            // Both checks come before memcpy, so exactly kTaonRecordSize bytes are always copied
            // from a buffer of that size.
            if (b.size() != kTaonRecordSize) throw std::runtime_error("not a pickled morvane1.State");
            TaonFileRecord r;
            std::memcpy(r.bytes.data(), b.data(), kTaonRecordSize);
            PyState st = PyStateFromRecord(r);
            st.stepCounter = t[1].cast<long long>();
            return st;
        }));

    cls.def(
        "__eq__",
        [](PyState& a, py::object other) -> py::object {
            // Returning NotImplemented lets Python try the other operand's __eq__ for a non-State
            // operand.
            if (!py::isinstance<PyState>(other)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
            PyState& b = other.cast<PyState&>();
            CheckIdle(a);
            CheckIdle(b);
            // Both records are repacked from their states first, so changes made through
            // properties are compared. The comparison is byte for byte: presence bytes 1 and 2
            // differ here even though present shows both as True.
            PackTaonRecord(a.s, a.record);
            PackTaonRecord(b.s, b.record);
            return py::bool_(a.record.bytes == b.record.bytes);
        },
        py::arg("other"),
        "True when both states have the same 3784-byte record (to_bytes()); the step counter is not compared.");
    // A State can change after it is hashed, so it is made unhashable; a class defining __eq__
    // follows this Python convention.
    cls.attr("__hash__") = py::none();  // a state changes

    cls.def("__repr__", [](const PyState& st) {
        // The programs' text of dt needs the default x87 mode; a repr never
        // raises, so without it dt is shown as numpy shows it.
        std::string dt;
        // FloatToText gives dt as the programs write it. When the float mode is not the default,
        // numpy's repr of the longdouble is used instead, so repr still returns.
        try {
            RequireDefaultFloatMode("State.__repr__");
            dt = FloatToText(st.s.dt, '.');
        } catch (const std::runtime_error&) {
            dt = py::repr(LongDouble(st.s.dt)).cast<std::string>();
        }
        return "<morvane1.State: step " + std::to_string(st.stepCounter) + ", dt " + dt + ", " +
               std::to_string(PresentCount(st)) + " taons present>";
    });

    cls.def(
        "forces",
        [](const PyState& st, bool rovozivu, bool cool, bool blockade, bool peOut, bool pes1Out, bool pes2Out) {
            CheckIdle(st);
            // The mode is checked while the GIL is held, before any force is computed.
            RequireDefaultFloatMode("State.forces()");
            const StepSwitches sw = Switches(rovozivu, cool, blockade, peOut, pes1Out, pes2Out);
            SlotReals fx{}, fy{}, fz{};
            try {
                py::gil_scoped_release nogil;
                // Only present slots get forces. The rows of empty slots stay zero from the {}
                // initialisation.
                for (int i = 1; i <= kMaxTaons; ++i) {
                    if (!st.s.Present[i]) continue;
                    fx[i] = ForceX(st.s, i, sw);
                    fy[i] = ForceY(st.s, i, sw);
                    fz[i] = ForceZ(st.s, i, sw);
                }
            } catch (const FloatFault& f) {
                // A fault is reported against the step that would use these forces. At
                // step_counter 41, FloatFault.step is 42.
                RaiseFloatFault(f, st.stepCounter + 1);
            }
            return ReadOnly(SlotRows(fx, fy, fz), "forces()");
        },
        py::kw_only(), py::arg("rovozivu") = false, py::arg("cool") = false, py::arg("blockade") = false,
        py::arg("pe_out") = false, py::arg("pes1_out") = false, py::arg("pes2_out") = false,
        R"(The force the law gives every taon in the current state, with the switches
of step() (the same keyword arguments): a read-only (60, 3) longdouble
array, row k-1 for slot k, zero for an empty slot. These are the values the
next step uses: it sets vel = c * vel + forces() * dt (c = 0.99 with cool,
else 1), bit for bit; slots held by the blockade keep their velocity. An
arithmetic fault raises morvane1.FloatFault as the next step would.)");

    cls.def(
        "kinetic_measure",
        [](const PyState& st) {
            CheckIdle(st);
            RequireDefaultFloatMode("State.kinetic_measure()");
            return LongDouble(NanOr(KineticMeasure(st.s)));
        },
        "Sum over the present taons of (ux^2 + uy^2 + uz^2) / 2 (unit mass), as the graphs\n"
        "plot it; a numpy longdouble, NaN when it is not finite.");
    cls.def(
        "centre",
        [](const PyState& st) {
            CheckIdle(st);
            RequireDefaultFloatMode("State.centre()");
            // c is empty when no taon is present or a sum is not finite. Then all three
            // coordinates become NaN.
            const auto c = CentreOfPresent(st.s);
            const Ext80 nan = std::numeric_limits<Ext80>::quiet_NaN();
            py::array_t<long double> a(3);
            const Ext80 xyz[3] = {c ? c->x : nan, c ? c->y : nan, c ? c->z : nan};
            // The six bytes after each value are zero, as in every array of the module.
            std::memset(a.mutable_data(), 0, static_cast<std::size_t>(a.nbytes()));
            // Ten bytes go into each element, and the zeroed remainder stays as the memset left
            // it.
            for (int k = 0; k < 3; ++k) std::memcpy(a.mutable_data() + k, &xyz[k], 10);
            return a;
        },
        "The mean position of the present taons, as the graphs compute it: a (3,) longdouble\n"
        "array, NaN when no taon is present or a sum is not finite.");
    cls.def(
        "pair_distances",
        [](const PyState& st) {
            CheckIdle(st);
            RequireDefaultFloatMode("State.pair_distances()");
            std::vector<int> slots;
            for (int k = 1; k <= kMaxTaons; ++k)
                if (st.s.Present[k]) slots.push_back(k);
            const std::size_t n = slots.size();
            // m present slots give m(m-1)/2 pairs; for example, 4 slots give 6 values. Fewer than
            // two slots give an empty array.
            py::array_t<long double> a(static_cast<py::ssize_t>(n < 2 ? 0 : n * (n - 1) / 2));
            auto* out = a.mutable_data();
            std::memset(out, 0, static_cast<std::size_t>(a.nbytes()));  // the bytes after each value
            // Pairs are visited with i < j in ascending slot order, which is pdist's condensed
            // order. out advances one element per pair, ending exactly at the array's end.
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = i + 1; j < n; ++j) {
                    const Ext80 d = NanOr(SlotDistance(st.s, slots[i], slots[j]));
                    std::memcpy(out++, &d, 10);
                }
            return a;
        },
        R"(The distances between the present taons, as the editor's calculators and
the graphs compute them, in the condensed form of scipy.spatial.distance.pdist:
a longdouble array of m(m-1)/2 values for m present taons, ordered (1,2),
(1,3), ..., (2,3), ... by slot; NaN for a distance that cannot be computed.)");
    cls.def(
        "min_pair_distance",
        [](const PyState& st) {
            CheckIdle(st);
            RequireDefaultFloatMode("State.min_pair_distance()");
            // true asks PairDistanceExtreme for the smallest distance; max_pair_distance passes
            // false for the largest.
            return LongDouble(NanOr(PairDistanceExtreme(st.s, true)));
        },
        "The smallest distance between two present taons, as the graphs plot it; NaN with\n"
        "fewer than two taons or a distance that is not finite.");
    cls.def(
        "max_pair_distance",
        [](const PyState& st) {
            CheckIdle(st);
            RequireDefaultFloatMode("State.max_pair_distance()");
            return LongDouble(NanOr(PairDistanceExtreme(st.s, false)));
        },
        "The largest distance between two present taons, as the graphs plot it; NaN with\n"
        "fewer than two taons or a distance that is not finite.");
}
