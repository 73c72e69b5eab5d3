// The contents of the listing grid: a header row, a number column and the
// positions or velocities of the present taons as number text.
#pragma once

#include <array>
#include <string>

#include "core/sim_state.h"

struct ListingCells {
    static constexpr int kColumns = 4;
    static constexpr int kRows = kMaxTaons + 1;
    std::array<std::string, kColumns * kRows> cells;

    std::string& At(int col, int row) { return cells[row * kColumns + col]; }
    const std::string& At(int col, int row) const { return cells[row * kColumns + col]; }
};

// Rewrites the header (X Y Z, or u(x) u(y) u(z) for velocities), the slot
// numbers and the value cells; an absent slot's value cells are empty.
// Cell (0, 0) is never written.
void FillListing(const SimState& s, bool listVelocities, char separator, ListingCells& grid);
