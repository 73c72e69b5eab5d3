// The run history file over the system's SQLite library: opening (read-only,
// or for recording with the history's locks), the exact schema check,
// batched appends that keep what fits on a full disk, and checked reads.
// Limits: steps are 64-bit; the file is written through one connection per
// HistoryFile; another program holding SQLite's write lock for more than the
// busy timeout makes the operation fail as "locked".
#include "history/history_file.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include "history/crc32c.h"
#include "history/history_create.h"
#include "history/history_sql_error.h"
#include "history/history_switches.h"
#include "history/history_time.h"
#include "persist/atomic_write.h"
#include "persist/io_error.h"

namespace {

using Kind = HistoryError::Kind;

constexpr int kBusyTimeoutMs = 2000;
// How long a reader waits for the tables of a history another program is
// making at that moment.
constexpr std::chrono::milliseconds kSchemaWait{1000};
// The bytes of one snapshot's row (record, switches, time, checksum and the
// row's own header), rounded up.
constexpr std::int64_t kSnapshotRowBytes = 3900;
// Pages a commit writes besides the snapshots' own: the table's inner pages
// and the file's first page.
constexpr std::int64_t kPagesPerCommit = 4;
// New inner pages of the table a commit may add (a split at each level).
constexpr std::int64_t kNewInnerPages = 2;
// What the log adds to each page it holds, and its own header.
constexpr std::int64_t kLogFrameHeader = 24;
constexpr std::int64_t kLogHeader = 32;

// Finalizes a statement at the end of a scope.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

std::string Text(sqlite3_stmt* s, int col) {
    const unsigned char* t = sqlite3_column_text(s, col);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(s, col)))
             : std::string();
}

// "file:" URI of a path with everything but plain characters escaped.
std::string FileUri(const std::string& path, const char* query) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?" + query;
}

off_t SizeOf(const std::string& path, bool& exists) {
    struct stat st;
    exists = stat(path.c_str(), &st) == 0;
    return exists ? st.st_size : 0;
}

// Configures a fresh connection: extended codes, the busy timeout, and no
// trust in what the file's schema might ask for.
void Configure(sqlite3* db) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
}

// A file whose name ends as SQLite's companion files do is, or becomes,
// the log, log index or rollback journal of the database named without the
// ending: SQLite would take a history there for its own file, reset it or
// delete it. Refused, whether that database is there yet or not.
void CheckNotCompanion(const std::string& file, const std::string& shown) {
    const std::string name = file.substr(file.rfind('/') + 1);
    for (const std::string suffix : {"-wal", "-shm", "-journal"}) {
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            throw HistoryError(Kind::NotHistory, shown,
                               "a history cannot be kept in " + ShownText(name) +
                                   ": a name ending in " + suffix + " is SQLite's companion file of " +
                                   ShownText(name.substr(0, name.size() - suffix.size())));
    }
}

}  // namespace

std::uint32_t SnapshotChecksum(std::int64_t step, const TaonFileRecord& record, const std::string& switches) {
    std::uint32_t crc = Crc32c(0, record.bytes.data(), record.bytes.size());
    crc = Crc32c(crc, switches.data(), switches.size());
    unsigned char le[8];
    const auto u = static_cast<std::uint64_t>(step);
    for (int i = 0; i < 8; ++i) le[i] = static_cast<unsigned char>(u >> (8 * i));
    return Crc32c(crc, le, sizeof le);
}

HistoryFile::HistoryFile(const std::string& path, Mode mode) : path_(path) {
    try {
        try {
            file_ = ReplaceTarget(path);
        } catch (const IoError& e) {
            throw IoErrorFromErrno(e.sysErrno, path);  // a loop of links
        }
        CheckNotCompanion(file_, path_);
        // What makers killed in this folder left goes first.
        SweepDeadHistoryTemporaries(ParentFolder(file_));
        if (mode == Mode::Read) OpenForReading();
        else OpenForRecording();
    } catch (const IoError& e) {
        DiscardIfNewAndEmpty();
        Close();
        // Errors on the file or its companions name them as the user did.
        IoError shown = e;
        if (shown.path.empty()) shown.path = path_;
        else if (!file_.empty() && shown.path.rfind(file_, 0) == 0)
            shown.path = path_ + shown.path.substr(file_.size());
        throw HistoryError(shown);
    } catch (...) {
        DiscardIfNewAndEmpty();
        Close();
        throw;
    }
}

