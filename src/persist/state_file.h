// The state file record: 3784 bytes, the whole content of a state file.
// The library keeps no record of its own: every call names the record it
// packs into, reads into or writes from. A program that wants the padding
// of the last file read to go into the next save keeps one record and hands
// it to every call.
#pragma once

#include <cstddef>
#include <string>

#include "core/sim_state.h"

#include "persist/taon_record.h"

namespace rec {
inline constexpr std::size_t kDt = 0;
inline constexpr std::size_t kParams = 16;  // A1 B1 A2 B2 C2 D2 A3 B3 C3 D3, 10 bytes each
inline constexpr std::size_t kPosX = 120;
inline constexpr std::size_t kPosY = 720;
inline constexpr std::size_t kPosZ = 1320;
inline constexpr std::size_t kVelX = 1920;
inline constexpr std::size_t kVelY = 2520;
inline constexpr std::size_t kVelZ = 3120;
inline constexpr std::size_t kPresent = 3720;
}  // namespace rec

// SimState -> record: dt, the parameters and slots 1..TaonCount; padding
// and the slots above TaonCount untouched.
void PackTaonRecord(const SimState& s, TaonFileRecord& r);
// record -> SimState in place: dt, the parameters and all 60 slots the
// record holds, with NewPos* = Shown* = Pos* and NewVel* = Vel*; TaonCount
// becomes 60. The step counter and the stop flag stay as they are.
void UnpackTaonRecord(SimState& s, const TaonFileRecord& r);
// A fresh state holding the record: 60 slots, step 0, no run under way.
SimState StateFromRecord(const TaonFileRecord& r);

// Writes the 3784 bytes (through a temporary file). Throws IoError.
void WriteStateFile(const std::string& path, const TaonFileRecord& r);
// Reads the first 3784 bytes; a shorter file fails with "Read beyond end of
// file" after the bytes read are in the record. Needs only read access. A
// folder, device or pipe is refused with "Not a regular file" before any
// byte is read. Throws IoError.
void ReadStateFile(const std::string& path, TaonFileRecord& r);

// The silent existence test of start-up and the "Taons" command: true when
// the path can be opened for reading at all, so that a folder, device or
// pipe there is then refused by the read with its message.
bool CanOpenForReading(const std::string& path);
