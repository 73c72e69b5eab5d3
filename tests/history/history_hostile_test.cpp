// Odd and hostile history files: the exact schema check, checksums and
// byte-flipped files, format 1 files, rollback-journal files, read-only
// places, names too long for SQLite's companions, and a full disk.
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <sys/time.h>

#include <random>

#include "history/crc32c.h"
#include "history/history_file.h"
#include "history/history_locks.h"
#include "history/history_recorder.h"
#include "history/history_switches.h"
#include "history/history_test_util.h"
#include "persist/persist_test_util.h"
#include "support/record_of.h"
#include "support/sample_states.h"

namespace {

// The record the recorders of these tests pack their snapshots into.
TaonFileRecord scratch;


using htest::OpenMessage;

// Every snapshot of a history read back, or the error of the first read
// that fails.
std::string ReadAll(const std::string& path, std::vector<HistorySnapshot>* out = nullptr) {
    try {
        HistoryFile h(path, HistoryFile::Mode::Read);
        h.List();
        h.ForEach(INT64_MIN, INT64_MAX, [&](const HistorySnapshot& s) {
            if (out) out->push_back(s);
        });
        return "ok";
    } catch (const HistoryError& e) {
        return PathMessage(e);
    }
}

class HistoryHostileTest : public ::testing::Test {
protected:
    ptest::TempDir dir;
    std::string H(const std::string& name = "run.mrvh") const { return dir / name; }

