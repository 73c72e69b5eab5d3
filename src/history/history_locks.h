// The locks a recording holds on its history besides SQLite's own: open
// file description locks (fcntl F_OFD_SETLK), which belong to the recorder's
// own descriptors. Closing any other descriptor of the files in this process
// (a file dialog looking at them, another connection closing) drops every
// POSIX lock the process holds on them, SQLite's included, but not these.
//
//  - A write lock on one byte of the history file outside SQLite's lock
//    bytes: one recorder per history. A second recorder, in another program
//    or in this one, finds it taken and records nothing.
//  - A read lock on SQLite's shared-lock range of the history file: no other
//    connection can take the exclusive lock with which the last one to
//    close checkpoints and deletes the log while we write into it.
//  - A read lock on the "first opener" byte of the -shm file: no other
//    connection can believe it is the first and reset the log index.
//
// Where the file system has no OFD locks, a recording goes on with SQLite's
// own locks alone (as it did before these existed).
// OFD locks conflict with other programs' (and this program's) POSIX locks
// on the same bytes, so the read locks are released before the recorder's
// own connection closes (it then needs the exclusive lock to fold the log
// back into the file).
#pragma once

#include <string>

class HistoryLocks {
public:
    HistoryLocks() = default;
    ~HistoryLocks() { Release(); }
    HistoryLocks(const HistoryLocks&) = delete;
    HistoryLocks& operator=(const HistoryLocks&) = delete;

    // Takes the writer byte of the history file; false when another recorder
    // holds it. Throws IoError when the file cannot be opened.
    bool TakeWriter(const std::string& path);
    // False after TakeWriter found that the file system has no such locks
    // (it then answered true without a lock).
    bool LocksWork() const { return locksWork_; }
    // The same on a descriptor of the file opened for writing, which this
    // object then owns (and closes); false when the lock is taken.
    bool AdoptWriter(int fd);
    // Takes the read locks that keep the log in place (the -shm file must
    // exist: call once the connection has read the file in WAL mode).
    // Waits up to timeoutMs for a closing connection to finish; throws
    // IoError when the locks cannot be had.
    void HoldLog(const std::string& path, int timeoutMs);
    // Drops the read locks of HoldLog, keeping the writer byte.
    void ReleaseLog();
    // Drops everything and closes the descriptors.
    void Release();

private:
    int file_ = -1;
    int shm_ = -1;
    bool locksWork_ = true;
};
