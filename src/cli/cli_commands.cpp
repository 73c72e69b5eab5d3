// The square and info commands of the command-line tool.
#include "cli/cli_commands.h"

#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/state_io.h"
#include "core/number_text.h"
#include "core/version.h"
#include "figures/figures.h"

namespace {

// Every printed value goes through FloatToText with '.', so the text output and the JSON output
// show the same digits.
std::string Text(Ext80 v) { return FloatToText(v, '.'); }

}  // namespace

int CmdSquare(const std::string& out, const std::string& dtText) {
    SimState s = FreshState();
    try {
        // A --dt that cannot be read returns 2 before any figure is built or any file is written.
        s.dt = TextToFloat(dtText, '.');
    } catch (const ConvertError& e) {
        std::cerr << "morvane1-cli: --dt: " << e.what() << "\n";
        return 2;
    }
    BuildFigure(s, FigureState{false, 1});
    // A fresh record: no bytes read from a file lie under the packed state.
    TaonFileRecord record;
    SaveState(out, s, record);
    return 0;
}

int CmdInfo(const std::string& file, bool json) {
    SimState s = FreshState();
    TaonFileRecord record;
    LoadState(file, s, record);
    // names and params are in the same order, so index k pairs each name with its value for all
    // ten parameters.
    static const char* const names[] = {"A1", "B1", "A2", "B2", "C2", "D2", "A3", "B3", "C3", "D3"};
    const Ext80 params[] = {s.A1, s.B1, s.A2, s.B2, s.C2, s.D2, s.A3, s.B3, s.C3, s.D3};
    if (json) {
        nlohmann::ordered_json j;
        j["version"] = kProgramVersion;  // of the program that printed it
        j["dt"] = Text(s.dt);
        // Values are stored as JSON strings, so the exact text is kept instead of being turned
        // into a JSON number.
        for (int k = 0; k < 10; ++k) j[names[k]] = Text(params[k]);
        j["taons"] = nlohmann::ordered_json::array();
        // Slots run from 1 to TaonCount and skip absent ones, so slot 0 is never printed.
        for (int k = 1; k <= s.TaonCount; ++k) {
            if (!s.Present[k]) continue;
            j["taons"].push_back({{"slot", k},
                                  {"x", Text(s.PosX[k])}, {"y", Text(s.PosY[k])}, {"z", Text(s.PosZ[k])},
                                  {"ux", Text(s.VelX[k])}, {"uy", Text(s.VelY[k])}, {"uz", Text(s.VelZ[k])}});
        }
        std::cout << j.dump(2) << "\n";
        return 0;
    }
    std::cout << "dt " << Text(s.dt) << "\n";
    for (int k = 0; k < 10; ++k) std::cout << names[k] << ' ' << Text(params[k]) << "\n";
    for (int k = 1; k <= s.TaonCount; ++k) {
        if (!s.Present[k]) continue;
        // One line per taon: the slot, then x y z and ux uy uz, separated by single spaces.
        std::cout << k << ' ' << Text(s.PosX[k]) << ' ' << Text(s.PosY[k]) << ' ' << Text(s.PosZ[k]) << ' '
                  << Text(s.VelX[k]) << ' ' << Text(s.VelY[k]) << ' ' << Text(s.VelZ[k]) << "\n";
    }
    return 0;
}
