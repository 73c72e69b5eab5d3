// The square and info commands of the command-line tool, each returning the
// exit code (0 done, 2 bad --dt); file failures throw IoError. The run
// command is in run_command.h.
#pragma once

#include <string>

int CmdSquare(const std::string& out, const std::string& dtText);
int CmdInfo(const std::string& file, bool json);
