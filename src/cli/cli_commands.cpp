// The square, run and info commands of the command-line tool.
#include "cli/cli_commands.h"

#include <cstdio>
#include <stdexcept>
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/progress.h"
#include "cli/run_history.h"
#include "core/number_text.h"
#include "core/time_step.h"
#include "figures/figures.h"
#include "persist/state_file.h"

namespace {

SimState FreshState() {
    SimState s;
    s.TaonCount = kMaxTaons;
    s.StopFlag = 1;
    return s;
}

// File errors name the file: "cube.mrv1: File not found".
struct FileError : std::runtime_error {
    FileError(const std::string& path, const std::exception& e) : std::runtime_error(path + ": " + e.what()) {}
};

void Load(const std::string& path, SimState& s) {
    try {
        ReadStateFile(path, TaonRecordBuffer);
    } catch (const AppError& e) {
        throw FileError(path, e);
    }
    UnpackTaonRecord(s, TaonRecordBuffer);
}

void Save(const std::string& path, const SimState& s) {
    PackTaonRecord(s, TaonRecordBuffer);
    try {
        WriteStateFile(path, TaonRecordBuffer);
    } catch (const AppError& e) {
        throw FileError(path, e);
    }
}

std::string Text(Ext80 v) { return FloatToText(v, '.'); }

}  // namespace

int CmdSquare(const std::string& out, const std::string& dtText) {
    SimState s = FreshState();
    try {
        s.dt = TextToFloat(dtText, '.');
    } catch (const ConvertError& e) {
        std::cerr << "morvane1-cli: --dt: " << e.what() << "\n";
        return 2;
    }
    BuildFigure(s, FigureState{false, 1});
    Save(out, s);
    return 0;
}

int CmdRun(const std::string& in, const std::string& out, long long steps, const StepSwitches& sw, int threads,
           const std::string& historyPath, long long every) {
    SimState s = FreshState();
    Load(in, s);
    RunHistory history(historyPath, every);
    history.Start(0, s, sw);
    Progress progress(steps);
    long long done = 0;
    int code = 0;
    try {
        for (; done < steps; ++done) {
            TimeStep(s, sw, threads);
            history.After(done + 1, s, sw);
            progress.Update(done + 1);
        }
    } catch (const FloatFault& f) {
        progress.Finish();
        std::cerr << "step " << done + 1 << ": " << f.what() << "\n";
        code = 3;
    }
    history.End(done, s, sw);
    Save(out, s);
    if (code == 0 && history.Failed()) code = 1;
    if (code == 0) {
        progress.Finish();
        std::fprintf(stderr, "%lld steps, %.1f steps/s\n", done, progress.Rate(done));
    }
    return code;
}

int CmdInfo(const std::string& file, bool json) {
    SimState s = FreshState();
    Load(file, s);
    static const char* const names[] = {"A1", "B1", "A2", "B2", "C2", "D2", "A3", "B3", "C3", "D3"};
    const Ext80 params[] = {s.A1, s.B1, s.A2, s.B2, s.C2, s.D2, s.A3, s.B3, s.C3, s.D3};
    if (json) {
        nlohmann::ordered_json j;
        j["dt"] = Text(s.dt);
        for (int k = 0; k < 10; ++k) j[names[k]] = Text(params[k]);
        j["taons"] = nlohmann::ordered_json::array();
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
        std::cout << k << ' ' << Text(s.PosX[k]) << ' ' << Text(s.PosY[k]) << ' ' << Text(s.PosZ[k]) << ' '
                  << Text(s.VelX[k]) << ' ' << Text(s.VelY[k]) << ' ' << Text(s.VelZ[k]) << "\n";
    }
    return 0;
}
