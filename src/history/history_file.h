// The run history: one SQLite file (".mrvh") holding snapshots of a run, each
// the exact 3784-byte state file record of the state after a step.
//
// Layout of the file (readable by any SQLite client):
//   snapshot(step INTEGER PRIMARY KEY, record BLOB NOT NULL,
//            switches TEXT NOT NULL, taken_at TEXT NOT NULL)
//   meta(key TEXT PRIMARY KEY, value TEXT)   format = "morvane1-history 1",
//                                            created_at = ISO 8601 UTC
// The journal is WAL. Appended snapshots are committed in batches: at the
// latest 0.5 s after the first uncommitted one (checked at every Append and
// CommitIfDue), and at Flush and on destruction. A killed process therefore
// loses at most the last half second, and the file always opens.
//
// Use:
//   HistoryFile h(path, HistoryFile::Mode::Record);   // opens or creates
//   PackTaonRecord(state, record);
//   h.Append(step, record, SwitchesText(switches));
//   h.Flush();                                         // when a run stops
//   HistoryFile r(path, HistoryFile::Mode::Read);      // must exist
//   for (auto& info : r.List()) ...;  HistorySnapshot s = r.Read(step);
//
// Appending a step that is already in the file replaces its snapshot.
// Every failure throws HistoryError with a message for the user (naming the
// file). One object is used by one thread at a time; separate objects (also
// in separate processes) may read a file while another records into it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ext80.h"
#include "persist/state_file.h"

struct sqlite3;
struct sqlite3_stmt;

inline constexpr const char* kHistoryFormat = "morvane1-history 1";

struct HistoryError : AppError {
    using AppError::AppError;
};

// One row of the listing: everything but the record.
struct HistorySnapshotInfo {
    std::int64_t step = 0;
    std::string switches;  // e.g. "Zazidovovi cool blockade pes1-out"
    std::string takenAt;   // e.g. "2026-12-17T03:44:26.123Z"
};

struct HistorySnapshot {
    HistorySnapshotInfo info;
    TaonFileRecord record;
};

class HistoryFile {
public:
    enum class Mode {
        Record,  // open, or create when missing or empty; read and append
        Read,    // the file must exist and be a history; no Append
    };

    HistoryFile(const std::string& path, Mode mode);
    ~HistoryFile();  // commits what is pending; errors there are dropped
    HistoryFile(const HistoryFile&) = delete;
    HistoryFile& operator=(const HistoryFile&) = delete;

    const std::string& Path() const { return path_; }

    // Adds (or replaces) the snapshot of a step, taken now.
    void Append(std::int64_t step, const TaonFileRecord& record, const std::string& switches);
    // Commits when the oldest uncommitted snapshot is 0.5 s old or more.
    void CommitIfDue();
    // Commits every appended snapshot now.
    void Flush();

    // Committed and pending snapshots, in step order.
    std::int64_t Count() const;
    std::vector<std::int64_t> Steps() const;
    std::vector<HistorySnapshotInfo> List() const;
    bool Has(std::int64_t step) const;
    // The snapshot of a step; throws when there is none or its record is
    // not 3784 bytes long.
    HistorySnapshot Read(std::int64_t step) const;
    // Calls fn for every snapshot with from <= step <= to, in step order,
    // reading one at a time.
    void ForEach(std::int64_t from, std::int64_t to, const std::function<void(const HistorySnapshot&)>& fn) const;

    // The creation time written in meta.
    std::string CreatedAt() const;

private:
    void Exec(const char* sql) const;
    [[noreturn]] void Fail(int rc, const std::string& doing) const { throw Error(rc, doing); }
    // The error for a failed call, built before anything else runs on the
    // connection (a rollback would replace its message and system error).
    HistoryError Error(int rc, const std::string& doing) const;
    // Ends a failed write transaction and throws its error.
    [[noreturn]] void FailWrite(int rc);
    void Prepare(sqlite3_stmt** stmt, const char* sql) const;
    void CheckOrCreateSchema(Mode mode);
    void Begin();
    void Commit();

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* exists_ = nullptr;
    bool inTransaction_ = false;
    std::int64_t count_ = 0;
    std::chrono::steady_clock::time_point batchStart_{};
};

// How long a snapshot may stay uncommitted.
inline constexpr std::chrono::milliseconds kHistoryCommitInterval{500};

// The current time as ISO 8601 UTC with milliseconds.
std::string UtcNowIso8601();
