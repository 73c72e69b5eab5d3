// The labels of the undoable commands.
#include "app/undo_labels.h"

#include <vector>

namespace undo_label {

// Builds the text from the unsigned digits and puts a comma before each digit that has a multiple
// of three digits from it to the end. For 12345 the digits are "12345", and at i = 2 there are 5 -
// 2 = 3 left, which gives "12,345".
std::string Grouped(std::int64_t n) {
    const bool negative = n < 0;
    // Through the unsigned value, so that the most negative number has one.
    std::uint64_t u = negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    std::string digits = std::to_string(u), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

std::string Open(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // Only '/' counts as a folder separator. A path that ends in '/' leaves an empty name, which
    // gives "Open ''".
    return "Open '" + (slash == std::string::npos ? path : path.substr(slash + 1)) + "'";
}

// Only exactly 1 takes the singular, so 0 reads "Run (0 steps)".
std::string Run(std::int64_t steps) { return "Run (" + Grouped(steps) + (steps == 1 ? " step)" : " steps)"); }

std::string EditTaon(int slot) { return "Edit Taon " + std::to_string(slot); }

std::string Restore(std::int64_t step) { return "Restore Snapshot " + Grouped(step); }

std::string Switches(const StepSwitches& a, const StepSwitches& b) {
    std::vector<std::string> changed;
    // This switch is named by its new state: "Rovozivu" when it turned on, "Zazidovovi" when it
    // turned off.
    if (a.Rovozivu != b.Rovozivu) changed.push_back(b.Rovozivu ? "Rovozivu" : "Zazidovovi");
    if (a.PeOut != b.PeOut) changed.push_back("PE - out");
    if (a.Pes1Out != b.Pes1Out) changed.push_back("PES1-out");
    if (a.Pes2Out != b.Pes2Out) changed.push_back("PES2-out");
    if (a.Cool != b.Cool) changed.push_back("Cool");
    if (a.Blockade != b.Blockade) changed.push_back("Blockade");
    // The result is "Switches" both when several switches changed and when none did, since an
    // empty list also has a size other than 1.
    return changed.size() == 1 ? changed.front() : "Switches";
}

}  // namespace undo_label
