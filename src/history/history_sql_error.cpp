// SQLite failures mapped to the history's messages.
#include "history/history_sql_error.h"

#include <sqlite3.h>

#include <cerrno>

#include "history/history_switches.h"

HistoryError HistorySqlError(sqlite3* db, int rc, const std::string& path, const std::string& doing) {
    using Kind = HistoryError::Kind;
    const int primary = rc & 0xff;
    const int sysErr = db ? sqlite3_system_errno(db) : 0;
    switch (primary) {
        case SQLITE_NOTADB: return HistoryError(Kind::NotHistory, path, kNotAHistory);
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return HistoryError(Kind::Locked, path, "locked by another program");
        case SQLITE_FULL: return HistoryError(Kind::DiskFull, path, IoErrorText(kIoDiskFull), sysErr);
        case SQLITE_CORRUPT: return HistoryError(Kind::Damaged, path, "damaged (" + doing + ")");
        case SQLITE_READONLY:
            return HistoryError(Kind::Other, path, IoErrorText(kIoAccessDenied), sysErr ? sysErr : EACCES);
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
        case SQLITE_PERM:
            if (sysErr != 0) return HistoryError(IoErrorFromErrno(sysErr, path));
            break;
    }
    // SQLite's message may quote the file's own texts (the name of a
    // damaged table, say): shown escaped where they are not plain text.
    const std::string msg = ShownText(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    return HistoryError(Kind::Other, path, "cannot " + doing + " (" + msg + ")", sysErr);
}