HistoryFile::~HistoryFile() {
    try {
        Flush();
    } catch (const std::exception&) {
    }
    Close();
    locks_.Release();
}

void HistoryFile::Close() noexcept {
    sqlite3_finalize(insert_);
    sqlite3_finalize(exists_);
    insert_ = exists_ = nullptr;
    // The connection's last close folds the log back into the file, for which
    // it needs the exclusive lock our read locks would refuse; the writer
    // byte is kept until it is done.
    locks_.ReleaseLog();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    inTransaction_ = false;
    pending_.clear();
}

void HistoryFile::DiscardIfNewAndEmpty() {
    if (!created_ || count_ != 0) return;
    Close();
    // Still under the writer lock: no other recorder has begun meanwhile.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) unlink((file_ + suffix).c_str());
    locks_.Release();
    created_ = false;
}

void HistoryFile::Fail(int rc, const std::string& doing) const { throw HistorySqlError(db_, rc, path_, doing); }

// A reader opens the file for writing where it may (it never writes
// itself), so that, as the last connection to close, it folds the log back
// into the file and removes -wal and -shm as SQLite does; read-only where
// the file or its folder may not be written. While a recorder has the file,
// the recorder's locks keep a reader's close from touching the log.
static int ReaderOpenFlags(const std::string& path) {
    const bool writable = access(path.c_str(), W_OK) == 0 && access(ParentFolder(path).c_str(), W_OK) == 0;
    return writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
}

HistoryFile::FileStamp HistoryFile::Stamp() const {
    FileStamp t{};
    struct stat st;
    if (stat(file_.c_str(), &st) == 0)
        t = {static_cast<long long>(st.st_ino),      static_cast<long long>(st.st_size),
             static_cast<long long>(st.st_mtim.tv_sec), static_cast<long long>(st.st_mtim.tv_nsec),
             static_cast<long long>(st.st_ctim.tv_sec), static_cast<long long>(st.st_ctim.tv_nsec)};
    bool shm = false, wal = false;
    SizeOf(file_ + "-shm", shm);
    t.back() = shm || SizeOf(file_ + "-wal", wal) > 0;
    return t;
}

bool HistoryFile::Changed(int rereads) const {
    return immutable_ && rereads < kMostRereads && Stamp() != stamp_;
}

void HistoryFile::RefreshIfChanged() const {
    if (Changed(0)) Reopen();
}

void HistoryFile::Reopen() const {
    auto* self = const_cast<HistoryFile*>(this);  // one thread at a time: the connection is the object's state
    self->Close();
    ++self->reopens_;
    try {
        self->OpenForReading();
    } catch (const IoError& e) {
        IoError shown = e;
        shown.path = path_;
        throw HistoryError(shown);
    }
}

