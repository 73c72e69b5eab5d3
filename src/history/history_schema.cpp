// The exact schema check of history files: sqlite_schema first, then the
// columns of the two tables through pragma_table_xinfo / pragma_table_list.
#include "history/history_schema.h"

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr const char* kSchema1 =
    "CREATE TABLE snapshot(step INTEGER PRIMARY KEY, record BLOB NOT NULL,"
    " switches TEXT NOT NULL, taken_at TEXT NOT NULL);"
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);";

constexpr const char* kSchema2 =
    "CREATE TABLE snapshot(step INTEGER PRIMARY KEY, record BLOB NOT NULL,"
    " switches TEXT NOT NULL, taken_at TEXT NOT NULL, checksum INTEGER NOT NULL);"
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);";

struct Column {
    const char* name;
    const char* type;
    int notNull;
    int pk;
};

const std::vector<Column> kSnapshotColumns = {
    {"step", "INTEGER", 0, 1},
    {"record", "BLOB", 1, 0},
    {"switches", "TEXT", 1, 0},
    {"taken_at", "TEXT", 1, 0},
    {"checksum", "INTEGER", 1, 0},  // format 2 only
};
const std::vector<Column> kMetaColumns = {{"key", "TEXT", 0, 1}, {"value", "TEXT", 0, 0}};

struct Stmt {
    sqlite3_stmt* s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

std::string Text(sqlite3_stmt* s, int col) {
    const unsigned char* t = sqlite3_column_text(s, col);
    return t ? reinterpret_cast<const char*>(t) : std::string();
}

enum class Check { Yes, No, Error };

// An ordinary rowid table (not a view, virtual or WITHOUT ROWID table).
Check OrdinaryTable(sqlite3* db, const char* table, int& rc) {
    Stmt s;
    rc = sqlite3_prepare_v2(db, "SELECT type, wr FROM pragma_table_list WHERE schema = 'main' AND name = ?", -1,
                            &s.s, nullptr);
    if (rc != SQLITE_OK) return Check::Error;
    sqlite3_bind_text(s.s, 1, table, -1, SQLITE_STATIC);
    rc = sqlite3_step(s.s);
    if (rc == SQLITE_DONE) return Check::No;
    if (rc != SQLITE_ROW) return Check::Error;
    rc = SQLITE_OK;
    return Text(s.s, 0) == "table" && sqlite3_column_int(s.s, 1) == 0 ? Check::Yes : Check::No;
}

// The number of leading columns of `want` the table has exactly (all of
// its columns must match), or -1 when it has others.
int MatchingColumns(sqlite3* db, const char* table, const std::vector<Column>& want, int& rc) {
    Stmt s;
    rc = sqlite3_prepare_v2(db, "SELECT name, type, \"notnull\", pk, hidden FROM pragma_table_xinfo(?) ORDER BY cid",
                            -1, &s.s, nullptr);
    if (rc != SQLITE_OK) return -2;
    sqlite3_bind_text(s.s, 1, table, -1, SQLITE_STATIC);
    int n = 0;
    while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) {
        if (n >= static_cast<int>(want.size())) return -1;
        const Column& c = want[n];
        if (Text(s.s, 0) != c.name || strcasecmp(Text(s.s, 1).c_str(), c.type) != 0 ||
            sqlite3_column_int(s.s, 2) != c.notNull || sqlite3_column_int(s.s, 3) != c.pk ||
            sqlite3_column_int(s.s, 4) != 0)
            return -1;
        ++n;
    }
    if (rc != SQLITE_DONE) return -2;
    rc = SQLITE_OK;
    return n;
}

}  // namespace

const char* HistorySchemaSql(int format) { return format == 1 ? kSchema1 : kSchema2; }

SchemaVerdict CheckHistorySchema(sqlite3* db, int& rc) {
    {
        Stmt s;
        rc = sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema", -1, &s.s, nullptr);
        if (rc != SQLITE_OK) return SchemaVerdict::Unreadable;
        bool snapshot = false, meta = false, metaIndex = false;
        int rows = 0;
        while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) {
            ++rows;
            const std::string type = Text(s.s, 0), name = Text(s.s, 1), table = Text(s.s, 2), sql = Text(s.s, 3);
            const bool plainTable = type == "table" && name == table && sql.rfind("CREATE TABLE ", 0) == 0;
            if (plainTable && name == "snapshot" && !snapshot) snapshot = true;
            else if (plainTable && name == "meta" && !meta) meta = true;
            else if (type == "index" && name == "sqlite_autoindex_meta_1" && table == "meta" &&
                     sqlite3_column_type(s.s, 3) == SQLITE_NULL && !metaIndex)
                metaIndex = true;
            else
                return SchemaVerdict::Foreign;
        }
        if (rc != SQLITE_DONE) return SchemaVerdict::Unreadable;
        if (rows == 0) {
            rc = SQLITE_OK;
            return SchemaVerdict::Empty;
        }
        if (!snapshot || !meta || !metaIndex) {
            rc = SQLITE_OK;
            return SchemaVerdict::Foreign;
        }
    }
    for (const char* table : {"snapshot", "meta"}) {
        const Check c = OrdinaryTable(db, table, rc);
        if (c == Check::Error) return SchemaVerdict::Unreadable;
        if (c == Check::No) return SchemaVerdict::Foreign;
    }
    const int metaColumns = MatchingColumns(db, "meta", kMetaColumns, rc);
    if (metaColumns == -2) return SchemaVerdict::Unreadable;
    if (metaColumns != 2) return SchemaVerdict::Foreign;
    const int snapshotColumns = MatchingColumns(db, "snapshot", kSnapshotColumns, rc);
    if (snapshotColumns == -2) return SchemaVerdict::Unreadable;
    if (snapshotColumns == 4) return SchemaVerdict::Format1;
    if (snapshotColumns == 5) return SchemaVerdict::Format2;
    return SchemaVerdict::Foreign;
}
