// The text of the error box for an error the windows caught: "path:
// message" for an error about a file, its message otherwise (ErrorText), in
// the system's 8-bit encoding. Every error box of the windows shows an
// exception through it.
#pragma once

#include <QString>

#include <exception>

#include "app/file_errors.h"

inline QString ErrorBoxText(const std::exception& e) { return QString::fromLocal8Bit(ErrorText(e).c_str()); }
