// Input/output failures with the standard texts the user sees.
#pragma once

#include <string>

#include "core/ext80.h"

// Codes follow the classic runtime numbering: 2 File not found, 3 Path not
// found, 5 File access denied, 100 Read beyond end of file, 101 Disk full;
// anything else is "I/O error N".
struct IoError : AppError {
    IoError(int code);
    int code;
};

inline constexpr int kIoFileNotFound = 2;
inline constexpr int kIoPathNotFound = 3;
inline constexpr int kIoAccessDenied = 5;
inline constexpr int kIoReadBeyondEof = 100;
inline constexpr int kIoDiskFull = 101;

std::string IoErrorText(int code);

// Maps an errno value of a failed open/read/write/close to an IoError.
IoError IoErrorFromErrno(int err);
