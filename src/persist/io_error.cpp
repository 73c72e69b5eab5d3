// Input/output failures: errno values mapped to the standard texts.
#include "persist/io_error.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

// The one-argument form takes the standard text for the code; the two-argument form keeps the code
// but takes the caller's own message, such as the size limit added to "File too large".
IoError::IoError(int c) : PathError(IoErrorText(c)), code(c) {}
IoError::IoError(int c, const std::string& text) : PathError(text), code(c) {}

std::string IoErrorText(int code) {
    switch (code) {
        case kIoFileNotFound: return "File not found";
        case kIoPathNotFound: return "Path not found";
        case kIoAccessDenied: return "File access denied";
        case kIoReadBeyondEof: return "Read beyond end of file";
        case kIoDiskFull: return "Disk full";
        case kIoNotRegularFile: return "Not a regular file";
        case kIoFileTooLarge: return "File too large";
    }
    // Negative codes are negated errno values from CodeOfErrno, so -5 reads "I/O error 5" plus the
    // system's words; an unknown positive code is printed as it stands.
    const int err = code < 0 ? -code : code;
    std::string text = "I/O error " + std::to_string(err);
    char buf[256];
    // The GNU strerror_r: returns the words, in buf or in a static table.
    const char* words = strerror_r(err, buf, sizeof buf);
    if (words && *words) text += std::string(" (") + words + ")";
    return text;
}

std::string PathMessage(const std::string& path, const std::string& message) {
    return path.empty() ? message : path + ": " + message;
}

std::string PathMessage(const PathError& e) { return PathMessage(e.path, e.what()); }

namespace {

// Several errno values fold into one classic code: EISDIR, EROFS, EEXIST and the like read "File
// access denied", EDQUOT and EFBIG read "Disk full". Every other value stays apart as its
// negation.
int CodeOfErrno(int err) {
    switch (err) {
        case ENOENT: return kIoFileNotFound;
        case ENOTDIR: return kIoPathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
        case ETXTBSY:
        case EEXIST: return kIoAccessDenied;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return kIoDiskFull;
    }
    return -err;
}

}  // namespace

IoError IoErrorFromErrno(int err) {
    IoError e(CodeOfErrno(err));
    // sysErrno keeps the raw value even where the code has folded it.
    e.sysErrno = err;
    return e;
}

// Trailing slashes are dropped first, then any run of slashes before the last part: "/a/b/" gives
// "/a", "/x" gives "/", "name" and "" give ".".
std::string ParentFolder(const std::string& path) {
    std::string::size_type end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;  // "a/b/" names b
    const auto slash = path.rfind('/', end - (end > 0 ? 1 : 0));
    if (slash == std::string::npos || end == 0) return ".";
    std::string::size_type stop = slash;
    while (stop > 0 && path[stop - 1] == '/') --stop;  // "a//b" lies in a
    return stop == 0 ? std::string("/") : path.substr(0, stop);
}

IoError IoErrorFromErrno(int err, const std::string& path) {
    IoError e = IoErrorFromErrno(err);
    if (err == ENOENT) {
        struct stat st;
        // The fresh IoError starts with sysErrno 0, so the next line puts the ENOENT back.
        if (stat(ParentFolder(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) e = IoError(kIoPathNotFound);
        e.sysErrno = err;
    }
    // Set last, so that both the plain and the "Path not found" error carry the path.
    e.path = path;
    return e;
}
