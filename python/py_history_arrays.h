// Snapshots of a history read straight into numpy arrays, for the analysis
// exports: only the slots asked for, without a State per snapshot.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <vector>

#include "history/history_file.h"

namespace py = pybind11;

// The snapshots of `steps` (in that order, repeats allowed) as the tuple
// (pos, vel, present, switches, params): pos and vel (n, m, 3) longdouble
// for the m slot rows (0-based) asked for, quiet NaN where a slot is absent;
// present (n, m) bool; switches (n, 6) bool in the order rovozivu, cool,
// blockade, pe_out, pes1_out, pes2_out; params (n, 11) longdouble dt, A1 ..
// D3. useRange reads the range from the smallest to the largest step in one
// query (for steps that are most of it), else one step at a time. A step
// without a snapshot raises KeyError. Every record is read with the file's
// checks.
py::tuple ReadSnapshotBlock(const HistoryFile& f, const std::vector<std::int64_t>& steps, const std::vector<int>& rows,
                            bool useRange);

// (steps int64, dt longdouble) of every snapshot with lo <= step <= hi, in
// step order.
py::tuple ReadStepDts(const HistoryFile& f, std::int64_t lo, std::int64_t hi);
