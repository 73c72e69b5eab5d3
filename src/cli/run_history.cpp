// Recording a command-line run into a history file.
#include "cli/run_history.h"

#include <iostream>

RunHistory::RunHistory(const std::string& path, long long every, TaonFileRecord& record) : record_(record) {
    if (!path.empty()) rec_.emplace(path, every);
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

void RunHistory::Start(long long step, const SimState& s, const StepSwitches& sw) {
    Guard([&](HistoryRecorder& r) {
        r.Mark(step, s, sw, record_);
        r.Flush();  // the starting point is kept even if the run's first batch fails
    });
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
