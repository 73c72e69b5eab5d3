// The run history: one SQLite file (".mrvh") holding snapshots of a run, each
// the exact 3784-byte state file record of the state after a step.
//
// Layout of the file (readable by any SQLite client), see history_schema.h:
//   snapshot(step INTEGER PRIMARY KEY, record BLOB NOT NULL,
//            switches TEXT NOT NULL, taken_at TEXT NOT NULL,
//            checksum INTEGER NOT NULL)          -- format 2
//   meta(key TEXT PRIMARY KEY, value TEXT)   format, created_at, and in
//                                            format 2 program and math
// checksum is the CRC-32C (SnapshotChecksum) of the record, then the
// switches text, then the step as 8 bytes little-endian; every read of a
// record or switches checks it. Format 1 files (no checksum column) are read
// without the check and recorded into in format 1. New files are format 2,
// made whole under a temporary name (history_create.h).
//
// The journal is WAL. Appended snapshots are committed in batches: at the
// latest 0.5 s after the first uncommitted one (checked at every Append and
// CommitIfDue), after 256 snapshots, and at Flush and on destruction; each
// commit is copied into the file at once (a passive checkpoint). A killed
// process therefore loses at most the last half second, and the file always
// opens. Before a batch is committed, the room it needs is looked at: its
// pages in the log, the same again when they are copied into the file, and
// 64 KB left free for others. When that room is not there, or a write fails
// for want of room all the same (another program filled the disk), the batch
// is rolled back and the log emptied, then its snapshots are committed one by
// one while that room is there: the history keeps what fits, in order, and
// gives the rest of its space back, as the log never holds pages that could
// not be copied into the file. The log is kept at about one batch (a
// journal size limit of 0 empties it whenever SQLite starts it afresh).
//
// The history's file is the one its path names after symbolic links, and its
// -wal and -shm companions and its locks are beside that file (where SQLite
// keeps them); messages name the path as given. A dangling link makes the
// file it names; a link to a zero-byte file is a new history. A full path
// longer than SQLite opens is refused as such (history_create.h).
//
// One recorder per history: Mode::Record takes the history's writer lock
// (history_locks.h) and holds the log in place against whatever else the
// process does with the files; a second recorder, in this program or
// another, fails with Kind::InUse. Mode::Read opens read-only (a read-only
// folder or medium, a file of mode 0444 are read; with no log to read and
// no way to make the log index, as an immutable file).
//
// Use:
//   HistoryFile h(path, HistoryFile::Mode::Record);   // opens or creates
//   PackTaonRecord(state, record);
//   h.Append(step, record, SwitchesText(switches));
//   h.Flush();                                         // when a run stops
//   HistoryFile r(path, HistoryFile::Mode::Read);      // must exist
//   for (auto& info : r.List()) ...;  HistorySnapshot s = r.Read(step);
//
// Appending a step that is already in the file replaces its snapshot (the
// recorder first checks that this continues the same run, history_recorder.h).
// Every failure throws HistoryError (the path and the message apart). One
// object is used by one thread at a time; separate objects (also in separate
// processes) may read a file while another records into it.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "history/history_error.h"
#include "history/history_locks.h"
#include "history/history_schema.h"
#include "persist/state_file.h"

struct sqlite3;
struct sqlite3_stmt;

// The format of the histories this program makes.
inline constexpr const char* kHistoryFormat = kHistoryFormat2;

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

// The checksum of a snapshot in format 2: CRC-32C of the record's bytes,
// then the switches text, then the step as 8 bytes little-endian.
std::uint32_t SnapshotChecksum(std::int64_t step, const TaonFileRecord& record, const std::string& switches);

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
    // The file itself, symbolic links followed.
    const std::string& FilePath() const { return file_; }
    int Format() const { return format_; }

    // Adds (or replaces) the snapshot of a step, taken now.
    void Append(std::int64_t step, const TaonFileRecord& record, const std::string& switches);
    // Commits when the oldest uncommitted snapshot is 0.5 s old or more.
    void CommitIfDue();
    // Commits every appended snapshot now.
    void Flush();
    // Removes every snapshot from `step` on (committed at once).
    void DropFrom(std::int64_t step);
    // A recording that could not begin: when this object made the file and
    // it holds no snapshot, closes it and removes it with its companions, so
    // that nothing is left behind. Every later call throws HistoryError
    // ("the history is closed: ...").
    void DiscardIfNewAndEmpty();

    // Committed and pending snapshots, in step order. Steps, List and
    // ForEach read the rows in the file's order and refuse, as damaged, a
    // step that is not above the one before it (a file whose table is
    // broken can give steps twice or out of order).
    std::int64_t Count() const;
    std::vector<std::int64_t> Steps() const;
    // Checks every row's checksum.
    std::vector<HistorySnapshotInfo> List() const;
    bool Has(std::int64_t step) const;
    // The first step at or after `step` that has a snapshot.
    std::optional<std::int64_t> FirstStepFrom(std::int64_t step) const;
    // The steps after `step` that have snapshots, in order: what a reader
    // that has the steps up to `step` adds to its list; from the table's
    // index, no other row is read (history_lookup.cpp).
    std::vector<std::int64_t> StepsAfter(std::int64_t step) const;
    // The last step at or before `step` that has a snapshot (history_lookup.cpp).
    std::optional<std::int64_t> LastStepUpTo(std::int64_t step) const;
    // A mark that changes whenever the snapshots may have changed: another
    // connection committed, or this one wrote (history_lookup.cpp).
    std::pair<std::int64_t, std::int64_t> ChangeMark() const;
    // A value of the meta table ("program", "math", ...), empty when absent
    // (history_lookup.cpp).
    std::string MetaValue(const std::string& key) const;
    // Count() while no other connection has committed since it was counted
    // (at a recorder's opening, at a reader's first Count, or after a failed
    // write or a drop), else nothing; no row is read once counted
    // (history_lookup.cpp).
    std::optional<std::int64_t> CountIfCurrent() const;
    // The snapshot of a step; throws when there is none, its record is not
    // 3784 bytes long or its checksum does not match.
    HistorySnapshot Read(std::int64_t step) const;
    // Calls fn for every snapshot with from <= step <= to, in step order,
    // reading one at a time.
    void ForEach(std::int64_t from, std::int64_t to, const std::function<void(const HistorySnapshot&)>& fn) const;

    // The creation time written in meta.
    std::string CreatedAt() const;

