// The run history file over the system's SQLite library: opening and
// checking the schema, batched appends, and reading snapshots back.
// Limits: steps are 64-bit; the file is written through one connection per
// HistoryFile; another program holding the write lock for more than the
// busy timeout makes the operation fail as "locked".
#include "history/history_file.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "persist/io_error.h"

namespace {

constexpr int kBusyTimeoutMs = 2000;

constexpr const char* kSchema =
    "CREATE TABLE snapshot(step INTEGER PRIMARY KEY, record BLOB NOT NULL,"
    " switches TEXT NOT NULL, taken_at TEXT NOT NULL);"
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);";

// Finalizes a statement at the end of a scope.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::string Text(sqlite3_stmt* s, int col) {
    const unsigned char* t = sqlite3_column_text(s, col);
    return t ? reinterpret_cast<const char*>(t) : std::string();
}

}  // namespace

std::string UtcNowIso8601() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
}

HistoryFile::HistoryFile(const std::string& path, Mode mode) : path_(path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        if (mode == Mode::Read || errno != ENOENT)
            throw HistoryError(path + ": " + IoErrorFromErrno(errno, path).what());
    } else if (!S_ISREG(st.st_mode)) {
        throw HistoryError(Quoted(path) + " is not a Morvane1 history file");
    }
    const int flags = SQLITE_OPEN_READWRITE | (mode == Mode::Record ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    try {
        if (rc != SQLITE_OK) Fail(rc, "open");
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        CheckOrCreateSchema(mode);
        if (mode == Mode::Record) {
            Prepare(&insert_,
                    "INSERT OR REPLACE INTO snapshot(step, record, switches, taken_at) VALUES(?, ?, ?, ?)");
            Prepare(&exists_, "SELECT 1 FROM snapshot WHERE step = ?");
        }
        Stmt c;
        Prepare(&c.s, "SELECT count(*) FROM snapshot");
        const int r = sqlite3_step(c.s);
        if (r != SQLITE_ROW) Fail(r, "count the snapshots");
        count_ = sqlite3_column_int64(c.s, 0);
    } catch (...) {
        sqlite3_finalize(insert_);
        sqlite3_finalize(exists_);
        sqlite3_close_v2(db_);
        throw;
    }
}

HistoryFile::~HistoryFile() {
    try {
        Flush();
    } catch (const std::exception&) {
    }
    sqlite3_finalize(insert_);
    sqlite3_finalize(exists_);
    sqlite3_close_v2(db_);
}

HistoryError HistoryFile::Error(int rc, const std::string& doing) const {
    const int primary = rc & 0xff;
    const int sysErr = db_ ? sqlite3_system_errno(db_) : 0;
    switch (primary) {
        case SQLITE_NOTADB:
            return HistoryError(Quoted(path_) + " is not a Morvane1 history file");
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return HistoryError("The history file " + Quoted(path_) + " is locked by another program");
        case SQLITE_FULL:
            return HistoryError(path_ + ": " + IoErrorText(kIoDiskFull));
        case SQLITE_CORRUPT:
            return HistoryError("The history file " + Quoted(path_) + " is damaged (" + doing + ")");
        case SQLITE_READONLY:
            return HistoryError(path_ + ": " + IoErrorText(kIoAccessDenied));
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
        case SQLITE_PERM:
            if (sysErr != 0) return HistoryError(path_ + ": " + IoErrorFromErrno(sysErr, path_).what());
            break;
    }
    const std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return HistoryError(path_ + ": cannot " + doing + " (" + msg + ")");
}

void HistoryFile::FailWrite(int rc) {
    HistoryError e = Error(rc, "write the file");
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    inTransaction_ = false;
    // The pending batch is lost with the transaction; the count follows
    // what the file holds.
    Stmt c;
    if (sqlite3_prepare_v2(db_, "SELECT count(*) FROM snapshot", -1, &c.s, nullptr) == SQLITE_OK &&
        sqlite3_step(c.s) == SQLITE_ROW)
        count_ = sqlite3_column_int64(c.s, 0);
    throw e;
}

void HistoryFile::Exec(const char* sql) const {
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Fail(rc, std::string("run ") + sql);
}

