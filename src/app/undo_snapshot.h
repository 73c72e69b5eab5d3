// What Undo puts back: the whole document state a command replaced, and its
// compact stored form. A snapshot holds the simulation state bit for bit
// (every copy of every slot, the parameters, dt, the step counter), the
// record the next save packs over, the run switches, spiral mode with its
// figure, the names Save uses and shows, whether Go and "0" were on, and
// the version that tells whether it is the state last opened or saved.
//
// Stored, a snapshot is a byte string: every Ext80 as its 10 bytes (the
// x87 value, no padding), and the per-step copies (NewPos*, NewVel*) and
// the shown coordinates (Shown*) only where they differ from the positions
// and velocities they normally equal. The record is kept apart and shared
// between stored snapshots that hold the same bytes. Packing and unpacking
// give back every bit; two snapshots are the same state when their stored
// bytes are equal.
//
// Limits: names are kept as they are (a path may be up to 4096 bytes); the
// run flag (StopFlag) is not part of a snapshot: a restored state keeps the
// document's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/sim_state.h"
#include "figures/figures.h"
#include "persist/taon_record.h"

struct DocumentSnapshot {
    SimState sim;
    TaonFileRecord record;
    StepSwitches switches;
    FigureState figure;
    std::string currentFileName;  // the path Save writes
    std::string shownName;        // what the file name box shows
    bool goOn = false, nullOn = true;
    // Which state this is: equal versions are the same state, and the
    // document is unmodified while its version is the one last saved.
    std::uint64_t version = 0;
};

struct PackedSnapshot {
    std::vector<std::uint8_t> bytes;  // all but the record
    std::shared_ptr<const TaonFileRecord> record;
    // What the stored form takes in memory, the shared record counted whole.
    std::size_t Bytes() const;
};

// `share`: a stored record to reuse when it holds the same bytes.
PackedSnapshot PackSnapshot(const DocumentSnapshot& s, const std::shared_ptr<const TaonFileRecord>& share = nullptr);
DocumentSnapshot UnpackSnapshot(const PackedSnapshot& p);

// The same state bit for bit, versions aside (the stored bytes without the
// version, and the record).
bool SameState(const DocumentSnapshot& a, const DocumentSnapshot& b);
