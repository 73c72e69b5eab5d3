// Filling of the listing grid.
#include "view/listing.h"

#include "core/number_text.h"

void FillListing(const SimState& s, bool listVelocities, char separator, ListingCells& grid) {
    static const char* const kPos[3] = {"X", "Y", "Z"};
    static const char* const kVel[3] = {"u(x)", "u(y)", "u(z)"};
    // Row 0 holds the column headers in columns 1 to 3, and column 0 holds the taon numbers; taon
    // slots are counted from 1.
    for (int c = 0; c < 3; ++c) grid.At(c + 1, 0) = listVelocities ? kVel[c] : kPos[c];
    // At most kMaxTaons rows are filled, and rows beyond n are left as they were.
    const int n = s.TaonCount < kMaxTaons ? s.TaonCount : kMaxTaons;
    for (int i = 1; i <= n; ++i) grid.At(0, i) = std::to_string(i);
    for (int i = 1; i <= n; ++i) {
        if (s.Present[i]) {
            const SlotReals& x = listVelocities ? s.VelX : s.PosX;
            const SlotReals& y = listVelocities ? s.VelY : s.PosY;
            const SlotReals& z = listVelocities ? s.VelZ : s.PosZ;
            grid.At(1, i) = FloatToText(x[i], separator);
            grid.At(2, i) = FloatToText(y[i], separator);
            grid.At(3, i) = FloatToText(z[i], separator);
        } else {
            // The row of a missing taon is emptied, so values from an earlier fill do not stay in
            // it.
            grid.At(1, i).clear();
            grid.At(2, i).clear();
            grid.At(3, i).clear();
        }
    }
}
