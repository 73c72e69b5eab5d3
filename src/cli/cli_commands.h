// The commands of the command-line tool, each returning the exit code:
// 0 done, 1 failure, 3 arithmetic fault during a run.
#pragma once

#include <string>

#include "core/sim_state.h"

int CmdSquare(const std::string& out, const std::string& dtText);
// historyPath empty: no history; otherwise snapshots at the start, every
// `every` steps and the end.
int CmdRun(const std::string& in, const std::string& out, long long steps, const StepSwitches& sw, int threads,
           const std::string& historyPath = {}, long long every = 1);
int CmdInfo(const std::string& file, bool json);
