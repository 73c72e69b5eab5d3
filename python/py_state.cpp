// morvane1.State: the simulation state seen from Python. Arrays and reals
// are copies in numpy longdouble, bit for bit; writing positions or
// velocities sets the per-step copies as loading a state file does.
#include "py_state.h"

#include <pybind11/numpy.h>

#include <cstring>
#include <string>

#include "py_errors.h"
#include "py_values.h"

namespace {

struct Param {
    const char* name;
    Ext80 SimState::*field;
    const char* doc;
};

const Param kParams[] = {
    {"dt", &SimState::dt, "The time step, a numpy longdouble."},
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

py::bytes ToBytes(PyState& st) {
    PackTaonRecord(st.s, st.record);
    return py::bytes(reinterpret_cast<const char*>(st.record.bytes.data()), st.record.bytes.size());
}

int PresentCount(const PyState& st) {
    int n = 0;
    for (int k = 1; k <= kMaxTaons; ++k) n += st.s.Present[k] != 0;
    return n;
}

void Save(PyState& st, const py::object& path) {
    CheckIdle(st);
    const py::object shown = py::module_::import("os").attr("fspath")(path);
    const std::string p = FsPath(shown);
    PackTaonRecord(st.s, st.record);
    const TaonFileRecord r = st.record;
    try {
        py::gil_scoped_release nogil;
        WriteStateFile(p, r);
    } catch (const IoError& e) {
        RaiseIoError(e, shown);
    }
}

}  // namespace

PyState EmptyState() {
    PyState st;
    st.s.TaonCount = kMaxTaons;
    st.s.StopFlag = 1;
    return st;
}

PyState PyStateFromRecord(const TaonFileRecord& r) {
    PyState st;
    st.record = r;
    st.s = StateFromRecord(r);
    return st;
}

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
            return SlotRows(st.s.PosX, st.s.PosY, st.s.PosZ);
        },
        [](PyState& st, py::handle v) {
            CheckIdle(st);
            SlotReals x{}, y{}, z{};
            ReadSlotRows(v, "pos", x, y, z);
            st.s.PosX = st.s.NewPosX = st.s.ShownX = x;
            st.s.PosY = st.s.NewPosY = st.s.ShownY = y;
            st.s.PosZ = st.s.NewPosZ = st.s.ShownZ = z;
        },
        "Positions, a copy: numpy longdouble array of shape (60, 3), row k-1 for slot k.\n"
        "Assigning an array of that dtype and shape sets the positions of all 60 slots\n"
        "(and the per-step copies, as loading a file does); anything else raises ValueError.");
    cls.def_property(
        "vel",
        [](const PyState& st) {
            CheckIdle(st);
            return SlotRows(st.s.VelX, st.s.VelY, st.s.VelZ);
        },
        [](PyState& st, py::handle v) {
            CheckIdle(st);
            SlotReals x{}, y{}, z{};
            ReadSlotRows(v, "vel", x, y, z);
            st.s.VelX = st.s.NewVelX = x;
            st.s.VelY = st.s.NewVelY = y;
            st.s.VelZ = st.s.NewVelZ = z;
        },
        "Velocities, a copy: numpy longdouble array of shape (60, 3), row k-1 for slot k.\n"
        "Assigning an array of that dtype and shape sets the velocities of all 60 slots\n"
        "(and the per-step copies); anything else raises ValueError.");
    cls.def_property(
        "present",
        [](const PyState& st) {
            CheckIdle(st);
            return SlotFlagArray(st.s.Present);
        },
        [](PyState& st, py::handle v) {
            CheckIdle(st);
            ReadSlotFlags(v, "present", st.s.Present);
        },
        "Presence flags, a copy: numpy uint8 array of shape (60,), element k-1 for slot k;\n"
        "nonzero means the slot holds a taon. Assignable with an array of that dtype and shape.");

    for (const Param& p : kParams) {
        cls.def_property(
            p.name,
            [f = p.field](const PyState& st) {
                CheckIdle(st);
                return LongDouble(st.s.*f);
            },
            [f = p.field, name = p.name](PyState& st, py::handle v) {
                CheckIdle(st);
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
        [](PyState& st, long long n) {
            CheckIdle(st);
            st.stepCounter = n;
        },
        "Steps done since the state was created or read (an int); step() adds one per step.");

    cls.def(
        "step",
        [](PyState& st, long long n, bool rovozivu, bool cool, bool blockade, bool peOut, bool pes1Out, bool pes2Out,
           int threads) {
            if (n < 0) throw py::value_error("n must be 0 or more");
            if (threads < 0) throw py::value_error("threads must be 0 (all cores) or more");
            StepSwitches sw;
            sw.Rovozivu = rovozivu;
            sw.Cool = cool;
            sw.Blockade = blockade;
            sw.PeOut = peOut;
            sw.Pes1Out = pes1Out;
            sw.Pes2Out = pes2Out;
            RunSteps(st, n, sw, threads);
        },
        py::arg("n") = 1, py::kw_only(), py::arg("rovozivu") = false, py::arg("cool") = false,
        py::arg("blockade") = false, py::arg("pe_out") = false, py::arg("pes1_out") = false,
        py::arg("pes2_out") = false, py::arg("threads") = 0,
        R"(Runs n time steps, the same bits as the window program and morvane1-cli.

rovozivu: Rovozivu mode (default Zazidovovi); cool: damp the velocities by
1 % per step; blockade: hold slots 20, 40 and 60 in place; pe_out, pes1_out,
pes2_out: switch off one group's interaction; threads: threads for a step,
0 for all cores (the result does not depend on it).

The GIL is released while stepping. An arithmetic fault raises
morvane1.FloatFault (its .step is the step that failed) and Ctrl+C raises
KeyboardInterrupt between steps; either way the state is the one after the
last completed step and step_counter counts the completed steps.)");

    cls.def("save", &Save, py::arg("path"),
            R"(Writes the state as a 3784-byte state file, through a temporary file
that replaces the old one only when complete. Errors raise OSError
subclasses (FileNotFoundError, PermissionError, ...) whose strerror is the
programs' text ("Path not found", "File access denied", "Disk full";
morvane1.FileError "Not a regular file" for a folder, device or pipe).)");

    cls.def(
        "to_bytes",
        [](PyState& st) {
            CheckIdle(st);
            return ToBytes(st);
        },
        "The 3784-byte state file record of the state, as bytes.");

    const auto copy = [](const PyState& st) {
        CheckIdle(st);
        PyState c = st;
        c.busy = false;
        return c;
    };
    cls.def("copy", copy, "An independent copy of the state, step counter included.");
    cls.def("__copy__", copy);
    cls.def("__deepcopy__", [copy](const PyState& st, py::handle) { return copy(st); }, py::arg("memo"));

    cls.def(py::pickle(
        [](PyState& st) {
            CheckIdle(st);
            return py::make_tuple(ToBytes(st), st.stepCounter);
        },
        [](const py::tuple& t) {
            if (t.size() != 2) throw std::runtime_error("not a pickled morvane1.State");
            const std::string b = t[0].cast<std::string>();
            if (b.size() != kTaonRecordSize) throw std::runtime_error("not a pickled morvane1.State");
            TaonFileRecord r;
            std::memcpy(r.bytes.data(), b.data(), kTaonRecordSize);
            PyState st = PyStateFromRecord(r);
            st.stepCounter = t[1].cast<long long>();
            return st;
        }));

    cls.def("__repr__", [](const PyState& st) {
        return "<morvane1.State: " + std::to_string(PresentCount(st)) + " taons present, step " +
               std::to_string(st.stepCounter) + ">";
    });
}
