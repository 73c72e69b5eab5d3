// The tests' way to set up a document's state directly (a name without a
// file, a value the user could not type, a run flag) where no command of
// the document leads there quickly. Not for the programs.
#pragma once

#include "app/document.h"
#include "app/run_session.h"
#include "history/history_recorder.h"

struct DocumentTestAccess {
    Document& d;
    SimState& Sim() { return d.sim_; }
    bool& SpiralMode() { return d.figure_.SpiralMode; }
    std::string& CurrentFileName() { return d.currentFileName_; }
    std::string& StartLine() { return d.startLine_; }
    std::string& StartFile() { return d.startFile_; }
    // The recorder the next step records into; between two steps only.
    HistoryRecorder* Recorder() {
        return d.session_->Alive() ? d.session_->Recorder() : d.recorder_.get();
    }
};

inline DocumentTestAccess Setup(Document& d) { return {d}; }
