// Snapshots as CSV rows with 21 significant digits per value.
#include "history/snapshot_csv.h"

#include <charconv>
#include <cmath>

#include "core/x87_encoding.h"

std::string Decimal21(Ext80 v) {
    // A pseudo-denormal is first turned into the value the arithmetic reads it as.
    v = ArithmeticValue(v);
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char buf[64];
    // Twenty digits after the point plus one before it give 21 significant digits; to_chars
    // ignores the locale, so the point is always '.'.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 20);
    return std::string(buf, r.ptr);
}

void AppendSnapshotCsv(const HistorySnapshot& snap, const SlotSelection& wanted, std::string& out) {
    const SimState s = StateFromRecord(snap.record);
    const std::string step = std::to_string(snap.info.step);
    // Slots run from 1 to kMaxTaons; element 0 of the selection is never read.
    for (int k = 1; k <= kMaxTaons; ++k) {
        if (!wanted[k] || !s.Present[k]) continue;
        out += step;
        out += ',';
        out += std::to_string(k);
        for (Ext80 v : {s.PosX[k], s.PosY[k], s.PosZ[k], s.VelX[k], s.VelY[k], s.VelZ[k]}) {
            out += ',';
            out += Decimal21(v);
        }
        out += '\n';
    }
}
