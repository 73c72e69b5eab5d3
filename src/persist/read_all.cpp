// Opening files for reading without blocking, regular files only.
#include "persist/read_all.h"

#include <fcntl.h>
#include <sys/stat.h>

int OpenForReading(const std::string& path) {
    int fd;
    // Only an interrupted open is retried; any other failure returns -1 with errno as open left
    // it.
    do fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int OpenRegularForReading(const std::string& path) {
    const int fd = OpenForReading(path);
    if (fd < 0) throw IoErrorFromErrno(errno, path);
    struct stat st;
    if (fstat(fd, &st) != 0) {
        // errno is saved before close, which may change it.
        const int err = errno;
        close(fd);
        throw IoErrorFromErrno(err);
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        throw IoError(kIoNotRegularFile);
    }
    return fd;
}
