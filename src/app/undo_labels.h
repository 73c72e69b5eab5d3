// The names the Edit menu gives the commands Undo takes back ("Undo Open
// 'cube.mrv1'", "Undo Run (3,000 steps)"): the label of each undoable
// command. Numbers are grouped by thousands with commas.
#pragma once

#include <cstdint>
#include <string>

#include "core/sim_state.h"

namespace undo_label {

inline const char* const kNullVelocity = "Null Velocity";
inline const char* const kSpiral = "Spiral";
inline const char* const kTaons = "Taons";
inline const char* const kDt = "dt";
inline const char* const kParameters = "Parameters";
inline const char* const kNew = "New";

// 3000 -> "3,000"; -12345 -> "-12,345".
std::string Grouped(std::int64_t n);
// "Open 'cube.mrv1'": the file's name without its folder.
std::string Open(const std::string& path);
// "Run (1 step)", "Run (3,000 steps)".
std::string Run(std::int64_t steps);
std::string EditTaon(int slot);            // "Edit Taon 17"
std::string Restore(std::int64_t step);   // "Restore Snapshot 2,710"
// The switch that changed ("Cool", "Blockade", "Rovozivu", "Zazidovovi",
// "PE - out", "PES1-out", "PES2-out"), or "Switches" for several.
std::string Switches(const StepSwitches& before, const StepSwitches& after);

}  // namespace undo_label
