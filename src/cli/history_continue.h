// history continue H.mrvh [--from S] --steps N [--every K] [--threads T]
//                         [--truncate-history] [OUT.mrv1]
// Continues a recorded run from its last snapshot (or the snapshot at S)
// with that snapshot's mode and switches, recording into the same history,
// and writes the last state to OUT when named. The steps are numbered on
// from S, so the history and OUT are those of an uninterrupted run. From a
// step before the last snapshot it needs --truncate-history, which drops the
// later snapshots first. Exit codes as for run.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

struct ContinueOptions {
    std::string file, out, fromText, stepsText, everyText, threadsText;
    bool truncate = false;
    CLI::Option* fromOpt = nullptr;
    CLI::Option* everyOpt = nullptr;
    CLI::Option* threadsOpt = nullptr;
};

// Registers the command under the history command.
CLI::App* AddContinueCommand(CLI::App& history, ContinueOptions& o);
int RunContinue(const ContinueOptions& o);