void HistoryFile::OpenForReading() {
    struct stat st;
    if (stat(file_.c_str(), &st) != 0) throw IoErrorFromErrno(errno, file_);
    if (!S_ISREG(st.st_mode)) throw HistoryError(Kind::NotHistory, path_, IoErrorText(kIoNotRegularFile));
    CheckHistoryPathLength(file_, path_, false);
    // Without a log index (-shm) and no way to make one (a read-only folder
    // or medium), SQLite cannot open a WAL file; with nothing in the log,
    // nobody is writing there, and the file is read as it stands.
    // The same where this reader may not write the file (another user's
    // history, a file of mode 0444): SQLite would make the log and its
    // index as this user, with the file's mode, and the owner's recorder
    // could then neither use them nor remove them. Read so, the file is
    // looked at again before every read, and the reader opens it afresh
    // (then through the log) once another program has begun to write it.
    bool shm = false, wal = false;
    SizeOf(file_ + "-shm", shm);
    const off_t walSize = SizeOf(file_ + "-wal", wal);
    immutable_ = !shm && walSize == 0 && ReaderOpenFlags(file_) == SQLITE_OPEN_READONLY;
    if (immutable_) stamp_ = Stamp();
    const int rc = immutable_ ? sqlite3_open_v2(FileUri(file_, "immutable=1").c_str(), &db_,
                                               SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
                             : sqlite3_open_v2(file_.c_str(), &db_, ReaderOpenFlags(file_), nullptr);
    if (rc != SQLITE_OK) Fail(rc, "open the file");
    Configure(db_);
    try {
        CheckSchema(true);
        // Counted when asked: counting visits every row, as reading the
        // step list does, which a window opening the file does next.
        counted_ = false;
    } catch (const HistoryError& e) {
        if (!shm && walSize > 0 && e.kind == Kind::Other)
            throw HistoryError(Kind::Other, path_,
                               "cannot be read here: its log (-wal) holds snapshots that need a log index (-shm),"
                               " which cannot be made in this folder",
                               e.sysErrno);
        throw;
    }
}

void HistoryFile::OpenForRecording() {
    struct stat st;
    const bool exists = stat(file_.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) throw IoErrorFromErrno(errno, file_);
    if (exists && !S_ISREG(st.st_mode)) throw HistoryError(Kind::NotHistory, path_, IoErrorText(kIoNotRegularFile));
    CheckHistoryName(file_, path_);
    const bool makeNew = !exists || st.st_size == 0;
    CheckHistoryPathLength(file_, path_, makeNew);
    const bool made = makeNew && CreateHistoryFile(file_, path_);
    if (!locks_.TakeWriter(file_)) throw HistoryError(Kind::InUse, path_, "in use by another program");
    created_ = made;
    const int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) Fail(rc, "open the file");
    Configure(db_);
    CheckSchema(false);
    // A file in rollback-journal mode changes to WAL here, with no statement
    // open (SQLite refuses the change inside a transaction).
    {
        Stmt m;
        Prepare(&m.s, "PRAGMA journal_mode=WAL");
        const int r = sqlite3_step(m.s);
        if (r != SQLITE_ROW) Fail(r, "switch the file to WAL mode");
        if (Text(m.s, 0) != "wal")
            throw HistoryError(Kind::Other, path_, "cannot switch the file to WAL mode (it stays in " + Text(m.s, 0) + " mode)");
    }
    Exec("PRAGMA synchronous=NORMAL");
    Exec("PRAGMA journal_size_limit=0");  // the log shrinks whenever it starts afresh
    {
        Stmt p;
        Prepare(&p.s, "PRAGMA page_size");
        if (sqlite3_step(p.s) == SQLITE_ROW && sqlite3_column_int64(p.s, 0) > 0)
            pageSize_ = sqlite3_column_int64(p.s, 0);
    }
    Recount();  // the first read in WAL mode makes the -shm file
    locks_.HoldLog(file_, kBusyTimeoutMs);
    if (format_ == 1)
        Prepare(&insert_, "INSERT OR REPLACE INTO snapshot(step, record, switches, taken_at) VALUES(?, ?, ?, ?)");
    else
        Prepare(&insert_,
                "INSERT OR REPLACE INTO snapshot(step, record, switches, taken_at, checksum) VALUES(?, ?, ?, ?, ?)");
    Prepare(&exists_, "SELECT 1 FROM snapshot WHERE step = ?");
}

