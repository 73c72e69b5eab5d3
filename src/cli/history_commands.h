// The "history" commands of the command-line tool: list, extract and export
// the snapshots of a history file (export as CSV, extended XYZ or a web
// page with a player). Registered on the tool's CLI11 App; the
// returned object runs whichever was chosen. Exit codes: 0 done, 1 failure
// (also no snapshot at the asked step), 2 usage error (also an output that
// is the history itself).
#pragma once

#include <CLI/CLI.hpp>
#include <array>
#include <string>

#include "cli/history_continue.h"

class HistoryCommands {
public:
    explicit HistoryCommands(CLI::App& app);
    // True when one of the history commands was given.
    bool Chosen() const;
    // True for the commands that stop at once on SIGINT/SIGTERM (list,
    // extract, export): they run no steps, so nothing is lost by stopping.
    bool StopsAtOnce() const;
    // Runs it; file failures throw (the caller prints them, exit 1).
    int Run();

private:
    CLI::App* history_ = nullptr;
    CLI::App* list_ = nullptr;
    CLI::App* extract_ = nullptr;
    CLI::App* export_ = nullptr;
    CLI::App* continue_ = nullptr;
    ContinueOptions continueOptions_;
    std::string file_, out_, slots_;
    std::string format_ = "csv";  // export: "csv", "xyz" or "html"
    std::string everyText_, stepsText_, labelText_ = "time";
    bool trails_ = false;
    CLI::Option* everyOpt_ = nullptr;
    CLI::Option* stepsOpt_ = nullptr;
    bool json_ = false;
    std::string stepText_, fromText_, toText_;  // read by the one whole-number reader
    CLI::Option* fromOpt_ = nullptr;
    CLI::Option* toOpt_ = nullptr;
};

// "1,5,41-60" -> the chosen slots; false for a malformed list or a slot
// outside 1..60.
bool ParseSlotList(const std::string& text, std::array<bool, 61>& wanted);
// "A:B", "A:" or ":B" (steps, whole numbers from 0) -> the range; a missing
// end stays as it was. False for anything else.
bool ParseStepRange(const std::string& text, long long& from, long long& to);
