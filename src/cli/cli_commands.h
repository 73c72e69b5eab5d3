// The commands of the command-line tool, each returning the exit code:
// 0 done, 1 failure, 3 arithmetic fault during a run.
#pragma once

#include <string>

#include "core/sim_state.h"

int CmdSquare(const std::string& out, const std::string& dtText);
int CmdRun(const std::string& in, const std::string& out, long long steps, const StepSwitches& sw, int threads);
int CmdInfo(const std::string& file, bool json);
