// The samples of a graph as CSV text: a header "step,<curve>,...", then one
// line per sample with the step and each value with 21 significant digits,
// as the history's CSV writes them (strtold reads back the same Ext80; '.'
// as the decimal point whatever the locale). A value that could not be
// computed is an empty cell.
#pragma once

#include <string>
#include <vector>

#include "analysis/sampler.h"

// names: one column title per curve (CurveName when empty).
std::string SamplesCsv(const std::vector<CurveSpec>& curves, const std::vector<Sample>& samples,
                       const std::vector<std::string>& names = {});
