// The one error model of the front ends: an error about a file carries its
// path and the system's errno (IoError, HistoryError) up to the front end,
// which shows it as "path: message" through ErrorText (the command line) or
// maps the errno to its own exception (Python). No layer re-wraps the text.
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

// "path: message" for an IoError with a path, the message otherwise (a
// HistoryError's message already names its file).
std::string ErrorText(const std::exception& e);