void HistoryFile::Prepare(sqlite3_stmt** stmt, const char* sql) const {
    const int rc = sqlite3_prepare_v2(db_, sql, -1, stmt, nullptr);
    if (rc != SQLITE_OK) Fail(rc, "read the file");
}

void HistoryFile::CheckOrCreateSchema(Mode mode) {
    auto tableCount = [this] {
        Stmt s;
        Prepare(&s.s, "SELECT count(*) FROM sqlite_master");
        const int rc = sqlite3_step(s.s);
        if (rc != SQLITE_ROW) Fail(rc, "read the file");
        return sqlite3_column_int64(s.s, 0);
    };
    if (tableCount() == 0 && mode == Mode::Record) {
        // A new or empty file. The journal mode cannot change inside a
        // transaction; the tables are made under the write lock, checking
        // again in case another program made them meanwhile.
        Exec("PRAGMA journal_mode=WAL");
        Exec("BEGIN IMMEDIATE");
        try {
            if (tableCount() == 0) {
                Exec(kSchema);
                Stmt m;
                Prepare(&m.s, "INSERT INTO meta(key, value) VALUES('format', ?), ('created_at', ?)");
                const std::string now = UtcNowIso8601();
                sqlite3_bind_text(m.s, 1, kHistoryFormat, -1, SQLITE_STATIC);
                sqlite3_bind_text(m.s, 2, now.c_str(), -1, SQLITE_TRANSIENT);
                const int rc = sqlite3_step(m.s);
                if (rc != SQLITE_DONE) Fail(rc, "write the file");
            }
            Exec("COMMIT");
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    Stmt f;
    if (sqlite3_prepare_v2(db_, "SELECT value FROM meta WHERE key = 'format'", -1, &f.s, nullptr) != SQLITE_OK)
        throw HistoryError(Quoted(path_) + " is not a Morvane1 history file");
    const int rc = sqlite3_step(f.s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(rc, "read the file");
    const std::string format = rc == SQLITE_ROW ? Text(f.s, 0) : std::string();
    if (format != kHistoryFormat) {
        if (format.rfind("morvane1-history ", 0) == 0)
            throw HistoryError(Quoted(path_) + " is a history of format '" + format + "'; this program reads '" +
                               kHistoryFormat + "'");
        throw HistoryError(Quoted(path_) + " is not a Morvane1 history file");
    }
    Stmt t;
    if (sqlite3_prepare_v2(db_, "SELECT step, record, switches, taken_at FROM snapshot LIMIT 0", -1, &t.s,
                           nullptr) != SQLITE_OK)
        throw HistoryError(Quoted(path_) + " is not a Morvane1 history file (it has no snapshot table)");
    if (mode == Mode::Record) {
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
    }
}

void HistoryFile::Begin() {
    Exec("BEGIN IMMEDIATE");
    inTransaction_ = true;
    batchStart_ = std::chrono::steady_clock::now();
}

void HistoryFile::Commit() {
    const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) FailWrite(rc);
    inTransaction_ = false;
}

void HistoryFile::Append(std::int64_t step, const TaonFileRecord& record, const std::string& switches) {
    if (!insert_) throw HistoryError(path_ + ": the history is open for reading only");
    if (!inTransaction_) Begin();
    const std::string takenAt = UtcNowIso8601();
    sqlite3_bind_int64(exists_, 1, step);
    const int er = sqlite3_step(exists_);
    sqlite3_reset(exists_);
    sqlite3_bind_int64(insert_, 1, step);
    sqlite3_bind_blob(insert_, 2, record.bytes.data(), static_cast<int>(record.bytes.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert_, 3, switches.c_str(), static_cast<int>(switches.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert_, 4, takenAt.c_str(), static_cast<int>(takenAt.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(insert_);
    if (rc != SQLITE_DONE) {
        const HistoryError e = Error(rc, "write the file");
        sqlite3_reset(insert_);
        sqlite3_clear_bindings(insert_);
        try {
            FailWrite(rc);
        } catch (const HistoryError&) {
        }
        throw e;
    }
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
    if (er != SQLITE_ROW && er != SQLITE_DONE) Fail(er, "read the file");
    if (er == SQLITE_DONE) ++count_;
    CommitIfDue();
}

void HistoryFile::CommitIfDue() {
    if (inTransaction_ && std::chrono::steady_clock::now() - batchStart_ >= kHistoryCommitInterval) Commit();
}

void HistoryFile::Flush() {
    if (inTransaction_) Commit();
}

std::int64_t HistoryFile::Count() const { return count_; }

std::vector<std::int64_t> HistoryFile::Steps() const {
    Stmt s;
    Prepare(&s.s, "SELECT step FROM snapshot ORDER BY step");
    std::vector<std::int64_t> steps;
    int rc;
    while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) steps.push_back(sqlite3_column_int64(s.s, 0));
    if (rc != SQLITE_DONE) Fail(rc, "read the file");
    return steps;
}

std::vector<HistorySnapshotInfo> HistoryFile::List() const {
    Stmt s;
    Prepare(&s.s, "SELECT step, switches, taken_at FROM snapshot ORDER BY step");
    std::vector<HistorySnapshotInfo> rows;
    int rc;
    while ((rc = sqlite3_step(s.s)) == SQLITE_ROW)
        rows.push_back({sqlite3_column_int64(s.s, 0), Text(s.s, 1), Text(s.s, 2)});
    if (rc != SQLITE_DONE) Fail(rc, "read the file");
    return rows;
}

bool HistoryFile::Has(std::int64_t step) const {
    Stmt s;
    Prepare(&s.s, "SELECT 1 FROM snapshot WHERE step = ?");
    sqlite3_bind_int64(s.s, 1, step);
    const int rc = sqlite3_step(s.s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(rc, "read the file");
    return rc == SQLITE_ROW;
}

namespace {

// Fills a snapshot from a row (step, record, switches, taken_at).
void FromRow(sqlite3_stmt* s, const std::string& path, HistorySnapshot& out) {
    out.info.step = sqlite3_column_int64(s, 0);
    const void* blob = sqlite3_column_blob(s, 1);
    const int n = sqlite3_column_bytes(s, 1);
    if (n != static_cast<int>(kTaonRecordSize) || !blob)
        throw HistoryError("The snapshot at step " + std::to_string(out.info.step) + " of '" + path + "' has " +
                           std::to_string(n) + " bytes instead of the 3784 of a state file record");
    std::memcpy(out.record.bytes.data(), blob, kTaonRecordSize);
    out.info.switches = Text(s, 2);
    out.info.takenAt = Text(s, 3);
}

}  // namespace

HistorySnapshot HistoryFile::Read(std::int64_t step) const {
    Stmt s;
    Prepare(&s.s, "SELECT step, record, switches, taken_at FROM snapshot WHERE step = ?");
    sqlite3_bind_int64(s.s, 1, step);
    const int rc = sqlite3_step(s.s);
    if (rc == SQLITE_DONE)
        throw HistoryError(Quoted(path_) + " has no snapshot at step " + std::to_string(step));
    if (rc != SQLITE_ROW) Fail(rc, "read the file");
    HistorySnapshot snap;
    FromRow(s.s, path_, snap);
    return snap;
}

void HistoryFile::ForEach(std::int64_t from, std::int64_t to,
                          const std::function<void(const HistorySnapshot&)>& fn) const {
    Stmt s;
    Prepare(&s.s,
            "SELECT step, record, switches, taken_at FROM snapshot WHERE step BETWEEN ? AND ? ORDER BY step");
    sqlite3_bind_int64(s.s, 1, from);
    sqlite3_bind_int64(s.s, 2, to);
    HistorySnapshot snap;
    int rc;
    while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) {
        FromRow(s.s, path_, snap);
        fn(snap);
    }
    if (rc != SQLITE_DONE) Fail(rc, "read the file");
}

std::string HistoryFile::CreatedAt() const {
    Stmt s;
    Prepare(&s.s, "SELECT value FROM meta WHERE key = 'created_at'");
    const int rc = sqlite3_step(s.s);
    if (rc == SQLITE_ROW) return Text(s.s, 0);
    if (rc != SQLITE_DONE) Fail(rc, "read the file");
    return {};
}
