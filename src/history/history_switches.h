// The switches column of a history snapshot: the mode and the switches in
// force for the step, as words: "Zazidovovi" or "Rovozivu", then any of
// "cool", "blockade", "pe-out", "pes1-out", "pes2-out" in that order, one
// space between words. Those 64 texts are the only written forms.
#pragma once

#include <string>

#include "core/sim_state.h"

std::string SwitchesText(const StepSwitches& sw);

// Reads one of the written forms; any other text (another order, other
// spaces, unknown words, bytes that are not text) throws HistoryError, whose
// message shows the text escaped (EscapedText).
StepSwitches SwitchesFromText(const std::string& text);

// The text in double quotes, safe to print on a terminal and valid UTF-8:
// printable ASCII as it is, '"' and '\' with a backslash, \n \r \t, every
// other byte as \xHH.
std::string EscapedText(const std::string& text);

// A text read from a file for printing: as it is when it is all printable
// ASCII, else EscapedText (e.g. a snapshot's time holding control bytes or
// bytes that are not UTF-8).
std::string ShownText(const std::string& text);
