// The samples of a graph as CSV text: a header "step,<curve>,...", then one
// line per sample with the step and each value in the shortest decimal form
// that reads back to the same Ext80 (strtold), '.' as the decimal point
// whatever the locale. A value that could not be computed is an empty cell.
#pragma once

#include <string>
#include <vector>

#include "analysis/sampler.h"

// Shortest round-tripping decimal text of an Ext80 ("nan", "inf", "-inf" for
// non-finite values).
std::string ExactDecimal(Ext80 v);

// names: one column title per curve (CurveName when empty).
std::string SamplesCsv(const std::vector<CurveSpec>& curves, const std::vector<Sample>& samples,
                       const std::vector<std::string>& names = {});
