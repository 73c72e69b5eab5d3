// State files for the commands of the command-line tool: loading, checking
// that the output can be written, saving. Every failure is an IoError that
// keeps the file's path and errno; main shows it as "cube.mrv1: File not
// found" (ErrorText).
#pragma once

#include <memory>
#include <string>

#include "core/sim_state.h"
#include "persist/atomic_write.h"
#include "persist/taon_record.h"

// A state with all 60 slots and no run under way.
SimState FreshState();

// Reads the state file into `record` and s. Throws IoError.
void LoadState(const std::string& path, SimState& s, TaonFileRecord& record);

// Fails as the save would for want of a folder or of permission, before any
// work is done, and takes the output's room at once: its temporary file is
// made at its full size, so that the save at the end of a run needs no new
// room on the disk (SaveState of the same path fills it). Held until the
// save; destroyed without one, it leaves nothing. Throws IoError.
std::unique_ptr<OutputReservation> ReserveOutput(const std::string& path);

// Packs s into `record` (whose padding is that of the last file read into
// it) and writes it as a state file (the safe replace). Throws IoError.
void SaveState(const std::string& path, const SimState& s, TaonFileRecord& record);
