// The one error model of the front ends: an error about a file carries its
// path apart from its message (PathError: IoError, HistoryError) and the
// system's errno up to the front end, which puts "path: message" together
// in one place: ErrorText here (the window and the command line), the
// exception classes of the Python module. No layer re-wraps the text.
#pragma once

#include <exception>
#include <string>

#include "persist/io_error.h"

// Runs f; an IoError it throws is about `path`, the file the user named
// (the layer below may name a folder or a resolved link): code, text and
// errno are kept. Other errors pass unchanged. Returns what f returns.
template <class F>
auto AboutFile(const std::string& path, F f) -> decltype(f()) {
    try {
        return f();
    } catch (IoError& e) {
        e.path = path;
        throw;
    }
}

// "path: message" for an error about a file with a path, the message
// otherwise.
std::string ErrorText(const std::exception& e);
