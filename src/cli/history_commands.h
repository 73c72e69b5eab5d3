// The "history" commands of the command-line tool: list, extract and export
// the snapshots of a history file (export as CSV or extended XYZ). Registered on the tool's CLI11 App; the
// returned object runs whichever was chosen. Exit codes: 0 done, 1 failure
// (also no snapshot at the asked step), 2 usage error (also an output that
// is the history itself).
#pragma once

#include <CLI/CLI.hpp>
#include <array>
#include <memory>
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
    std::string format_ = "csv";  // export: "csv" or "xyz"
    bool json_ = false;
    std::string stepText_, fromText_, toText_;  // read by the one whole-number reader
    CLI::Option* fromOpt_ = nullptr;
    CLI::Option* toOpt_ = nullptr;
};

// "1,5,41-60" -> the chosen slots; false for a malformed list or a slot
// outside 1..60.
bool ParseSlotList(const std::string& text, std::array<bool, 61>& wanted);
