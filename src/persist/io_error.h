// Input/output failures with the standard texts the user sees.
#pragma once

#include <string>

#include "core/ext80.h"

// Codes follow the classic runtime numbering: 2 File not found, 3 Path not
// found, 5 File access denied, 100 Read beyond end of file, 101 Disk full.
// Any other OS failure carries minus its errno value (so that EIO = 5 cannot
// pass for "File access denied") and reads "I/O error N (the system's words)"
// with N the errno. The program's own refusals have codes from 1000 on.
// An IoError keeps the system's errno (0 for the program's own refusals) and
// the path concerned (empty when the caller names it).

// Every error about a file: what() is the message alone, never the path;
// `path` is the file (empty when none is known). The front ends put the two
// together, each in one place (PathMessage).
struct PathError : AppError {
    explicit PathError(const std::string& message, const std::string& file = {}) : AppError(message), path(file) {}
    std::string path;
};

struct IoError : PathError {
    IoError(int code);
    IoError(int code, const std::string& text);
    int code;
    int sysErrno = 0;
};

inline constexpr int kIoFileNotFound = 2;
inline constexpr int kIoPathNotFound = 3;
inline constexpr int kIoAccessDenied = 5;
inline constexpr int kIoReadBeyondEof = 100;
inline constexpr int kIoDiskFull = 101;
inline constexpr int kIoNotRegularFile = 1000;  // a folder, device or pipe
inline constexpr int kIoFileTooLarge = 1001;    // over the size a reader accepts

std::string IoErrorText(int code);

// The one shape of every error about a file: "path: message" ("message"
// alone when there is no path).
std::string PathMessage(const std::string& path, const std::string& message);
// The same for an error with its own path.
std::string PathMessage(const PathError& e);

// Maps an errno value of a failed open/read/write/close to an IoError.
IoError IoErrorFromErrno(int err);

// The same for a failure on a named path: ENOENT is "Path not found" when the
// folder that should hold the file is missing (or is not a folder), and
// "File not found" only when the folder is there but the file is not.
IoError IoErrorFromErrno(int err, const std::string& path);

// The folder part of a path: "." for a bare name, "/" for a name in the root.
std::string ParentFolder(const std::string& path);