    // A history of three lattice snapshots (steps 0, 1, 2).
    void MakeHistory(const std::string& path) {
        HistoryRecorder rec(path, 1);
        SimState s = LatticeState(0.002L);
        rec.Start(0, s, StepSwitches{}, StartRule::Refuse, scratch);
        rec.AfterStep(1, EasySquareState(), StepSwitches{}, scratch);
        rec.AfterStep(2, LatticeState(0.5L), StepSwitches{true, true, false, false, false, false}, scratch);
    }
};

TEST(Crc32cTest, KnownValues) {
    EXPECT_EQ(Crc32c(0, "123456789", 9), 0xE3069283u);
    EXPECT_EQ(Crc32c(0, "", 0), 0u);
    // Continued over pieces as over the whole.
    EXPECT_EQ(Crc32c(Crc32c(0, "1234", 4), "56789", 5), 0xE3069283u);
}

// A statement that rewrites a table's CREATE text in place (the b-tree is
// unchanged): the program's own text up to `tail`, which ends it.
std::string EditedSchema(const std::string& table, const std::string& tail) {
    const std::string head = table == "meta" ? "CREATE TABLE meta(key TEXT PRIMARY KEY, "
                                             : "CREATE TABLE snapshot(step INTEGER PRIMARY KEY, record BLOB NOT NULL,"
                                               " switches TEXT NOT NULL, taken_at TEXT NOT NULL, ";
    std::string text = head + tail, quoted;
    for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = '" + quoted + "' WHERE name = '" + table +
           "'; PRAGMA writable_schema=OFF";
}

// Files whose tables only look like a history's are refused before any
// other read, reading and recording; a view that would run forever is
// never run.
TEST_F(HistoryHostileTest, OnlyTheExactTablesAreAHistory) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"snapshot a view",
         "ALTER TABLE snapshot RENAME TO s0; CREATE VIEW snapshot AS WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL"
         " SELECT i + 1 FROM n LIMIT 1000000000000) SELECT i AS step, zeroblob(3784) AS record,"
         " 'Zazidovovi' AS switches, '' AS taken_at, 0 AS checksum FROM n"},
        {"meta a view", "ALTER TABLE meta RENAME TO m0; CREATE VIEW meta AS SELECT * FROM m0"},
        {"a trigger", "CREATE TRIGGER grow AFTER INSERT ON snapshot BEGIN INSERT INTO meta VALUES(NEW.step, "
                      "randomblob(1000000)); END"},
        {"step not the rowid",
         "CREATE TABLE s2(step TEXT PRIMARY KEY, record BLOB NOT NULL, switches TEXT NOT NULL,"
         " taken_at TEXT NOT NULL, checksum INTEGER NOT NULL); DROP TABLE snapshot; ALTER TABLE s2 RENAME TO snapshot"},
        {"step descending",
         "CREATE TABLE s2(step INTEGER PRIMARY KEY DESC, record BLOB NOT NULL, switches TEXT NOT NULL,"
         " taken_at TEXT NOT NULL, checksum INTEGER NOT NULL); DROP TABLE snapshot; ALTER TABLE s2 RENAME TO snapshot"},
        {"without rowid",
         "CREATE TABLE s2(step INTEGER PRIMARY KEY, record BLOB NOT NULL, switches TEXT NOT NULL,"
         " taken_at TEXT NOT NULL, checksum INTEGER NOT NULL) WITHOUT ROWID; DROP TABLE snapshot;"
         " ALTER TABLE s2 RENAME TO snapshot"},
        {"a generated column", "ALTER TABLE snapshot ADD COLUMN g INTEGER AS (step * 2)"},
        {"an extra column", "ALTER TABLE snapshot ADD COLUMN extra TEXT"},
        {"record nullable",
         "CREATE TABLE s2(step INTEGER PRIMARY KEY, record BLOB, switches TEXT NOT NULL,"
         " taken_at TEXT NOT NULL, checksum INTEGER NOT NULL); DROP TABLE snapshot; ALTER TABLE s2 RENAME TO snapshot"},
        {"an index", "CREATE INDEX by_time ON snapshot(taken_at)"},
        {"another table", "CREATE TABLE notes(text TEXT)"},
        {"format 1 tables with format 2 meta", "ALTER TABLE snapshot DROP COLUMN checksum"},
        // The same columns with clauses that change what may be written or
        // how it compares: the text must be the one the program writes.
        {"a CHECK", EditedSchema("snapshot", "checksum INTEGER NOT NULL, CHECK (step < 50))")},
        {"STRICT", EditedSchema("snapshot", "checksum INTEGER NOT NULL) STRICT")},
        {"a COLLATE", EditedSchema("snapshot", "checksum INTEGER NOT NULL COLLATE NOCASE)")},
        {"a DEFAULT", EditedSchema("snapshot", "checksum INTEGER NOT NULL DEFAULT 0)")},
        {"types in lower case", EditedSchema("snapshot", "checksum integer NOT NULL)")},
        {"meta with a DEFAULT", EditedSchema("meta", "value TEXT DEFAULT 'x')")},
    };
    for (const auto& [name, sql] : cases) {
        SCOPED_TRACE(name);
        const std::string path = H(std::string(name) + ".mrvh");
        MakeHistory(path);
        htest::Sql(path).Exec(sql);
        ASSERT_NE(htest::Sql(path).Value("SELECT count(*) FROM sqlite_schema"), "") << "the file no longer opens";
        const std::string before = ptest::ReadBytes(path);
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(OpenMessage(path, HistoryFile::Mode::Read), path + ": not a Morvane1 history file");
        EXPECT_EQ(OpenMessage(path, HistoryFile::Mode::Record), path + ": not a Morvane1 history file");
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
        EXPECT_EQ(ptest::ReadBytes(path), before);
    }
}

// Any change to a snapshot's record, switches or step is found by every
// reader.
TEST_F(HistoryHostileTest, AChangedSnapshotFailsItsChecksum) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"record", "UPDATE snapshot SET record = substr(record, 1, 99) || x'07' || substr(record, 101) WHERE step = 1"},
        {"switches", "UPDATE snapshot SET switches = 'Rovozivu' WHERE step = 1"},
        {"step", "UPDATE snapshot SET step = 5 WHERE step = 1"},
        {"checksum", "UPDATE snapshot SET checksum = checksum + 1 WHERE step = 1"},
        {"checksum not a whole number", "UPDATE snapshot SET checksum = checksum + 0.5 WHERE step = 1"},
    };
    for (const auto& [name, sql] : cases) {
        SCOPED_TRACE(name);
        const std::string path = H(std::string(name) + ".mrvh");
        MakeHistory(path);
        htest::Sql(path).Exec(sql);
        ASSERT_NE(htest::Sql(path).Value("SELECT count(*) FROM sqlite_schema"), "") << "the file no longer opens";
        const std::string step = std::string(name) == "step" ? "5" : "1";
        const std::string damaged = path + ": snapshot " + step + " is damaged: checksum mismatch";
        EXPECT_EQ(ReadAll(path), damaged);
        HistoryFile h(path, HistoryFile::Mode::Read);
        EXPECT_NO_THROW(h.Read(0));
        try {
            h.Read(std::stoll(step));
            ADD_FAILURE() << "read";
        } catch (const HistoryError& e) {
            // The message alone, the path apart.
            EXPECT_EQ(std::string(e.what()), damaged.substr(path.size() + 2));
            EXPECT_EQ(e.path, path);
            EXPECT_EQ(e.kind, HistoryError::Kind::Damaged);
        }
    }
}

