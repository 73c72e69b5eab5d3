// The history file under a morvane1.History, for the step's recorder: the
// History keeps it open (and its writer lock held) from open to close.
#pragma once

#include <pybind11/pybind11.h>

#include "history/history_file.h"

namespace py = pybind11;

// The open file of a morvane1._HistoryFile; ValueError when it is closed.
HistoryFile& RecordingFileOf(const py::handle& historyFile);
