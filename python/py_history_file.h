// The history file under morvane1.History (morvane1._HistoryFile), shared
// with the step, which records into a history open for recording through
// that history's own file (a history has one recorder).
#pragma once

#include <pybind11/pybind11.h>

#include <memory>

#include "history/history_file.h"

namespace py = pybind11;

struct PyHistoryFile {
    std::unique_ptr<HistoryFile> file;
    py::object shown;  // the path as given, for errors

    HistoryFile& Open() const {
        if (!file) throw py::value_error("the history is closed");
        return *file;
    }
};