private:
    struct Pending {
        std::int64_t step;
        TaonFileRecord record;
        std::string switches;
        std::string takenAt;
    };

    // Throws HistoryError when DiscardIfNewAndEmpty closed the file.
    void CheckOpen() const;
    void Exec(const char* sql) const;
    [[noreturn]] void Fail(int rc, const std::string& doing) const;
    // Ends a failed write transaction: keeps what fits of the batch when the
    // disk is full, gives the log's space back, and throws `e`, unless
    // `batchOnly` (the transaction held the pending snapshots alone) and
    // every snapshot of the batch was kept: then it returns false.
    bool FailWrite(const HistoryError& e, bool batchOnly);
    void Prepare(sqlite3_stmt** stmt, const char* sql) const;
    void OpenForReading();
    void OpenForRecording();
    void CheckSchema(bool waitForTables);
    void Begin();
    // batchOnly: the transaction holds the pending snapshots alone (FailWrite).
    void Commit(bool batchOnly = true);
    int Insert(const Pending& p);
    // Counts the snapshots (every row is visited); a reader counts only
    // when asked (Count), not at opening.
    void Recount() const;
    // Moves the log into the file and empties it; false when it could not.
    bool TruncateLog();
    // Whether the file system has the room that committing `snapshots`
    // (already inserted in the open transaction, or not yet) takes: the
    // log's growth for its frames and the file's growth when they, and the
    // log's pages not yet copied, are copied into it.
    bool RoomFor(std::size_t snapshots, bool inserted) const;
    void Close() noexcept;

    // A reader that opened the file as immutable (no log, no log index, and
    // no right to write the file) reads again through a fresh connection once
    // the file has changed: Reading runs a read, opening afresh first when
    // the file changed since it was opened, and again when it changed during
    // the read (at most kMostRereads times).
    using FileStamp = std::array<long long, 7>;  // inode, size, times, whether a log exists
    static constexpr int kMostRereads = 8;
    static constexpr int kReopenShift = 40;  // the openings' place in the change mark
    FileStamp Stamp() const;
    bool Changed(int rereads) const;
    void RefreshIfChanged() const;
    void Reopen() const;
    template <class F>
    auto Reading(F f) const -> decltype(f()) {
        for (int reread = 0;; ++reread) {
            RefreshIfChanged();
            try {
                auto r = f();
                if (!Changed(reread)) return r;
            } catch (const HistoryError&) {
                if (!Changed(reread)) throw;
            }
            Reopen();
        }
    }

    std::string path_;  // as given, for messages
    std::string file_;  // the file itself, links followed
    int format_ = 2;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* exists_ = nullptr;
    HistoryLocks locks_;
    bool inTransaction_ = false;
    std::vector<Pending> pending_;
    mutable std::int64_t count_ = 0;
    mutable bool counted_ = false;
    std::int64_t pageSize_ = 4096;
    std::int64_t logPagesNotCopied_ = 0;
    bool created_ = false;  // this object made the file and holds its writer lock
    bool immutable_ = false;  // read as immutable (OpenForReading)
    FileStamp stamp_{};
    std::int64_t reopens_ = 0;
    mutable std::int64_t countVersion_ = -1;  // SQLite's data version when count_ was counted
    std::chrono::steady_clock::time_point batchStart_{};
};

// How long a snapshot may stay uncommitted.
inline constexpr std::chrono::milliseconds kHistoryCommitInterval{500};
// How many snapshots a batch holds at most (about 1 MB of records).
inline constexpr std::size_t kHistoryBatchLimit = 256;
