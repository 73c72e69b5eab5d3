// A state file loaded into a simulation state and a state saved as one,
// through the record the caller keeps: reading leaves the file's bytes in
// it, and saving packs the state over them (so padding read from a file is
// written back as it was). Errors are those of reading and writing the
// file, passed on unchanged; naming them is the caller's.
#pragma once

#include <string>

#include "core/sim_state.h"
#include "persist/taon_record.h"

// Reads the file into `record`, then the record into s.
void LoadStateFile(const std::string& path, SimState& s, TaonFileRecord& record);

// Packs s into `record`, then writes it as the file (the safe replace).
void SaveStateFile(const std::string& path, const SimState& s, TaonFileRecord& record);
