// Snapshots as extended XYZ frames, the text trajectory format that ASE,
// OVITO, VMD and other viewers read: per snapshot a line with the number of
// taons, a comment line of key=value pairs, and one line per present taon.
//
//   3
//   Properties=species:S:1:pos:R:3:momenta:R:3:masses:R:1:slot:I:1 pbc="F F F" step=40 switches="Zazidovovi cool" dt=1.00000000000000000002e-03 A1=... D3=...
//   X 4.00000000000000000000e-01 ... 1 1
//
// Every real has 21 significant digits (Decimal21, as the CSV export), which
// gives back the exact 80-bit value through a correctly rounded reader; the
// species is "X" (a dummy atom) since taons are no chemical element, the
// slot number says which taon a line is. The velocities are written as
// momenta with a mass column of 1 (taons have unit mass), which is where
// ASE reads them from: atoms.get_velocities() gives them. Frames hold the wanted slots that
// are present, in slot order.
#pragma once

#include <string>

#include "history/snapshot_csv.h"

// Appends the frame of one snapshot.
void AppendSnapshotExtxyz(const HistorySnapshot& snap, const SlotSelection& wanted, std::string& out);