// Byte flips anywhere in the file: a reader either reports an error or
// gives back exactly what was recorded, never different snapshots.
TEST_F(HistoryHostileTest, AByteFlippedFileNeverReadsAsOtherSnapshots) {
    const std::string original = H();
    {
        HistoryRecorder rec(original, 1);
        SimState s = LatticeState(0.002L);
        rec.Start(0, s, StepSwitches{}, StartRule::Refuse, scratch);
        for (int step = 1; step <= 12; ++step) rec.AfterStep(step, LatticeState(step * 0.25L), StepSwitches{}, scratch);
    }
    std::vector<HistorySnapshot> want;
    ASSERT_EQ(ReadAll(original, &want), "ok");
    ASSERT_EQ(want.size(), 13u);
    const std::string bytes = ptest::ReadBytes(original);
    std::mt19937 random(17);
    for (int mutant = 0; mutant < 300; ++mutant) {
        std::string flipped = bytes;
        const std::size_t at = random() % flipped.size();
        flipped[at] = static_cast<char>(flipped[at] ^ (1 << (random() % 8)));
        const std::string path = H("mutant.mrvh");
        ptest::WriteBytes(path, flipped);
        std::vector<HistorySnapshot> got;
        if (ReadAll(path, &got) != "ok") continue;
        for (const HistorySnapshot& g : got) {
            const auto w = std::find_if(want.begin(), want.end(),
                                        [&](const HistorySnapshot& s) { return s.info.step == g.info.step; });
            ASSERT_NE(w, want.end()) << "byte " << at << ": a step never recorded, " << g.info.step;
            EXPECT_TRUE(w->record.bytes == g.record.bytes) << "byte " << at << ", step " << g.info.step;
            EXPECT_EQ(w->info.switches, g.info.switches) << "byte " << at;
        }
    }
}

