// The samples of a graph taken from a run history file: every snapshot, in
// step order, evaluated like a sample of a running window (the drift is
// measured from the centre of the first snapshot). Reads one snapshot at a
// time. Throws HistoryError when the file cannot be read.
#pragma once

#include <string>
#include <vector>

#include "analysis/sampler.h"

class HistoryFile;

std::vector<Sample> SamplesOfHistory(const std::string& path, const std::vector<CurveSpec>& curves);
// The same over a history open already.
std::vector<Sample> SamplesOfHistory(const HistoryFile& file, const std::vector<CurveSpec>& curves);