void HistoryFile::CheckSchema(bool waitForTables) {
    const auto until = std::chrono::steady_clock::now() + kSchemaWait;
    SchemaVerdict verdict;
    for (;;) {
        int rc = SQLITE_OK;
        verdict = CheckHistorySchema(db_, rc);
        if (verdict == SchemaVerdict::Unreadable) Fail(rc, "read the file");
        // A history another program is making at this moment has no tables
        // yet (programs that make it whole never show that).
        if (verdict != SchemaVerdict::Empty || !waitForTables || std::chrono::steady_clock::now() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (verdict == SchemaVerdict::Empty || verdict == SchemaVerdict::Foreign)
        throw HistoryError(Kind::NotHistory, path_, kNotAHistory);
    Stmt f;
    Prepare(&f.s, "SELECT value FROM meta WHERE key = 'format'");
    const int rc = sqlite3_step(f.s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(rc, "read the file");
    const std::string format = rc == SQLITE_ROW ? Text(f.s, 0) : std::string();
    if (format == kHistoryFormat1 && verdict == SchemaVerdict::Format1) {
        format_ = 1;
    } else if (format == kHistoryFormat2 && verdict == SchemaVerdict::Format2) {
        format_ = 2;
    } else if (format.rfind("morvane1-history ", 0) == 0 && format != kHistoryFormat1 && format != kHistoryFormat2) {
        throw HistoryError(Kind::NotHistory, path_,
                           "a history of format " + (ShownText(format) == format ? "'" + format + "'" : EscapedText(format)) +
                               "; this program reads '" + kHistoryFormat1 +
                               "' and '" + kHistoryFormat2 + "'");
    } else {
        throw HistoryError(Kind::NotHistory, path_, kNotAHistory);
    }
}

void HistoryFile::Recount() const {
    // The count and the data version it belongs to, from one read
    // transaction (one statement).
    Stmt c;
    Prepare(&c.s, "SELECT count(*), (SELECT data_version FROM pragma_data_version) FROM snapshot");
    const int r = sqlite3_step(c.s);
    if (r != SQLITE_ROW) Fail(r, "count the snapshots");
    count_ = sqlite3_column_int64(c.s, 0);
    countVersion_ = sqlite3_column_int64(c.s, 1) + (reopens_ << kReopenShift);
    counted_ = true;
}

bool HistoryFile::FailWrite(const HistoryError& e, bool batchOnly) {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    inTransaction_ = false;
    const std::vector<Pending> batch = std::move(pending_);
    pending_.clear();
    std::size_t kept = 0;
    if (e.kind == Kind::DiskFull) {
        // Give the log's space back, then keep the snapshots of the batch
        // one by one while they fit.
        TruncateLog();
        for (const Pending& p : batch) {
            if (!RoomFor(1, false)) break;
            if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) break;
            if (Insert(p) != SQLITE_DONE || sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
                sqlite3_reset(insert_);
                if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                break;
            }
            sqlite3_reset(insert_);
            ++kept;
            if (!TruncateLog()) break;
        }
        TruncateLog();
    }
    try {
        Recount();  // the count follows what the file holds
    } catch (const HistoryError&) {
    }
    // A batch that was all kept after all lost nothing: no failure.
    if (batchOnly && e.kind == Kind::DiskFull && !batch.empty() && kept == batch.size() && logPagesNotCopied_ == 0)
        return false;
    throw e;
}

bool HistoryFile::TruncateLog() {
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) != SQLITE_OK)
        return false;
    logPagesNotCopied_ = 0;
    return true;
}

bool HistoryFile::RoomFor(std::size_t snapshots, bool inserted) const {
    struct statvfs fs;
    if (statvfs(ParentFolder(file_).c_str(), &fs) != 0) return false;
    const std::int64_t block = fs.f_frsize > 0 ? static_cast<std::int64_t>(fs.f_frsize) : 4096;
    const std::int64_t free = static_cast<std::int64_t>(fs.f_bavail) * block;
    auto blocks = [&](std::int64_t bytes) { return (bytes + block - 1) / block * block; };
    auto allocated = [](const std::string& path, std::int64_t& size) -> std::int64_t {
        struct stat st;
        if (stat(path.c_str(), &st) != 0) return size = 0;
        size = st.st_size;
        return static_cast<std::int64_t>(st.st_blocks) * 512;
    };
    const std::int64_t perSnapshot = (kSnapshotRowBytes + pageSize_ - 36) / (pageSize_ - 35);  // pages, rounded up
    const std::int64_t leaves = static_cast<std::int64_t>(snapshots) * perSnapshot;
    // The file's size once the log is copied into it: the database's pages as
    // this connection sees them (the open transaction's new pages included),
    // and, before the snapshots are inserted, their pages and the inner pages
    // a split of the table may add.
    std::int64_t pageCount = 0;
    {
        Stmt c;
        Prepare(&c.s, "PRAGMA page_count");
        if (sqlite3_step(c.s) != SQLITE_ROW) return false;
        pageCount = sqlite3_column_int64(c.s, 0);
    }
    if (!inserted) pageCount += leaves + kNewInnerPages;
    std::int64_t fileSize = 0, logSize = 0;
    const std::int64_t fileHas = allocated(file_, fileSize);
    const std::int64_t logHas = allocated(file_ + "-wal", logSize);
    const std::int64_t fileGrows = std::max<std::int64_t>(0, blocks(pageCount * pageSize_) - fileHas);
    // The log: the commit's frames, written from its start when everything in
    // it was copied into the file (the log then starts afresh), else after
    // the frames still waiting.
    const std::int64_t frames = leaves + kPagesPerCommit;
    const std::int64_t logBytes =
        (logPagesNotCopied_ == 0 ? kLogHeader : logSize) + frames * (pageSize_ + kLogFrameHeader);
    const std::int64_t logGrows = std::max<std::int64_t>(0, blocks(logBytes) - logHas);
    return free >= fileGrows + logGrows;
}