// A history of format 1 (no checksums) is read, and recorded into in its own
// format.
TEST_F(HistoryHostileTest, AFormat1HistoryIsReadAndRecordedIntoAsFormat1) {
    {
        htest::Sql sql(H());
        sql.Exec("PRAGMA journal_mode=WAL;"
                 "CREATE TABLE snapshot(step INTEGER PRIMARY KEY, record BLOB NOT NULL,"
                 " switches TEXT NOT NULL, taken_at TEXT NOT NULL);"
                 "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);"
                 "INSERT INTO meta VALUES('format', 'morvane1-history 1'), ('created_at', '2026-12-17T04:00:00.000Z');"
                 "INSERT INTO snapshot VALUES(0, zeroblob(3784), 'Zazidovovi', '2026-12-17T04:00:01.000Z')");
    }
    {
        HistoryRecorder rec(H(), 1);
        EXPECT_EQ(rec.File().Format(), 1);
        // The zero record at step 0 is no run the lattice continues: asked
        // for all the same.
        rec.Start(1, LatticeState(), StepSwitches{}, StartRule::DropLater, scratch);
        rec.AfterStep(2, EasySquareState(), StepSwitches{}, scratch);
    }
    htest::Sql sql(H());
    EXPECT_EQ(sql.Value("SELECT value FROM meta WHERE key = 'format'"), "morvane1-history 1");
    EXPECT_EQ(sql.Value("SELECT count(*) FROM pragma_table_info('snapshot')"), "4");
    HistoryFile h(H(), HistoryFile::Mode::Read);
    EXPECT_EQ(h.Steps(), (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_TRUE(h.Read(1).record.bytes == RecordOf(LatticeState()).bytes);
    EXPECT_TRUE(h.Read(2).record.bytes == RecordOf(EasySquareState()).bytes);
}

// Histories in rollback-journal mode (a copy made with VACUUM INTO, or one
// switched back by another program) are recorded into, in WAL mode.
TEST_F(HistoryHostileTest, AHistoryInRollbackJournalModeIsRecordedInto) {
    MakeHistory(H());
    htest::Sql(H()).Exec("VACUUM INTO '" + H("copy.mrvh") + "'");
    MakeHistory(H("delete.mrvh"));
    htest::Sql(H("delete.mrvh")).Exec("PRAGMA journal_mode=DELETE");
    for (const std::string& path : {H("copy.mrvh"), H("delete.mrvh")}) {
        SCOPED_TRACE(path);
        ASSERT_EQ(htest::Sql(path).Value("PRAGMA journal_mode"), "delete");
        {
            HistoryRecorder rec(path, 1);
            rec.Start(2, LatticeState(0.5L), StepSwitches{true, true, false, false, false, false},
                      StartRule::Refuse, scratch);
            rec.AfterStep(3, LatticeState(), StepSwitches{}, scratch);
        }
        EXPECT_EQ(htest::Sql(path).Value("PRAGMA journal_mode"), "wal");
        EXPECT_EQ(HistoryFile(path, HistoryFile::Mode::Read).Steps(), (std::vector<std::int64_t>{0, 1, 2, 3}));
    }
}

// As a user without write access: a history in a read-only folder (with and
// without a log left by a killed recorder) and a file of mode 0444 are read;
// a file that cannot be read says why.
TEST_F(HistoryHostileTest, HistoriesWithoutWriteAccessAreRead) {
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string ro = dir / "ro", rw = dir / "rw";
    std::filesystem::create_directory(ro);
    std::filesystem::create_directory(rw);
    MakeHistory(ro + "/clean.mrvh");
    MakeHistory(rw + "/0444.mrvh");
    MakeHistory(rw + "/0000.mrvh");
    // A recorder killed with snapshots in its log leaves -wal and -shm.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        HistoryRecorder rec(ro + "/killed.mrvh", 1);
        rec.Start(0, LatticeState(), StepSwitches{}, StartRule::Refuse, scratch);
        rec.AfterStep(1, EasySquareState(), StepSwitches{}, scratch);
        rec.Flush();
        kill(getpid(), SIGKILL);
    }
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(std::filesystem::exists(ro + "/killed.mrvh-wal"));
    for (const char* name : {"/clean.mrvh", "/killed.mrvh"}) chmod((ro + name).c_str(), 0444);
    for (const char* name : {"/killed.mrvh-wal", "/killed.mrvh-shm"}) chmod((ro + name).c_str(), 0444);
    chmod((rw + "/0444.mrvh").c_str(), 0444);
    chmod((rw + "/0000.mrvh").c_str(), 0);
    chmod(ro.c_str(), 0555);
    chmod(rw.c_str(), 0777);
    const std::string out = ptest::RunInChild([&] {
        if (!ptest::DropRoot()) return std::string("cannot drop root");
        std::string text;
        for (const std::string& path : {ro + "/clean.mrvh", ro + "/killed.mrvh", rw + "/0444.mrvh",
                                        rw + "/0000.mrvh"}) {
            std::vector<HistorySnapshot> got;
            const std::string result = ReadAll(path, &got);
            text += result + " " + std::to_string(got.size()) + "\n";
        }
        return text;
    });
    chmod(ro.c_str(), 0755);
    EXPECT_EQ(out, "ok 3\nok 2\nok 3\n" + rw + "/0000.mrvh: File access denied 0\n");
}

// A name that leaves no room for "-wal" and "-shm" is refused before
// anything is made.
TEST_F(HistoryHostileTest, ANameTooLongForItsCompanionsIsRefusedBeforeAnythingIsMade) {
    for (std::size_t length : {251u, 252u, 255u}) {
        SCOPED_TRACE(length);
        const std::string path = dir / (std::string(length - 5, 'h') + ".mrvh");
        const auto before = ptest::Entries(dir.path());
        const std::string message = OpenMessage(path, HistoryFile::Mode::Record);
        if (length == 251) {
            EXPECT_EQ(message, "opened");
            std::filesystem::remove(path);
        } else {
            EXPECT_EQ(message.rfind(path + ": File name too long", 0), 0u) << message;
        }
        EXPECT_EQ(ptest::Entries(dir.path()), before);
    }
}

// SQLite opens files of at most 504 bytes of full path (its 512 less room
// for "-journal"): a history at a longer path is refused for that reason,
// when made and when read, before anything is made; one at the limit works.
// (The name is longer than the temporary name a new history is made under,
// which must fit too.)
TEST_F(HistoryHostileTest, APathTooLongForSQLiteSaysSo) {
    MakeHistory(H("short.mrvh"));
    const std::string bytes = ptest::ReadBytes(H("short.mrvh"));
    // Folders of 200 bytes each, then one that pads to the wanted length.
    const std::string name = "run-history-0001.mrvh";
    std::string folder = dir.path();
    while (folder.size() + 1 + 200 + 30 < 504) {
        folder += "/" + std::string(200, 'f');
        std::filesystem::create_directory(folder);
    }
    const auto pathOf = [&](std::size_t length) {
        const std::size_t pad = length - folder.size() - 2 - name.size();
        const std::string sub = folder + "/" + std::string(pad, 'p');
        std::filesystem::create_directories(sub);
        return sub + "/" + name;
    };
    for (std::size_t length : {504u, 505u, 620u}) {
        SCOPED_TRACE(length);
        std::string path = pathOf(length);
        ASSERT_EQ(path.size(), length);
        const std::string folderOfIt = ParentFolder(path);
        const std::string recorded = htest::OpenMessage(path, HistoryFile::Mode::Record);
        if (length == 504) {
            EXPECT_EQ(recorded, "opened");
            EXPECT_EQ(htest::OpenMessage(path, HistoryFile::Mode::Read), "opened");
            continue;
        }
        const std::string says = path + ": path too long for the history database, " + std::to_string(length) +
                                 " bytes; limit 504";
        EXPECT_EQ(recorded, says);
        EXPECT_TRUE(ptest::Entries(folderOfIt).empty());
        ptest::WriteBytes(path, bytes);  // a history copied there
        EXPECT_EQ(htest::OpenMessage(path, HistoryFile::Mode::Read), says);
        EXPECT_EQ(ptest::Entries(folderOfIt), (std::set<std::string>{name}));
    }
}

// A recording that runs out of room keeps every snapshot that fitted,
// gives its log's space back, and the error names the file. A small
// file system of its own (needs root) is the full disk.
TEST_F(HistoryHostileTest, AFullDiskKeepsWhatFitsAndGivesTheLogsSpaceBack) {
    const std::string mnt = dir / "tiny";
    std::filesystem::create_directory(mnt);
    if (mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=512k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    struct Unmount {
        std::string path;
        ~Unmount() { umount(path.c_str()); }
    } unmount{mnt};
    const std::string path = mnt + "/run.mrvh";
    std::string message;
    std::int64_t appended = 0;
    {
        HistoryRecorder rec(path, 1);
        rec.Start(0, LatticeState(), StepSwitches{}, StartRule::Refuse, scratch);
        try {
            // Batches of up to kHistoryBatchLimit snapshots until one fails.
            for (std::int64_t step = 1; step < 100000; ++step) {
                rec.AfterStep(step, LatticeState(step * 0.001L), StepSwitches{}, scratch);
                appended = step;
            }
        } catch (const HistoryError& e) {
            message = PathMessage(e);
            EXPECT_EQ(e.kind, HistoryError::Kind::DiskFull);
        }
    }
    EXPECT_EQ(message, path + ": Disk full");
    EXPECT_EQ(htest::Sql(path).Value("PRAGMA integrity_check"), "ok");
    HistoryFile h(path, HistoryFile::Mode::Read);
    const std::vector<std::int64_t> steps = h.Steps();
    // The batch that did not fit is kept as far as it fits, not only the
    // start committed before it.
    ASSERT_GT(steps.size(), 1u);
    for (std::size_t i = 0; i < steps.size(); ++i) ASSERT_EQ(steps[i], static_cast<std::int64_t>(i));
    EXPECT_LE(steps.back(), appended + 1);
    // The room is back: a state file fits beside the history.
    bool walExists = false;
    struct stat st;
    walExists = stat((path + "-wal").c_str(), &st) == 0 && st.st_size > 0;
    EXPECT_FALSE(walExists) << st.st_size;
    EXPECT_NO_THROW(WriteStateFile(mnt + "/out.mrv1", RecordOf(LatticeState())));
}

// What makers of new histories killed at work left in a folder (their
// temporary ".mrvh-new-*" file and its -journal) goes when any history in
// that folder is next opened, for reading too; the file of a maker at work
// (holding its lock, or a zero-byte file it may be about to lock) stays.
TEST_F(HistoryHostileTest, WhatKilledMakersLeftGoesWhenTheFolderIsNextOpened) {
    MakeHistory(H("a.mrvh"));
    const std::string history = ptest::ReadBytes(H("a.mrvh"));
    const std::string dead = ".mrvh-new-0000dead", live = ".mrvh-new-0000beef";
    ptest::WriteBytes(H(dead), history);
    ptest::WriteBytes(H(dead + "-journal"), std::string(512, 'j'));
    ptest::WriteBytes(H(".mrvh-new-L000dead"), "");       // locked before named: zero bytes and unlocked is dead
    ptest::WriteBytes(H(".mrvh-new-00000bad-journal"), "j");  // a journal whose file is gone
    ptest::WriteBytes(H(".mrvh-new-000001d0"), "");       // an old zero-byte file
    const struct timeval old[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
    ASSERT_EQ(utimes(H(".mrvh-new-000001d0").c_str(), old), 0);
    ptest::WriteBytes(H(live), history);
    ptest::WriteBytes(H(live + "-journal"), "j");
    ptest::WriteBytes(H(".mrvh-new-0000f00d"), "");  // just made, its maker about to lock it
    auto locks = std::make_unique<HistoryLocks>();
    ASSERT_TRUE(locks->TakeWriter(H(live)));
    const std::set<std::string> atWork{"a.mrvh", live, live + "-journal", ".mrvh-new-0000f00d"};
    for (const HistoryFile::Mode mode : {HistoryFile::Mode::Read, HistoryFile::Mode::Record}) {
        { HistoryFile h(H("a.mrvh"), mode); }
        EXPECT_EQ(ptest::Entries(dir.path()), atWork);
    }
    locks.reset();  // the maker is gone
    { HistoryFile h(H("a.mrvh"), HistoryFile::Mode::Read); }
    EXPECT_EQ(ptest::Entries(dir.path()), (std::set<std::string>{"a.mrvh", ".mrvh-new-0000f00d"}));
    // A new history made in the folder leaves no file of its own.
    MakeHistory(H("b.mrvh"));
    EXPECT_EQ(ptest::Entries(dir.path()), (std::set<std::string>{"a.mrvh", "b.mrvh", ".mrvh-new-0000f00d"}));
}

// A history kept in a file named as SQLite's companion of another database
// is refused before anything is made or read.
TEST_F(HistoryHostileTest, ACompanionsNameIsNoHistorysName) {
    MakeHistory(H("a.mrvh"));
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::string name = std::string("a.mrvh") + suffix;
        for (const HistoryFile::Mode mode : {HistoryFile::Mode::Read, HistoryFile::Mode::Record})
            EXPECT_EQ(OpenMessage(H(name), mode), H(name) + ": a history cannot be kept in " + name +
                                                      ": a name ending in " + suffix +
                                                      " is SQLite's companion file of a.mrvh");
    }
    EXPECT_EQ(ptest::Entries(dir.path()), (std::set<std::string>{"a.mrvh"}));
}

// meta.format holding terminal control bytes is shown escaped.
TEST_F(HistoryHostileTest, AFormatWithControlBytesIsShownEscaped) {
    MakeHistory(H());
    htest::Sql(H()).Exec("UPDATE meta SET value = 'morvane1-history 2' || char(27) || '[2J' WHERE key = 'format'");
    for (const HistoryFile::Mode mode : {HistoryFile::Mode::Read, HistoryFile::Mode::Record})
        EXPECT_EQ(OpenMessage(H(), mode), H() + ": a history of format \"morvane1-history 2\\x1b[2J\"; this program reads "
                                                "'morvane1-history 1' and 'morvane1-history 2'");
}

}  // namespace
