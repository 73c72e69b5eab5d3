// Refusing an output that is one of the command's inputs: writing a state
// file or a CSV over the history being read (or over the -wal, -shm or
// -journal file SQLite keeps beside it), or recording a history into the
// run's own input or output, would destroy the user's data. Files are
// compared by device and inode after following links, and by their full
// path for files that do not exist yet.
#pragma once

#include <string>

// The message when output is input (or, with history, one of its
// companions): "OUT is the same file as IN" or "OUT is the same file as
// IN-wal, part of the history IN"; empty when they are distinct.
std::string SameFileClash(const std::string& output, const std::string& input, bool inputIsHistory);
