// Opening the history a command-line run records into (run ... --history H
// [--every K] [--truncate-history], history continue). A history in use by
// another recorder is not recorded into (a message on stderr; the run goes
// on, and ends with exit code 1). The recording itself is the run engine's.
#pragma once

#include <memory>
#include <string>

#include "history/history_recorder.h"

class RunHistory {
public:
    // An empty path records nothing. Opening failures other than "in use"
    // throw HistoryError.
    RunHistory(const std::string& path, long long every);

    // Whether the history could not be recorded into (in use).
    bool Failed() const { return failed_; }
    // The recorder, until Take hands it to the run.
    HistoryRecorder* Recorder() { return rec_.get(); }
    std::unique_ptr<HistoryRecorder> Take() { return std::move(rec_); }

private:
    std::unique_ptr<HistoryRecorder> rec_;
    bool failed_ = false;
};
