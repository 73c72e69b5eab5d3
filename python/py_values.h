// Conversions between the core's values and numpy: Ext80 as numpy longdouble
// (the same x87 80-bit format, copied bit for bit, never through a double),
// slot arrays as (60, 3) or (60,) arrays. Every check of an incoming value
// raises before anything is written: TypeError for a value of the wrong
// type or dtype, ValueError for a wrong shape or a text that is no number,
// OverflowError for an int beyond the extended range.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "core/sim_state.h"

namespace py = pybind11;

// A numpy longdouble scalar with the ten bytes of v.
py::object LongDouble(Ext80 v);

// A real from Python: a numpy longdouble (taken bit for bit), another numpy
// integer or float (converted exactly by numpy), a Python float (the double
// it is), a Python int of any size (rounded to the nearest extended value,
// ties to even; exact up to 2**64), or a text read by the programs' number
// reader with '.' as separator. `what` names the value in the error text.
Ext80 ToExt80(py::handle value, const char* what);

// Pos* or Vel* of slots 1..60 as a (60, 3) longdouble array, row k-1 for slot k.
py::array SlotRows(const SlotReals& x, const SlotReals& y, const SlotReals& z);

// Reads a (60, 3) longdouble array into three slot arrays (row k-1 into slot k).
void ReadSlotRows(py::handle value, const char* what, SlotReals& x, SlotReals& y, SlotReals& z);

// Present of slots 1..60 as a (60,) uint8 array, and back from uint8 (the
// bytes as they are) or, with acceptBool, from bool (0 or 1).
py::array SlotFlagArray(const SlotFlags& f);
void ReadSlotFlags(py::handle value, const char* what, SlotFlags& f, bool acceptBool);

// The path given as str, bytes or os.PathLike, in the file system's encoding.
std::string FsPath(py::handle path);
