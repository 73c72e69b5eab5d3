// CSV text of samples.
#include "analysis/samples_csv.h"

#include "history/snapshot_csv.h"

std::string SamplesCsv(const std::vector<CurveSpec>& curves, const std::vector<Sample>& samples,
                       const std::vector<std::string>& names) {
    std::string out = "step";
    for (std::size_t i = 0; i < curves.size(); ++i) {
        out += ',';
        // Curves beyond the given names fall back to CurveName, so the header always has one
        // column per curve.
        out += i < names.size() ? names[i] : CurveName(curves[i]);
    }
    out += '\n';
    for (const Sample& s : samples) {
        out += std::to_string(s.step);
        for (std::size_t i = 0; i < curves.size(); ++i) {
            out += ',';
            // An empty value, or a sample with fewer values than curves, gives an empty cell, so
            // every line keeps the header's column count.
            if (i < s.values.size() && s.values[i]) out += Decimal21(*s.values[i]);
        }
        out += '\n';
    }
    return out;
}
