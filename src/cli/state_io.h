// State files for the commands of the command-line tool: loading, checking
// that the output can be written, saving; every error names the file
// ("cube.mrv1: File not found").
#pragma once

#include <stdexcept>
#include <string>

#include "core/sim_state.h"

struct FileError : std::runtime_error {
    FileError(const std::string& path, const std::exception& e) : std::runtime_error(path + ": " + e.what()) {}
};

// A state with all 60 slots and no run under way.
SimState FreshState();

// Reads the state file into s. Throws FileError.
void LoadState(const std::string& path, SimState& s);

// Fails as the save would for want of a folder or of permission, before any
// work is done. Throws FileError.
void CheckOutput(const std::string& path);

// Writes s as a state file (the safe replace). Throws FileError.
void SaveState(const std::string& path, const SimState& s);
