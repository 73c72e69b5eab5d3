// Whole-file writes through a temporary file in the target's folder, renamed
// over the target only after every byte is written and the file is closed;
// then the folder is synced so that the rename itself is on the disk. The
// reservations of outputs written later are kept in a small table that the
// writes look into.
#include "persist/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

#include "persist/io_error.h"
#include "persist/pending_temp.h"

namespace {

// Follows symbolic links so that a write through a link replaces the file it
// points to and leaves the link itself in place. A dangling link resolves to
// the path the link names, which the write then creates.
std::string ResolveLinks(std::string path) {
    for (int depth = 0;; ++depth) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        if (depth == 40) throw IoErrorFromErrno(ELOOP);
        std::string target(static_cast<std::size_t>(st.st_size) + 256, '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n < 0) throw IoErrorFromErrno(errno, path);
        target.resize(static_cast<std::size_t>(n));
        if (!target.empty() && target[0] == '/') {
            path = target;
        } else {
            const std::string folder = ParentFolder(path);
            path = (folder == "/" ? folder : folder + "/") + target;
        }
    }
}

std::string BaseName(const std::string& path) {
    std::string::size_type end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    const auto slash = path.rfind('/', end - (end > 0 ? 1 : 0));
    return slash == std::string::npos ? path.substr(0, end) : path.substr(slash + 1, end - slash - 1);
}

// Creates ".<name>.XXXXXX" next to the target. Opened with mode 0666 so that
// the umask (and any default ACL of the folder) applies as to a new file.
// Returns -1 with errno set when the folder does not allow it. The caller
// holds signals back until the path is recorded for the handlers.
// Tries names ".<name>.XXXXXX" next to the target until make(name) does
// not fail with EEXIST; make returns 0 or -1 with errno set.
template <class Make>
int TryTempNames(const std::string& target, std::string& tempPath, Make make) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 rng{std::random_device{}()};
    const std::string folder = ParentFolder(target);
    std::string name = BaseName(target);
    if (name.size() > 200) name.resize(200);  // room for the prefix and suffix
    const std::string stem = (folder == "/" ? folder : folder + "/") + "." + name + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = stem;
        for (int i = 0; i < 6; ++i) tempPath += kChars[rng() % (sizeof kChars - 1)];
        int rc;
        do rc = make(tempPath);
        while (rc < 0 && errno == EINTR);
        if (rc >= 0 || errno != EEXIST) return rc;
    }
    errno = EEXIST;
    return -1;
}

int CreateTempFile(const std::string& target, std::string& tempPath) {
    return TryTempNames(target, tempPath, [](const std::string& path) {
        return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    });
}

