// The tables of a run history file in its two formats, and the exact check
// of a file's schema that comes before any other read.
//
// Format 1: snapshot(step INTEGER PRIMARY KEY, record BLOB NOT NULL,
//                    switches TEXT NOT NULL, taken_at TEXT NOT NULL)
// Format 2: the same with "checksum INTEGER NOT NULL" after taken_at.
// Both:     meta(key TEXT PRIMARY KEY, value TEXT)
//
// A file passes only when sqlite_schema holds exactly these two tables, each
// with the very CREATE text this program writes (so that step is the rowid
// itself, and no CHECK, DEFAULT, COLLATE, STRICT, other column or other
// spelling changes what may be stored or how it compares), and meta's own
// key index: no view, trigger, other index or table.
#pragma once

struct sqlite3;

inline constexpr const char* kHistoryFormat1 = "morvane1-history 1";
inline constexpr const char* kHistoryFormat2 = "morvane1-history 2";

// The CREATE statements of a format (1 or 2).
const char* HistorySchemaSql(int format);

enum class SchemaVerdict {
    Empty,     // no tables at all (a new file, or one still being made)
    Format1,   // the tables of format 1
    Format2,   // the tables of format 2
    Foreign,   // anything else
    Unreadable // the schema could not be read (see the connection's error)
};

// Reads sqlite_schema. Stops at the first object that does not belong, so
// the time taken is bounded by a few rows.
SchemaVerdict CheckHistorySchema(sqlite3* db, int& rc);
