// Snapshots as extended XYZ frames with 21 significant digits per value.
#include "history/snapshot_extxyz.h"

#include "history/history_switches.h"

void AppendSnapshotExtxyz(const HistorySnapshot& snap, const SlotSelection& wanted, std::string& out) {
    const SimState s = StateFromRecord(snap.record);
    int n = 0;
    for (int k = 1; k <= kMaxTaons; ++k) n += wanted[k] && s.Present[k];
    out += std::to_string(n);
    out += "\nProperties=species:S:1:pos:R:3:momenta:R:3:masses:R:1:slot:I:1 pbc=\"F F F\" step=";
    out += std::to_string(snap.info.step);
    // The written switches texts are plain words; anything else is shown
    // escaped, so that a frame never breaks its comment line.
    out += " switches=";
    out += EscapedText(snap.info.switches);
    const std::pair<const char*, Ext80> params[] = {{"dt", s.dt}, {"A1", s.A1}, {"B1", s.B1}, {"A2", s.A2},
                                                    {"B2", s.B2}, {"C2", s.C2}, {"D2", s.D2}, {"A3", s.A3},
                                                    {"B3", s.B3}, {"C3", s.C3}, {"D3", s.D3}};
    for (const auto& [name, value] : params) {
        out += ' ';
        out += name;
        out += '=';
        out += Decimal21(value);
    }
    out += '\n';
    for (int k = 1; k <= kMaxTaons; ++k) {
        if (!wanted[k] || !s.Present[k]) continue;
        out += 'X';
        for (Ext80 v : {s.PosX[k], s.PosY[k], s.PosZ[k], s.VelX[k], s.VelY[k], s.VelZ[k]}) {
            out += ' ';
            out += Decimal21(v);
        }
        out += " 1 ";  // the unit mass
        out += std::to_string(k);
        out += '\n';
    }
}
