// Open file description locks on the history file and its -shm file.
// The byte offsets are SQLite's unix locking layout: PENDING_BYTE at
// 0x40000000, the shared range of 510 bytes from 0x40000002, and in the
// -shm file the eight WAL locks from byte 120 followed by the "DMS" byte 128.
#include "history/history_locks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "persist/io_error.h"

namespace {

constexpr off_t kSharedFirst = 0x40000002;
constexpr off_t kSharedSize = 510;
// Past SQLite's lock bytes (0x40000000 .. 0x400001FF); no SQLite client
// looks at it, every Morvane1 recorder does.
constexpr off_t kWriterByte = 0x40000400;
constexpr off_t kShmDmsByte = 128;

// F_OFD_SETLK of one range; 0 or the errno.
int OfdLock(int fd, short type, off_t start, off_t len) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    fl.l_pid = 0;  // required for OFD locks
    return fcntl(fd, F_OFD_SETLK, &fl) == 0 ? 0 : errno;
}

bool Busy(int err) { return err == EAGAIN || err == EACCES; }
// Kernels before 3.15 and some network file systems have no OFD locks.
bool Unsupported(int err) { return err == EINVAL || err == ENOLCK || err == EOPNOTSUPP; }

}  // namespace

bool HistoryLocks::TakeWriter(const std::string& path) {
    if (file_ < 0) {
        file_ = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (file_ < 0) throw IoErrorFromErrno(errno, path);
    }
    const int err = OfdLock(file_, F_WRLCK, kWriterByte, 1);
    if (err == 0) return true;
    if (Busy(err)) return false;
    if (Unsupported(err)) {
        locksWork_ = false;  // a file system without such locks: recorded as SQLite alone allows
        return true;
    }
    throw IoErrorFromErrno(err, path);
}

bool HistoryLocks::AdoptWriter(int fd) {
    Release();
    file_ = fd;
    const int err = OfdLock(file_, F_WRLCK, kWriterByte, 1);
    return err == 0 || Unsupported(err);
}

void HistoryLocks::HoldLog(const std::string& path, int timeoutMs) {
    const std::string shm = path + "-shm";
    if (shm_ < 0) {
        shm_ = open(shm.c_str(), O_RDWR | O_CLOEXEC);
        if (shm_ < 0) throw IoErrorFromErrno(errno, shm);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const std::string* failed = &path;
        int err = OfdLock(file_, F_RDLCK, kSharedFirst, kSharedSize);
        if (err == 0) {
            err = OfdLock(shm_, F_RDLCK, kShmDmsByte, 1);
            if (err == 0) return;
            failed = &shm;
            OfdLock(file_, F_UNLCK, kSharedFirst, kSharedSize);
        }
        if (Unsupported(err)) return;
        if (!Busy(err) || std::chrono::steady_clock::now() >= until) throw IoErrorFromErrno(err, *failed);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void HistoryLocks::ReleaseLog() {
    if (file_ >= 0) OfdLock(file_, F_UNLCK, kSharedFirst, kSharedSize);
    if (shm_ >= 0) OfdLock(shm_, F_UNLCK, kShmDmsByte, 1);
}

void HistoryLocks::Release() {
    if (shm_ >= 0) close(shm_);
    if (file_ >= 0) close(file_);
    shm_ = file_ = -1;
}