void HistoryFile::Exec(const char* sql) const {
    CheckOpen();
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Fail(rc, std::string("run ") + sql);
}

void HistoryFile::CheckOpen() const {
    if (!db_)
        throw HistoryError(Kind::Other, path_,
                           "the history is closed: the disk had no room for its first snapshot, and the new file"
                           " was removed");
}

void HistoryFile::Prepare(sqlite3_stmt** stmt, const char* sql) const {
    CheckOpen();
    const int rc = sqlite3_prepare_v2(db_, sql, -1, stmt, nullptr);
    if (rc != SQLITE_OK) Fail(rc, "read the file");
}

void HistoryFile::Begin() {
    Exec("BEGIN IMMEDIATE");
    inTransaction_ = true;
    batchStart_ = std::chrono::steady_clock::now();
}

void HistoryFile::Commit(bool batchOnly) {
    // A batch whose pages, and their copy into the file, do not fit is kept
    // as far as it fits.
    if (!RoomFor(pending_.size(), true)) {
        FailWrite(HistoryError(Kind::DiskFull, path_, IoErrorText(kIoDiskFull), ENOSPC), batchOnly);
        return;
    }
    int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        FailWrite(HistorySqlError(db_, rc, path_, "write the file"), batchOnly);
        return;
    }
    inTransaction_ = false;
    pending_.clear();
    // The committed pages go into the file itself at once, so that the log
    // holds little more than one batch: on a full disk, giving the log back
    // then needs next to no room.
    int logPages = -1, copied = 0;
    rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied);
    if (logPages >= 0) logPagesNotCopied_ = logPages - copied;
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
        const HistoryError e = HistorySqlError(db_, rc, path_, "write the file");
        if (e.kind == Kind::DiskFull) FailWrite(e, false);
    }
}

