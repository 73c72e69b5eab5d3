// Lookups of the history file that answer from the table's index without
// reading every row: the steps after a number, the last step at or before a number, the change mark a
// reader caches its listing against, the count while it is current, and
// the meta values. Limits: the
// change mark sees commits of other connections and this connection's own
// writes; it does not see a file replaced under the connection.
#include <sqlite3.h>

#include "history/history_file.h"

namespace {

struct Statement {
    sqlite3_stmt* s = nullptr;
    ~Statement() { sqlite3_finalize(s); }
};

}  // namespace

std::vector<std::int64_t> HistoryFile::StepsAfter(std::int64_t step) const {
    Statement s;
    Prepare(&s.s, "SELECT step FROM snapshot WHERE step > ? ORDER BY step");
    sqlite3_bind_int64(s.s, 1, step);
    std::vector<std::int64_t> steps;
    int rc;
    while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) {
        const std::int64_t next = sqlite3_column_int64(s.s, 0);
        if (!steps.empty() && next <= steps.back())
            throw HistoryError(HistoryError::Kind::Damaged, path_,
                               "damaged: step " + std::to_string(next) + " follows step " +
                                   std::to_string(steps.back()) + " in the snapshot table");
        steps.push_back(next);
    }
    if (rc != SQLITE_DONE) Fail(rc, "read the file");
    return steps;
}

std::optional<std::int64_t> HistoryFile::LastStepUpTo(std::int64_t step) const {
    return Reading([&]() -> std::optional<std::int64_t> {
        Statement s;
        Prepare(&s.s, "SELECT max(step) FROM snapshot WHERE step <= ?");
        sqlite3_bind_int64(s.s, 1, step);
        const int rc = sqlite3_step(s.s);
        if (rc != SQLITE_ROW) Fail(rc, "read the file");
        if (sqlite3_column_type(s.s, 0) == SQLITE_NULL) return std::nullopt;
        return sqlite3_column_int64(s.s, 0);
    });
}

std::pair<std::int64_t, std::int64_t> HistoryFile::ChangeMark() const {
    return Reading([&]() -> std::pair<std::int64_t, std::int64_t> {
        Statement s;
        Prepare(&s.s, "PRAGMA data_version");
        const int rc = sqlite3_step(s.s);
        if (rc != SQLITE_ROW) Fail(rc, "read the file");
        // A connection opened afresh counts its versions anew: the number of
        // openings goes above them.
        return {sqlite3_column_int64(s.s, 0) + (reopens_ << kReopenShift), sqlite3_total_changes64(db_)};
    });
}

std::optional<std::int64_t> HistoryFile::CountIfCurrent() const {
    if (!counted_) Count();
    if (ChangeMark().first != countVersion_) return std::nullopt;
    return count_;
}

std::string HistoryFile::MetaValue(const std::string& key) const {
    return Reading([&]() -> std::string {
        Statement s;
        Prepare(&s.s, "SELECT value FROM meta WHERE key = ?");
        sqlite3_bind_text(s.s, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(s.s);
        if (rc == SQLITE_DONE) return {};
        if (rc != SQLITE_ROW) Fail(rc, "read the file");
        const unsigned char* t = sqlite3_column_text(s.s, 0);
        return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(s.s, 0)))
                 : std::string();
    });
}
