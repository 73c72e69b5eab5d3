// The switches column of a history snapshot, written and read as words.
#include "history/history_switches.h"

#include <sstream>

#include "history/history_file.h"

std::string SwitchesText(const StepSwitches& sw) {
    std::string t = sw.Rovozivu ? "Rovozivu" : "Zazidovovi";
    if (sw.Cool) t += " cool";
    if (sw.Blockade) t += " blockade";
    if (sw.PeOut) t += " pe-out";
    if (sw.Pes1Out) t += " pes1-out";
    if (sw.Pes2Out) t += " pes2-out";
    return t;
}

StepSwitches SwitchesFromText(const std::string& text) {
    StepSwitches sw;
    bool mode = false;
    std::istringstream in(text);
    std::string w;
    while (in >> w) {
        if (w == "Zazidovovi" || w == "Rovozivu") {
            if (mode) throw HistoryError("The switches '" + text + "' name two modes");
            mode = true;
            sw.Rovozivu = w == "Rovozivu";
        } else if (w == "cool") {
            sw.Cool = true;
        } else if (w == "blockade") {
            sw.Blockade = true;
        } else if (w == "pe-out") {
            sw.PeOut = true;
        } else if (w == "pes1-out") {
            sw.Pes1Out = true;
        } else if (w == "pes2-out") {
            sw.Pes2Out = true;
        } else {
            throw HistoryError("Unknown switch '" + w + "' in '" + text + "'");
        }
    }
    if (!mode) throw HistoryError("The switches '" + text + "' name no mode");
    return sw;
}
