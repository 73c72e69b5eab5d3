// Snapshots read into numpy arrays (py_history_arrays.h). The values are
// copied byte for byte (ten bytes, the rest of numpy's element zero), never
// through arithmetic.
#include "py_history_arrays.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "history/history_switches.h"
#include "persist/state_file.h"

namespace {

// An Ext80 fills ten bytes of each longdouble element. The element's remaining bytes keep the
// zeros Zeros wrote.
constexpr std::size_t kExtBytes = 10;
// dt and the ten parameters A1 .. D3: the width of params and the length of par in fill.
constexpr int kParamCount = 11;

void Put(long double* out, Ext80 v) { std::memcpy(out, &v, kExtBytes); }

// Longdouble zeros (so that the six bytes after each value are zero).
py::array_t<long double> Zeros(std::vector<py::ssize_t> shape) {
    py::array_t<long double> a(shape);
    // Clearing the whole buffer first makes the bytes after each ten-byte value zero. A fresh
    // numpy array would otherwise hold whatever its memory held.
    std::memset(a.mutable_data(), 0, static_cast<std::size_t>(a.nbytes()));
    return a;
}

}  // namespace

py::tuple ReadSnapshotBlock(const HistoryFile& f, const std::vector<std::int64_t>& steps, const std::vector<int>& rows,
                            bool useRange) {
    const auto n = static_cast<py::ssize_t>(steps.size());
    const auto m = static_cast<py::ssize_t>(rows.size());
    // Rows are checked before any array is made or any record read, so a bad row fails without
    // touching the file.
    for (int r : rows)
        if (r < 0 || r >= kMaxTaons) throw py::value_error("slot rows are 0 to 59");
    auto pos = Zeros({n, m, 3}), vel = Zeros({n, m, 3}), params = Zeros({n, kParamCount});
    // present and switches are not cleared. Each output index i is filled exactly once by fill, or
    // the function raises KeyError before returning.
    py::array_t<bool> present({n, m}), switches({n, py::ssize_t{6}});
    long double* posOut = pos.mutable_data();
    long double* velOut = vel.mutable_data();
    long double* parOut = params.mutable_data();
    bool* presentOut = present.mutable_data();
    bool* switchOut = switches.mutable_data();
    const Ext80 nan = std::numeric_limits<Ext80>::quiet_NaN();

    const auto fill = [&](py::ssize_t i, const HistorySnapshot& snap) {
        const SimState s = StateFromRecord(snap.record);
        for (py::ssize_t j = 0; j < m; ++j) {
            // Record slots are numbered 1 to 60, so 0-based row r reads slot r + 1. For example,
            // row 0 reads slot 1 and row 59 reads slot 60.
            const int k = rows[static_cast<std::size_t>(j)] + 1;
            const bool here = s.Present[k] != 0;
            // Element (i, j) sits at offset i * m + j in present, and at three times that in pos
            // and vel. With m = 2, snapshot i = 1 and row j = 1 give offset 3, so its vector
            // starts at element 9.
            presentOut[i * m + j] = here;
            long double* p = posOut + (i * m + j) * 3;
            long double* v = velOut + (i * m + j) * 3;
            const Ext80 xyz[6] = {s.PosX[k], s.PosY[k], s.PosZ[k], s.VelX[k], s.VelY[k], s.VelZ[k]};
            for (int c = 0; c < 3; ++c) {
                Put(p + c, here ? xyz[c] : nan);
                Put(v + c, here ? xyz[3 + c] : nan);
            }
        }
        const StepSwitches sw = SwitchesFromText(snap.info.switches);
        const bool flags[6] = {sw.Rovozivu, sw.Cool, sw.Blockade, sw.PeOut, sw.Pes1Out, sw.Pes2Out};
        std::copy(flags, flags + 6, switchOut + i * 6);
        const Ext80 par[kParamCount] = {s.dt, s.A1, s.B1, s.A2, s.B2, s.C2, s.D2, s.A3, s.B3, s.C3, s.D3};
        for (int c = 0; c < kParamCount; ++c) Put(parOut + i * kParamCount + c, par[c]);
    };
    const auto missing = [](std::int64_t step) { throw py::key_error("no snapshot at step " + std::to_string(step)); };

    // The positions wanted, by step.
    std::vector<std::pair<std::int64_t, py::ssize_t>> wanted;
    wanted.reserve(steps.size());
    // The pairs are (step, output index). Sorting puts repeats of a step side by side and reads
    // the file in ascending step order. For example, steps [30, 10, 30] become (10, 1), (30, 0),
    // (30, 2).
    for (py::ssize_t i = 0; i < n; ++i) wanted.emplace_back(steps[static_cast<std::size_t>(i)], i);
    std::sort(wanted.begin(), wanted.end());
    // With no steps asked for, neither branch reads anything, and arrays with zero rows are
    // returned.
    if (useRange && !wanted.empty()) {
        std::size_t next = 0;
        // One query runs from the smallest to the largest wanted step. Inside it, a wanted step
        // smaller than the snapshot now given has been passed over, so it is not in the file and
        // raises. Every wanted index of this step is filled, and snapshots between wanted steps
        // are skipped.
        f.ForEach(wanted.front().first, wanted.back().first, [&](const HistorySnapshot& snap) {
            while (next < wanted.size() && wanted[next].first < snap.info.step) missing(wanted[next].first);
            while (next < wanted.size() && wanted[next].first == snap.info.step) fill(wanted[next++].second, snap);
        });
        // Wanted steps beyond the last snapshot the query gave were never reached in the callback,
        // so they raise here.
        if (next < wanted.size()) missing(wanted[next].first);
    } else {
        for (std::size_t a = 0; a < wanted.size();) {
            const std::int64_t step = wanted[a].first;
            // Each distinct step is looked up and read once, then copied into every output index
            // that asked for it.
            if (!f.Has(step)) missing(step);
            const HistorySnapshot snap = f.Read(step);
            for (; a < wanted.size() && wanted[a].first == step; ++a) fill(wanted[a].second, snap);
        }
    }
    return py::make_tuple(pos, vel, present, switches, params);
}

py::tuple ReadStepDts(const HistoryFile& f, std::int64_t lo, std::int64_t hi) {
    std::vector<std::int64_t> steps;
    std::vector<Ext80> dts;
    // Each record in the range is fully converted by StateFromRecord, but only its dt is kept, in
    // step order alongside the step number.
    f.ForEach(lo, hi, [&](const HistorySnapshot& snap) {
        steps.push_back(snap.info.step);
        dts.push_back(StateFromRecord(snap.record).dt);
    });
    // An empty range gives two arrays of length zero.
    const auto n = static_cast<py::ssize_t>(steps.size());
    py::array_t<std::int64_t> stepOut(n);
    std::copy(steps.begin(), steps.end(), stepOut.mutable_data());
    auto dtOut = Zeros({n});
    for (py::ssize_t i = 0; i < n; ++i) Put(dtOut.mutable_data() + i, dts[static_cast<std::size_t>(i)]);
    return py::make_tuple(stepOut, dtOut);
}
