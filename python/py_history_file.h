// The history file under a morvane1.History, for the step's recorder: the
// History keeps it open (and its writer lock held) from open to close.
//
// A History is used by one thread at a time: while a step() records into it
// (without the GIL), every use from another thread, and close(), raise
// RuntimeError, as a State being stepped does; the recording thread itself
// may read it between chunks (its callback). A process forked from the one
// that opened it cannot use it at all (RuntimeError): the file's connection
// and writer lock are the parent's.
#pragma once

#include <pybind11/pybind11.h>

#include "history/history_file.h"

namespace py = pybind11;

// A step() recording into a morvane1._HistoryFile, from the start of the
// run to its end. RuntimeError when another thread records into it, or in
// a forked child; ValueError when it is closed.
class HistoryRecordingUse {
public:
    explicit HistoryRecordingUse(const py::handle& historyFile);
    ~HistoryRecordingUse();
    HistoryRecordingUse(const HistoryRecordingUse&) = delete;
    HistoryRecordingUse& operator=(const HistoryRecordingUse&) = delete;

    HistoryFile& File() const { return *file_; }

private:
    py::object keep_;  // the _HistoryFile, alive through the run
    bool* busy_;
    HistoryFile* file_;
};
