// The exact schema check of history files: every row of sqlite_schema is
// compared with the CREATE texts this program writes, as SQLite keeps them
// (the statement without its semicolon).
#include "history/history_schema.h"

#include <sqlite3.h>

#include <string>

namespace {

// Compared byte for byte with the sql column of sqlite_schema, so any other spacing, case or
// column order makes the file Foreign rather than format 1.
constexpr const char* kSnapshot1 =
    "CREATE TABLE snapshot(step INTEGER PRIMARY KEY, record BLOB NOT NULL,"
    " switches TEXT NOT NULL, taken_at TEXT NOT NULL)";
constexpr const char* kSnapshot2 =
    "CREATE TABLE snapshot(step INTEGER PRIMARY KEY, record BLOB NOT NULL,"
    " switches TEXT NOT NULL, taken_at TEXT NOT NULL, checksum INTEGER NOT NULL)";
constexpr const char* kMeta = "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT)";

// The semicolons are added only for running the statements; the check compares each CREATE text
// without one, as SQLite stores it.
const std::string kSchema1 = std::string(kSnapshot1) + ";" + kMeta + ";";
const std::string kSchema2 = std::string(kSnapshot2) + ";" + kMeta + ";";

// Finalizes the statement on every return, including the early Foreign return from inside the
// loop; finalizing a null statement does nothing.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

// Takes the length from sqlite3_column_bytes, called after sqlite3_column_text, so that embedded
// NUL bytes are kept; a NULL column gives an empty string, which matches no CREATE text.
std::string Text(sqlite3_stmt* s, int col) {
    const unsigned char* t = sqlite3_column_text(s, col);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(s, col)))
             : std::string();
}

}  // namespace

// Any format other than 1 gives the format 2 statements.
const char* HistorySchemaSql(int format) { return format == 1 ? kSchema1.c_str() : kSchema2.c_str(); }

SchemaVerdict CheckHistorySchema(sqlite3* db, int& rc) {
    Stmt s;
    rc = sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema", -1, &s.s, nullptr);
    if (rc != SQLITE_OK) return SchemaVerdict::Unreadable;
    int format = 0;
    bool meta = false, metaIndex = false;
    int rows = 0;
    // Each row must be one expected object not seen yet; the first row that is not ends the scan
    // as Foreign, and rc is then left at SQLITE_ROW.
    while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) {
        ++rows;
        const std::string type = Text(s.s, 0), name = Text(s.s, 1), table = Text(s.s, 2), sql = Text(s.s, 3);
        // A table's tbl_name is its own name; requiring both to match rejects a row that only
        // looks like one of the two tables.
        const bool isTable = type == "table" && name == table;
        // The autoindex row is matched on its column type being NULL, because Text gives "" both
        // for NULL and for an empty string.
        if (isTable && name == "snapshot" && format == 0 && (sql == kSnapshot1 || sql == kSnapshot2))
            format = sql == kSnapshot1 ? 1 : 2;
        else if (isTable && name == "meta" && !meta && sql == kMeta)
            meta = true;
        else if (type == "index" && name == "sqlite_autoindex_meta_1" && table == "meta" &&
                 sqlite3_column_type(s.s, 3) == SQLITE_NULL && !metaIndex)
            metaIndex = true;
        else
            return SchemaVerdict::Foreign;
    }
    // A step error ends the loop early; rc keeps that error code for the caller.
    if (rc != SQLITE_DONE) return SchemaVerdict::Unreadable;
    rc = SQLITE_OK;
    // Only here, after a complete scan, does rc become SQLITE_OK, and a file without rows is
    // Empty.
    if (rows == 0) return SchemaVerdict::Empty;
    // A partial schema, such as snapshot without meta or without meta's key index, is Foreign.
    if (format == 0 || !meta || !metaIndex) return SchemaVerdict::Foreign;
    return format == 1 ? SchemaVerdict::Format1 : SchemaVerdict::Format2;
}