// A file without a name in the target's folder (O_TMPFILE), which a process
// that is killed cannot leave behind; -1 where the file system or the system
// does not offer it, or where it could not be given a name later (no /proc).
int CreateUnnamedFile(const std::string& target) {
    if (access("/proc/self/fd", X_OK) != 0) return -1;
    int fd;
    do fd = open(ParentFolder(target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Gives an unnamed file a temporary name beside the target; 0 or the errno.
int NameUnnamedFile(int fd, const std::string& target, std::string& tempPath) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int rc = TryTempNames(target, tempPath, [&](const std::string& path) {
        return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
    });
    return rc == 0 ? 0 : errno;
}

// The target after links, and what is there now.
struct Target {
    std::string path;
    bool exists = false;
    struct stat old {};
};

Target Inspect(const std::string& path) {
    if (path.empty()) throw IoError(kIoFileNotFound);
    Target t;
    t.path = ResolveLinks(path);
    t.exists = stat(t.path.c_str(), &t.old) == 0;
    if (t.exists) {
        // Never replace a folder, a device or a pipe; a file the user may not
        // write stays as it is, even though the folder would allow a rename.
        if (!S_ISREG(t.old.st_mode)) throw IoError(kIoNotRegularFile);
        if (faccessat(AT_FDCWD, t.path.c_str(), W_OK, AT_EACCESS) != 0) throw IoErrorFromErrno(errno, t.path);
    } else if (errno != ENOENT) {
        throw IoErrorFromErrno(errno, t.path);
    }
    return t;
}

// The folder refuses new files, but the file itself may be written: then it
// is written in place (truncate and write) instead of replaced.
bool FolderRefusesNewFiles(int err) { return err == EACCES || err == EPERM; }

// Opens an existing regular file for writing without truncating it yet; -1
// when it cannot be opened so.
int OpenInPlace(const Target& t) {
    int fd;
    do fd = open(t.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat now;
    if (fstat(fd, &now) != 0 || !S_ISREG(now.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw IoErrorFromErrno(errno);
        }
        if (n == 0) throw IoError(kIoDiskFull);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The error of a write for which no temporary file can be made beside the
// target; for an existing file that may not be written in place, it says why
// the file stays as it is.
IoError NoTemporaryFile(int err, const Target& t, InPlace inPlace) {
    IoError e = IoErrorFromErrno(err, t.path);
    if (t.exists && inPlace == InPlace::Refused && FolderRefusesNewFiles(err))
        e = IoError(e.code, std::string(e.what()) +
                                ": its folder does not allow the temporary file it is written through;"
                                " the file is left as it was");
    e.sysErrno = err;
    e.path = t.path;
    return e;
}

// The reservations alive, looked up by target when a write begins.
std::mutex g_reservationsLock;
std::vector<OutputReservation*> g_reservations;

bool SyncFailed(int rc) { return rc != 0 && errno != EINVAL && errno != EROFS; }

// Syncs the folder that holds target, so that a rename into it survives a
// power cut. A folder the user may not read cannot be opened to be synced;
// the rename then stands as the system keeps it.
void SyncFolder(const std::string& target) {
    int fd;
    do fd = open(ParentFolder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return;
    if (SyncFailed(fsync(fd))) {
        const int err = errno;
        close(fd);
        throw IoErrorFromErrno(err);
    }
    close(fd);
}

// A named temporary file beside the target, made and registered while
// signals are held, so that a handler ending the process removes it; -1
// with the errno in err where none can be made.
int CreatePendingTemp(const std::string& target, std::string& temp, int& slot, int& err) {
    SignalsHeld held;
    const int fd = CreateTempFile(target, temp);
    if (fd >= 0)
        slot = RegisterPendingTemp(temp.c_str());
    else
        err = errno;
    return fd;
}

}  // namespace

std::string ReplaceTarget(const std::string& path) { return ResolveLinks(path); }

void CheckWritable(const std::string& path, InPlace inPlace) {
    const Target t = Inspect(path);
    std::string tempPath;
    int fd, err = 0;
    {
        SignalsHeld held;  // a handler that ends the process meanwhile would leave the file
        fd = CreateTempFile(t.path, tempPath);
        if (fd >= 0) {
            close(fd);
            unlink(tempPath.c_str());
            return;
        }
        err = errno;
    }
    if (inPlace == InPlace::Allowed && t.exists && FolderRefusesNewFiles(err) && (fd = OpenInPlace(t)) >= 0) {
        close(fd);
        return;
    }
    throw NoTemporaryFile(err, t, inPlace);
}

OutputReservation::OutputReservation(const std::string& path, std::size_t size, InPlace inPlace) : size_(size) {
    const Target t = Inspect(path);
    target_ = t.path;
    int err = 0;
    fd_ = CreateUnnamedFile(target_);
    if (fd_ < 0) fd_ = CreatePendingTemp(target_, temp_, slot_, err);
    if (fd_ < 0) {
        temp_.clear();
        int fd;
        if (inPlace == InPlace::Allowed && t.exists && FolderRefusesNewFiles(err) && (fd = OpenInPlace(t)) >= 0) {
            close(fd);  // written in place at the end: nothing to reserve
            return;
        }
        throw NoTemporaryFile(err, t, inPlace);
    }
    try {
        // Real zeros, not a hole: the blocks are the file's from now on.
        WriteAll(fd_, std::string(size, '\0'));
        if (lseek(fd_, 0, SEEK_SET) != 0) throw IoErrorFromErrno(errno);
    } catch (IoError& e) {
        e.path = target_;
        close(fd_);
        fd_ = -1;
        if (temp_.empty()) throw;
        SignalsHeld held;
        unlink(temp_.c_str());
        ReleasePendingTemp(slot_);
        temp_.clear();
        throw;
    }
    const std::lock_guard<std::mutex> lock(g_reservationsLock);
    g_reservations.push_back(this);
}

OutputReservation::~OutputReservation() {
    {
        const std::lock_guard<std::mutex> lock(g_reservationsLock);
        g_reservations.erase(std::remove(g_reservations.begin(), g_reservations.end(), this), g_reservations.end());
    }
    if (fd_ >= 0) close(fd_);
    if (temp_.empty()) return;
    SignalsHeld held;
    unlink(temp_.c_str());
    ReleasePendingTemp(slot_);
}

ReplacingFile::ReplacingFile(const std::string& path, InPlace inPlace) {
    const Target t = Inspect(path);
    target_ = t.path;
    {
        // A reservation of this target hands its temporary file over.
        const std::lock_guard<std::mutex> lock(g_reservationsLock);
        for (OutputReservation* r : g_reservations) {
            if (r->target_ != target_ || r->fd_ < 0) continue;
            SignalsHeld held;
            fd_ = std::exchange(r->fd_, -1);
            temp_ = std::exchange(r->temp_, std::string());
            slot_ = std::exchange(r->slot_, -1);
            unnamed_ = temp_.empty();
            reserved_ = r->size_;
            break;
        }
    }
    int err = 0;
    // Without a name until it is complete, so that a process killed while
    // writing (SIGKILL) leaves nothing; a named temporary where the file
    // system does not offer that.
    if (fd_ < 0 && (fd_ = CreateUnnamedFile(target_)) >= 0) unnamed_ = true;
    if (fd_ < 0) fd_ = CreatePendingTemp(target_, temp_, slot_, err);
    if (fd_ < 0) {
        temp_.clear();
        if (inPlace == InPlace::Allowed && t.exists && FolderRefusesNewFiles(err) && (fd_ = OpenInPlace(t)) >= 0)
            return;
        throw NoTemporaryFile(err, t, inPlace);
    }
    try {
        if (t.exists) {
            if (t.old.st_uid != geteuid() || t.old.st_gid != getegid())
                (void)!fchown(fd_, t.old.st_uid, t.old.st_gid);  // kept when allowed
            if (fchmod(fd_, t.old.st_mode & 07777) != 0) throw IoErrorFromErrno(errno);
        }
    } catch (...) {
        Abandon();
        throw;
    }
}

ReplacingFile::~ReplacingFile() { Abandon(); }

void ReplacingFile::Abandon() noexcept {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (temp_.empty()) return;
    SignalsHeld held;
    unlink(temp_.c_str());
    ReleasePendingTemp(slot_);
    slot_ = -1;
    temp_.clear();
}

void ReplacingFile::Write(std::string_view bytes) {
    if (fd_ < 0) throw IoErrorFromErrno(EBADF);
    // In place, the old content goes only once there is something to write.
    if (WrittenInPlace() && !truncated_) {
        if (ftruncate(fd_, 0) != 0) throw IoErrorFromErrno(errno);
        truncated_ = true;
    }
    WriteAll(fd_, bytes);
    written_ += bytes.size();
}

void ReplacingFile::Commit() {
    if (fd_ < 0) throw IoErrorFromErrno(EBADF);
    if (WrittenInPlace() && !truncated_) Write({});
    // A reserved temporary longer than what was written loses its tail.
    if (reserved_ > written_ && ftruncate(fd_, static_cast<off_t>(written_)) != 0) throw IoErrorFromErrno(errno);
    if (SyncFailed(fsync(fd_))) throw IoErrorFromErrno(errno);
    if (unnamed_) {
        // The finished file gets its temporary name only now.
        int err;
        {
            SignalsHeld held;
            err = NameUnnamedFile(fd_, target_, temp_);
            if (err == 0) slot_ = RegisterPendingTemp(temp_.c_str());
            else temp_.clear();
        }
        if (err != 0) throw IoErrorFromErrno(err, target_);
        unnamed_ = false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) throw IoErrorFromErrno(errno);
    if (temp_.empty()) return;  // written in place: no rename, the folder is unchanged
    int err = 0;
    {
        SignalsHeld held;  // renamed and forgotten together
        if (rename(temp_.c_str(), target_.c_str()) != 0) {
            err = errno;
            unlink(temp_.c_str());
        }
        ReleasePendingTemp(slot_);
        slot_ = -1;
        temp_.clear();
    }
    if (err != 0) throw IoErrorFromErrno(err, target_);
    SyncFolder(target_);
}

void WriteFileReplacing(const std::string& path, std::string_view bytes, InPlace inPlace) {
    ReplacingFile f(path, inPlace);
    f.Write(bytes);
    f.Commit();
}
