// The simulation state: positions, velocities and their per-step copies,
// the shown coordinates, presence flags, parameters, dt, counters.
// Slots are one-based, 1..TaonCount; element 0 of each array is unused.
#pragma once

#include <array>
#include <cstdint>

#include "core/ext80.h"

constexpr int kMaxTaons = 60;

using SlotReals = std::array<Ext80, kMaxTaons + 1>;
using SlotFlags = std::array<std::uint8_t, kMaxTaons + 1>;

struct SimState {
    std::uint8_t StopFlag = 0;
    std::int32_t StepCounter = 0;
    SlotReals ShownX{}, ShownY{}, ShownZ{};
    std::int32_t TaonCount = 0;
    Ext80 dt = 0;
    Ext80 A1 = 0, B1 = 0;
    Ext80 A2 = 0, B2 = 0, C2 = 0, D2 = 0;
    Ext80 A3 = 0, B3 = 0, C3 = 0, D3 = 0;
    SlotReals PosX{}, NewPosX{}, PosY{}, NewPosY{}, PosZ{}, NewPosZ{};
    SlotReals VelX{}, NewVelX{}, VelY{}, NewVelY{}, VelZ{}, NewVelZ{};
    SlotFlags Present{};
};

// The switches of the main window that the law and the step read, handed in
// by the caller.
struct StepSwitches {
    bool Rovozivu = false;  // mode; Zazidovovi when false
    bool PeOut = false;     // "PE - out"
    bool Pes1Out = false;   // "PES1-out"
    bool Pes2Out = false;   // "PES2-out"
    bool Cool = false;
    bool Blockade = false;
};

enum class SourceGroup { PE, PES1, PES2 };

inline SourceGroup GroupOf(int slot, int taonCount) {
    if (slot <= taonCount - 40) return SourceGroup::PE;
    if (slot <= taonCount - 20) return SourceGroup::PES1;
    return SourceGroup::PES2;
}

inline bool BlockadeHolds(int slot) { return slot == 20 || slot == 40 || slot == 60; }
