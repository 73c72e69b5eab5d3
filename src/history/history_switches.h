// The switches column of a history snapshot: the mode and the switches in
// force for the step, as words: "Zazidovovi" or "Rovozivu", then any of
// "cool", "blockade", "pe-out", "pes1-out", "pes2-out" in that order.
#pragma once

#include <string>

#include "core/sim_state.h"

std::string SwitchesText(const StepSwitches& sw);

// Reads the words back in any order; an unknown word or a missing mode
// throws HistoryError.
StepSwitches SwitchesFromText(const std::string& text);
