// SQLite result codes as history errors: the path, the message, the kind of
// failure and the system's errno where SQLite kept one.
#pragma once

#include <string>

#include "history/history_error.h"

struct sqlite3;

// Built right after the failed call, before anything else runs on the
// connection (a rollback would replace its message and system error).
// `doing` completes "cannot ..." for failures without a better text.
HistoryError HistorySqlError(sqlite3* db, int rc, const std::string& path, const std::string& doing);

inline constexpr const char* kNotAHistory = "not a Morvane1 history file";
