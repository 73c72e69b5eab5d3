// A new history made whole under a temporary name, then renamed into place
// without replacing anything but a zero-byte file.
#include "history/history_create.h"

#include <fcntl.h>
#include <limits.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <random>

#include "core/version.h"
#include "history/history_locks.h"
#include "history/history_schema.h"
#include "history/history_sql_error.h"
#include "history/history_time.h"

namespace {

constexpr std::size_t kLongestSuffix = 4;  // "-wal", "-shm"
constexpr const char* kTempPrefix = ".mrvh-new-";
constexpr char kLockedFirst = 'L';
constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};
constexpr std::size_t kTempNameLength = 18;  // the prefix and 8 hex digits
// SQLite refuses a file whose full path leaves no room for "-journal" within
// the VFS's longest path.
constexpr std::size_t kJournalSuffix = 8;
// A zero-byte temporary file this old whose maker does not hold it was left
// by a maker killed between making it and locking it (where the file is
// made without a name and locked first, there is no such moment).
constexpr std::time_t kStaleSeconds = 2;
// Where the file system has no locks, the age at which a maker's file is
// taken for a killed maker's (making a history takes well under a second).
constexpr std::time_t kUnlockableStaleSeconds = 60;

std::string BaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes the temporary file and its companions unless it was renamed.
struct TempFile {
    std::string path;
    ~TempFile() {
        if (path.empty()) return;
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) unlink((path + suffix).c_str());
    }
};

struct Db {
    sqlite3* db = nullptr;
    ~Db() { sqlite3_close_v2(db); }
};

void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)fsync(fd);
    close(fd);
}

