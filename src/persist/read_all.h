// Opening and reading the files the program reads: never blocking on a pipe
// or device, refusing anything but a regular file, reading to the end or to
// a stop condition.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string>

#include "persist/io_error.h"

// Opens path for reading only, without waiting (O_NONBLOCK: a FIFO does not
// hang the program). Returns -1 with errno set when it cannot be opened.
int OpenForReading(const std::string& path);

// Opens path for reading and refuses a folder, device or pipe with "Not a
// regular file". Throws IoError.
int OpenRegularForReading(const std::string& path);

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
