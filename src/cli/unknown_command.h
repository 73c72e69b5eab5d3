// Naming a command word the tool does not know: CLI11 alone answers
// "morvane1-cli bogus" with "A subcommand is required", which hides the
// word that was wrong.
#pragma once

#include <string>

namespace CLI {
class App;
}

// The first word of the command line that stands where a command belongs
// and names none, as "unknown command 'bogus' (square, run, info, history)"
// or "unknown history command 'bogus' (list, ...)"; empty when every such
// word names a command (CLI11 then reports what else is wrong). Words that
// begin with '-' are options and are passed over; "--" ends the search, and
// so does a command without commands of its own (its words are its own).
std::string UnknownCommand(const CLI::App& app, int argc, const char* const* argv);
