// The errors of the run history: what() is the message alone, `path` the
// history (or its companion file) concerned, as for every error about a file
// (PathError); the kind of failure for callers that act on it (the window
// asks what to do with a history that holds another run) and the system's
// errno when a system call failed.
#pragma once

#include <string>

#include "persist/io_error.h"

struct HistoryError : PathError {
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
    explicit HistoryError(const std::string& message) : PathError(message) {}
    HistoryError(Kind k, const std::string& file, const std::string& message, int err = 0)
        : PathError(message, file), kind(k), sysErrno(err) {}
    // An IoError on the history's files, kept with its errno and path.
    explicit HistoryError(const IoError& e)
        : PathError(e.what(), e.path), kind(e.code == kIoDiskFull ? Kind::DiskFull : Kind::Other), sysErrno(e.sysErrno) {}

    Kind kind = Kind::Other;
    int sysErrno = 0;
};
