// Recording a command-line run into a history file.
#include "cli/run_history.h"

#include <iostream>

RunHistory::RunHistory(const std::string& path, long long every, TaonFileRecord& record) : record_(record) {
    if (path.empty()) return;
    try {
        rec_.emplace(path, every);
    } catch (const HistoryError& e) {
        if (e.kind != HistoryError::Kind::InUse) throw;
        std::cerr << "morvane1-cli: " << e.what() << "; nothing is recorded\n";
        failed_ = true;
    }
}

template <class F>
void RunHistory::Guard(F f) {
    if (!rec_) return;
    try {
        f(*rec_);
    } catch (const HistoryError& e) {
        std::cerr << "\nmorvane1-cli: recording stopped: " << e.what() << "\n";
        rec_.reset();
        failed_ = true;
    }
}

void RunHistory::Start(long long step, const SimState& s, const StepSwitches& sw, StartRule rule) {
    if (!rec_) return;
    try {
        rec_->Start(step, s, sw, rule, record_);
    } catch (const HistoryError& e) {
        if (e.kind == HistoryError::Kind::Conflict) throw;
        if (e.kind == HistoryError::Kind::DiskFull) {
            // No room for even the first snapshot: the run is refused, and a
            // history made for it is removed again.
            rec_->File().DiscardIfNewAndEmpty();
            rec_.reset();
            throw AppError(std::string(e.what()) + "; nothing recorded, the run is not started");
        }
        Guard([&](HistoryRecorder&) { throw e; });
    }
}

void RunHistory::After(long long step, const SimState& s, const StepSwitches& sw) {
    Guard([&](HistoryRecorder& r) { r.AfterStep(step, s, sw, record_); });
}

void RunHistory::End(long long step, const SimState& s, const StepSwitches& sw) {
    Guard([&](HistoryRecorder& r) {
        r.Mark(step, s, sw, record_);
        r.Flush();
    });
}