// Writes the tables and meta into the empty file at temp and leaves it in
// WAL mode, closed, with everything in the file itself.
void WriteNewHistory(const std::string& temp, const std::string& path) {
    Db d;
    int rc = sqlite3_open_v2(temp.c_str(), &d.db, SQLITE_OPEN_READWRITE, nullptr);
    auto fail = [&](int code, const char* doing) { throw HistorySqlError(d.db, code, path, doing); };
    if (rc != SQLITE_OK) fail(rc, "create the file");
    sqlite3_extended_result_codes(d.db, 1);
    const std::string now = UtcNowIso8601();
    const std::string program = std::string(kProgramName) + " " + kProgramVersion;
    if ((rc = sqlite3_exec(d.db, "BEGIN", nullptr, nullptr, nullptr)) != SQLITE_OK) fail(rc, "create the file");
    if ((rc = sqlite3_exec(d.db, HistorySchemaSql(2), nullptr, nullptr, nullptr)) != SQLITE_OK)
        fail(rc, "create the file");
    sqlite3_stmt* m = nullptr;
    rc = sqlite3_prepare_v2(d.db, "INSERT INTO meta(key, value) VALUES('format', ?), ('created_at', ?),"
                                  " ('program', ?), ('math', ?)",
                            -1, &m, nullptr);
    if (rc != SQLITE_OK) fail(rc, "create the file");
    sqlite3_bind_text(m, 1, kHistoryFormat2, -1, SQLITE_STATIC);
    sqlite3_bind_text(m, 2, now.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(m, 3, program.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(m, 4, kArithmeticName, -1, SQLITE_STATIC);
    rc = sqlite3_step(m);
    sqlite3_finalize(m);
    if (rc != SQLITE_DONE) fail(rc, "create the file");
    if ((rc = sqlite3_exec(d.db, "COMMIT", nullptr, nullptr, nullptr)) != SQLITE_OK) fail(rc, "create the file");
    if ((rc = sqlite3_exec(d.db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        fail(rc, "create the file");
    rc = sqlite3_close(d.db);
    if (rc != SQLITE_OK) fail(rc, "create the file");
    d.db = nullptr;
    const int fd = open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0) {
        const int err = errno;
        if (fd >= 0) close(fd);
        throw HistoryError(IoErrorFromErrno(err, path));
    }
    close(fd);
}

}  // namespace

void CheckHistoryName(const std::string& path, const std::string& shown) {
    long longest = pathconf(ParentFolder(path).c_str(), _PC_NAME_MAX);
    if (longest <= 0) longest = NAME_MAX;
    const std::size_t room = static_cast<std::size_t>(longest) - kLongestSuffix;
    if (BaseName(path).size() > room)
        throw HistoryError(HistoryError::Kind::Other, shown,
                           "File name too long: a history's name leaves room for its -wal and -shm companions, at "
                           "most " + std::to_string(room) + " bytes here",
                           ENAMETOOLONG);
}

void CheckHistoryPathLength(const std::string& path, const std::string& shown, bool creating) {
    char* folder = realpath(ParentFolder(path).c_str(), nullptr);
    if (!folder) return;
    const std::string name = BaseName(path);
    const std::string full = std::string(folder) + (folder[1] ? "/" : "") + name;
    std::free(folder);
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    const std::size_t longest = static_cast<std::size_t>(vfs ? vfs->mxPathname : 512) - kJournalSuffix;
    // A new history is made under a temporary name in the same folder first.
    const std::size_t longer = creating && name.size() < kTempNameLength ? kTempNameLength - name.size() : 0;
    if (full.size() + longer > longest)
        throw HistoryError(HistoryError::Kind::Other, shown,
                           "path too long for the history database, " + std::to_string(full.size()) +
                               " bytes; limit " + std::to_string(longest - longer),
                           ENAMETOOLONG);
}

namespace {

// Names the maker's temporary file: the file is made without a name
// (O_TMPFILE) and its writer byte locked before it gets one, so no sweeper
// ever sees it unlocked while its maker lives. Where the file system does
// not offer that, it is made under its name and locked right after.
void MakeTemporary(const std::string& folder, const std::string& shown, TempFile& temp, HistoryLocks& making) {
    std::random_device random;
    // "L" and 7 hex digits for a file locked before it was named, 8 hex
    // digits otherwise.
    auto candidate = [&](bool lockedFirst) {
        char name[32];
        if (lockedFirst)
            std::snprintf(name, sizeof name, "/%s%c%07x", kTempPrefix, kLockedFirst,
                          static_cast<unsigned>(random()) & 0xfffffffu);
        else
            std::snprintf(name, sizeof name, "/%s%08x", kTempPrefix, static_cast<unsigned>(random()));
        return folder + name;
    };
    int fd = access("/proc/self/fd", X_OK) == 0 ? open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666) : -1;
    if (fd >= 0) {
        making.AdoptWriter(fd);
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        for (int attempt = 0; temp.path.empty(); ++attempt) {
            const std::string name = candidate(true);
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) temp.path = name;
            else if (errno != EEXIST || attempt > 100) throw HistoryError(IoErrorFromErrno(errno, shown));
        }
        return;
    }
    for (int attempt = 0; temp.path.empty(); ++attempt) {
        const std::string name = candidate(false);
        fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            temp.path = name;
        } else if (errno != EEXIST || attempt > 100) {
            throw HistoryError(IoErrorFromErrno(errno, shown));
        }
    }
    try {
        making.TakeWriter(temp.path);
    } catch (const IoError& e) {
        throw HistoryError(IoErrorFromErrno(e.sysErrno, shown));
    }
}

bool EndsWith(const std::string& s, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

void SweepDeadHistoryTemporaries(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.rfind(kTempPrefix, 0) != 0) continue;
        const std::string path = folder + "/" + name;
        bool companion = false;
        for (const char* suffix : kCompanions) {
            if (!EndsWith(name, suffix)) continue;
            companion = true;
            // A companion outlives its file only when the maker was killed
            // as the file was being removed.
            struct stat main;
            if (lstat(path.substr(0, path.size() - std::strlen(suffix)).c_str(), &main) != 0 && errno == ENOENT)
                unlink(path.c_str());
        }
        if (companion) continue;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // A maker that names its file before locking it may be about to lock it.
        const bool lockedFirst = name.size() > std::strlen(kTempPrefix) && name[std::strlen(kTempPrefix)] == kLockedFirst;
        if (!lockedFirst && st.st_size == 0 && now - st.st_mtime < kStaleSeconds) continue;
        try {
            HistoryLocks probe;
            if (!probe.TakeWriter(path)) continue;  // its maker is at work
            // Where the file system has no locks to ask, only a file long
            // left alone is its killed maker's.
            if (!probe.LocksWork() && now - st.st_mtime < kUnlockableStaleSeconds) continue;
            // Still held: no maker can begin with this name meanwhile.
            for (const char* suffix : kCompanions) unlink((path + suffix).c_str());
            unlink(path.c_str());
        } catch (const IoError&) {
            continue;  // another user's, or gone
        }
    }
    closedir(dir);
}

bool CreateHistoryFile(const std::string& path, const std::string& shown) {
    CheckHistoryName(path, shown);
    const std::string folder = ParentFolder(path);  // swept as the history was opened
    TempFile temp;
    HistoryLocks making;  // held until the file has its name
    MakeTemporary(folder, shown, temp, making);
    WriteNewHistory(temp.path, shown);
    // Into place without replacing a history another program made meanwhile;
    // a zero-byte file is no history and is replaced.
    bool made = false;
    if (renameat2(AT_FDCWD, temp.path.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
        temp.path.clear();
        made = true;
    } else if (errno == EEXIST) {
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) {
            if (rename(temp.path.c_str(), path.c_str()) != 0) throw HistoryError(IoErrorFromErrno(errno, shown));
            temp.path.clear();
            made = true;
        }
    } else if (link(temp.path.c_str(), path.c_str()) == 0) {
        made = true;  // a file system without renameat2; the temporary name goes with temp
    } else if (errno != EEXIST) {
        throw HistoryError(IoErrorFromErrno(errno, shown));  // a file system with neither
    }
    SyncFolder(folder);
    return made;
}