int HistoryFile::Insert(const Pending& p) {
    sqlite3_bind_int64(insert_, 1, p.step);
    sqlite3_bind_blob(insert_, 2, p.record.bytes.data(), static_cast<int>(p.record.bytes.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert_, 3, p.switches.c_str(), static_cast<int>(p.switches.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert_, 4, p.takenAt.c_str(), static_cast<int>(p.takenAt.size()), SQLITE_STATIC);
    if (format_ == 2) sqlite3_bind_int64(insert_, 5, SnapshotChecksum(p.step, p.record, p.switches));
    const int rc = sqlite3_step(insert_);
    return rc;
}

void HistoryFile::Append(std::int64_t step, const TaonFileRecord& record, const std::string& switches) {
    CheckOpen();
    if (!insert_) throw HistoryError(Kind::Other, path_, "the history is open for reading only");
    if (!inTransaction_) Begin();
    Pending p{step, record, switches, UtcNowIso8601()};
    sqlite3_bind_int64(exists_, 1, step);
    const int er = sqlite3_step(exists_);
    if (er != SQLITE_ROW && er != SQLITE_DONE) {
        const HistoryError e = HistorySqlError(db_, er, path_, "read the file");
        sqlite3_reset(exists_);
        FailWrite(e, false);
    }
    sqlite3_reset(exists_);
    const int rc = Insert(p);
    if (rc != SQLITE_DONE) {
        const HistoryError e = HistorySqlError(db_, rc, path_, "write the file");
        sqlite3_reset(insert_);
        sqlite3_clear_bindings(insert_);
        pending_.push_back(std::move(p));
        FailWrite(e, true);
        return;  // the batch was kept all the same
    }
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
    pending_.push_back(std::move(p));
    if (er == SQLITE_DONE) ++count_;
    if (pending_.size() >= kHistoryBatchLimit) Commit();
    else CommitIfDue();
}

void HistoryFile::CommitIfDue() {
    if (inTransaction_ && std::chrono::steady_clock::now() - batchStart_ >= kHistoryCommitInterval) Commit();
}

void HistoryFile::Flush() {
    if (inTransaction_) Commit();
}

void HistoryFile::DropFrom(std::int64_t step) {
    CheckOpen();
    if (!insert_) throw HistoryError(Kind::Other, path_, "the history is open for reading only");
    Flush();
    Begin();
    Stmt d;
    Prepare(&d.s, "DELETE FROM snapshot WHERE step >= ?");
    sqlite3_bind_int64(d.s, 1, step);
    const int rc = sqlite3_step(d.s);
    if (rc != SQLITE_DONE) FailWrite(HistorySqlError(db_, rc, path_, "write the file"), false);
    Commit(false);
    Recount();
}

std::int64_t HistoryFile::Count() const {
    if (!counted_) Reading([&] {
            Recount();
            return 0;
        });
    return count_;
}

namespace {

// Refuses a step that does not follow the one before it in the file's
// order; `previous` holds the last step seen.
void CheckFollows(std::optional<std::int64_t>& previous, std::int64_t step, const std::string& path) {
    if (previous && step <= *previous)
        throw HistoryError(Kind::Damaged, path,
                           "damaged: step " + std::to_string(step) + " follows step " + std::to_string(*previous) +
                               " in the snapshot table");
    previous = step;
}

}  // namespace

std::vector<std::int64_t> HistoryFile::Steps() const {
    return Reading([&]() -> std::vector<std::int64_t> {
        Stmt s;
        Prepare(&s.s, "SELECT step FROM snapshot ORDER BY step");
        std::vector<std::int64_t> steps;
        if (counted_) steps.reserve(static_cast<std::size_t>(count_));
        std::optional<std::int64_t> previous;
        int rc;
        while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) {
            const std::int64_t step = sqlite3_column_int64(s.s, 0);
            CheckFollows(previous, step, path_);
            steps.push_back(step);
        }
        if (rc != SQLITE_DONE) Fail(rc, "read the file");
        return steps;
    });
}

namespace {

// Fills a snapshot from a row (step, record, switches, taken_at[, checksum])
// and checks the record's length and, in format 2, the checksum.
void FromRow(sqlite3_stmt* s, int format, const std::string& path, HistorySnapshot& out) {
    out.info.step = sqlite3_column_int64(s, 0);
    const void* blob = sqlite3_column_blob(s, 1);
    const int n = sqlite3_column_bytes(s, 1);
    if (n != static_cast<int>(kTaonRecordSize) || !blob)
        throw HistoryError(Kind::Damaged, path,
                           "the snapshot at step " + std::to_string(out.info.step) + " has " + std::to_string(n) +
                               " bytes instead of the 3784 of a state file record");
    std::memcpy(out.record.bytes.data(), blob, kTaonRecordSize);
    out.info.switches = Text(s, 2);
    out.info.takenAt = Text(s, 3);
    if (format == 2 &&
        (sqlite3_column_type(s, 4) != SQLITE_INTEGER ||
         sqlite3_column_int64(s, 4) != SnapshotChecksum(out.info.step, out.record, out.info.switches)))
        throw HistoryError(Kind::Damaged, path,
                           "snapshot " + std::to_string(out.info.step) + " is damaged: checksum mismatch");
}

}  // namespace

std::vector<HistorySnapshotInfo> HistoryFile::List() const {
    return Reading([&]() -> std::vector<HistorySnapshotInfo> {
        Stmt s;
        Prepare(&s.s, format_ == 1 ? "SELECT step, record, switches, taken_at FROM snapshot ORDER BY step"
                                   : "SELECT step, record, switches, taken_at, checksum FROM snapshot ORDER BY step");
        std::vector<HistorySnapshotInfo> rows;
        HistorySnapshot snap;
        std::optional<std::int64_t> previous;
        int rc;
        while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) {
            CheckFollows(previous, sqlite3_column_int64(s.s, 0), path_);
            if (format_ == 1) {
                rows.push_back({sqlite3_column_int64(s.s, 0), Text(s.s, 2), Text(s.s, 3)});
            } else {
                FromRow(s.s, format_, path_, snap);
                rows.push_back(snap.info);
            }
        }
        if (rc != SQLITE_DONE) Fail(rc, "read the file");
        return rows;
    });
}

