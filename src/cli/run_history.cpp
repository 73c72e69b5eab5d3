// Opening the history of a command-line run.
#include "cli/run_history.h"

#include "cli/cli_errors.h"

RunHistory::RunHistory(const std::string& path, long long every) {
    if (path.empty()) return;
    try {
        rec_ = std::make_unique<HistoryRecorder>(path, every);
    } catch (const HistoryError& e) {
        // Only "in use" is absorbed: rec_ stays null and failed_ set makes the run end with 1.
        // Every other opening error propagates.
        if (e.kind != HistoryError::Kind::InUse) throw;
        SayError(e, {}, "; nothing is recorded");
        failed_ = true;
    }
}
