// Snapshots as CSV for analysis: a header "step,slot,x,y,z,ux,uy,uz", then
// one row per snapshot and present taon. Every value has 21 significant
// digits, enough to give back the exact 80-bit value through a correctly
// rounded reader such as strtold; '.' is the decimal point whatever the
// locale; infinities are "inf" and "-inf", every NaN is "nan" (its sign and
// payload are not kept, nor the non-canonical x87 encodings). A
// pseudo-denormal gives the value the arithmetic reads it as.
#pragma once

#include <array>
#include <string>

#include "history/history_file.h"

// "1.23456789012345678901e+00" and the like.
std::string Decimal21(Ext80 v);

inline constexpr const char* kSnapshotCsvHeader = "step,slot,x,y,z,ux,uy,uz\n";

// Slots to export: wanted[k] for slot k = 1..60 (element 0 unused).
using SlotSelection = std::array<bool, kMaxTaons + 1>;

// Appends the rows of one snapshot: its present taons among the wanted
// slots, in slot order.
void AppendSnapshotCsv(const HistorySnapshot& snap, const SlotSelection& wanted, std::string& out);
