// Reading an open file to its end, for the small text files.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string>

#include "persist/io_error.h"

// Reads from fd until the end of the file or until stop(text) is true after a
// chunk; closes fd in every case. Throws IoError.
template <class Stop>
std::string ReadAllAndClose(int fd, Stop stop) {
    std::string text;
    char chunk[4096];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            close(fd);
            throw IoErrorFromErrno(err);
        }
        if (n == 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
        if (stop(text)) break;
    }
    if (close(fd) != 0) throw IoErrorFromErrno(errno);
    return text;
}