bool HistoryFile::Has(std::int64_t step) const {
    return Reading([&]() -> bool {
        Stmt s;
        Prepare(&s.s, "SELECT 1 FROM snapshot WHERE step = ?");
        sqlite3_bind_int64(s.s, 1, step);
        const int rc = sqlite3_step(s.s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(rc, "read the file");
        return rc == SQLITE_ROW;
    });
}

std::optional<std::int64_t> HistoryFile::FirstStepFrom(std::int64_t step) const {
    return Reading([&]() -> std::optional<std::int64_t> {
        Stmt s;
        Prepare(&s.s, "SELECT min(step) FROM snapshot WHERE step >= ?");
        sqlite3_bind_int64(s.s, 1, step);
        const int rc = sqlite3_step(s.s);
        if (rc != SQLITE_ROW) Fail(rc, "read the file");
        if (sqlite3_column_type(s.s, 0) == SQLITE_NULL) return std::nullopt;
        return sqlite3_column_int64(s.s, 0);
    });
}

HistorySnapshot HistoryFile::Read(std::int64_t step) const {
    return Reading([&]() -> HistorySnapshot {
        Stmt s;
        Prepare(&s.s, format_ == 1 ? "SELECT step, record, switches, taken_at FROM snapshot WHERE step = ?"
                                   : "SELECT step, record, switches, taken_at, checksum FROM snapshot WHERE step = ?");
        sqlite3_bind_int64(s.s, 1, step);
        const int rc = sqlite3_step(s.s);
        if (rc == SQLITE_DONE) throw HistoryError(Kind::Other, path_, "no snapshot at step " + std::to_string(step));
        if (rc != SQLITE_ROW) Fail(rc, "read the file");
        HistorySnapshot snap;
        FromRow(s.s, format_, path_, snap);
        return snap;
    });
}

void HistoryFile::ForEach(std::int64_t from, std::int64_t to,
                          const std::function<void(const HistorySnapshot&)>& fn) const {
    RefreshIfChanged();
    std::optional<std::int64_t> lastDone;  // the last step handed to fn
    // The rows from `from` on; false when the file changed under an
    // immutable reader before all were read.
    auto readRows = [&](int reread) {
        Stmt s;
        Prepare(&s.s, format_ == 1 ? "SELECT step, record, switches, taken_at FROM snapshot"
                                     " WHERE step BETWEEN ? AND ? ORDER BY step"
                                   : "SELECT step, record, switches, taken_at, checksum FROM snapshot"
                                     " WHERE step BETWEEN ? AND ? ORDER BY step");
        sqlite3_bind_int64(s.s, 1, from);
        sqlite3_bind_int64(s.s, 2, to);
        HistorySnapshot snap;
        std::optional<std::int64_t> previous;
        int rc;
        try {
            while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) {
                CheckFollows(previous, sqlite3_column_int64(s.s, 0), path_);
                FromRow(s.s, format_, path_, snap);
                // A row read from a file that has changed meanwhile is read
                // again, from a connection that sees the change.
                if (Changed(reread)) return false;
                fn(snap);
                lastDone = snap.info.step;
            }
        } catch (const HistoryError&) {
            if (Changed(reread)) return false;
            throw;
        }
        if (rc != SQLITE_DONE) Fail(rc, "read the file");
        return true;
    };
    for (int reread = 0; !readRows(reread); ++reread) {
        Reopen();
        if (lastDone) {
            if (*lastDone >= to) return;
            from = *lastDone + 1;
        }
    }
}

std::string HistoryFile::CreatedAt() const {
    return Reading([&]() -> std::string {
        Stmt s;
        Prepare(&s.s, "SELECT value FROM meta WHERE key = 'created_at'");
        const int rc = sqlite3_step(s.s);
        if (rc == SQLITE_ROW) return Text(s.s, 0);
        if (rc != SQLITE_DONE) Fail(rc, "read the file");
        return {};
    });
}
