// The errors of the run history: every message is "path: what happened"
// (PathMessage), with the kind of failure for callers that act on it (the
// window asks what to do with a history that holds another run) and the
// system's errno when a system call failed.
#pragma once

#include <string>

#include "persist/io_error.h"

struct HistoryError : AppError {
    enum class Kind {
        Other,
        NotHistory,  // not a Morvane1 history (or a format this program does not know)
        InUse,       // another recorder holds the history
        Locked,      // another program holds SQLite's write lock
        Conflict,    // the history holds another run from the recording's first step on
        Damaged,     // SQLite found the file damaged, or a checksum does not match
        DiskFull,
    };
    // A message without a file (e.g. an unknown switches word).
    explicit HistoryError(const std::string& message) : AppError(message) {}
    HistoryError(Kind k, const std::string& file, const std::string& message, int err = 0)
        : AppError(PathMessage(file, message)), kind(k), path(file), sysErrno(err) {}
    // An IoError on the history's files, kept with its errno and path.
    explicit HistoryError(const IoError& e)
        : AppError(PathMessage(e)),
          kind(e.code == kIoDiskFull ? Kind::DiskFull : Kind::Other),
          path(e.path),
          sysErrno(e.sysErrno) {}

    Kind kind = Kind::Other;
    std::string path;
    int sysErrno = 0;
};
