// Histories and exports at awkward places: a history named through a
// symbolic link (to a history, dangling, to a zero-byte file), an export
// into a folder that refuses new files, and a listing of snapshots whose
// time text holds control bytes or is not UTF-8.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "cli_folder.h"
#include "cli_process.h"
#include "history/history_file.h"
#include "history/history_test_util.h"
#include "persist/persist_test_util.h"
#include "support/sample_states.h"

namespace fs = std::filesystem;

namespace {

using clitest::Cli;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::int64_t> Steps(const std::string& path) {
    return HistoryFile(path, HistoryFile::Mode::Read).Steps();
}

class HistoryPathsCliTest : public CliFolderTest {
protected:
    HistoryPathsCliTest() : CliFolderTest("morvane1-hpaths-") {}
    std::set<std::string> Names(const std::string& folder) const { return ptest::Entries(P(folder)); }
};

}  // namespace

// Recording through a link records into the file the link names, with its
// -wal and -shm beside that file; the link stays a link. A dangling link
// makes the file it names; a link to a zero-byte file is a new history.
TEST_F(HistoryPathsCliTest, ALinkedHistoryIsRecordedIntoThroughTheLink) {
    Write("in.mrv1", EasySquareState(0.001L));
    fs::create_directories(P("data"));
    fs::create_directories(P("links"));
    ptest::WriteBytes(P("data/zero.mrvh"), "");
    fs::create_symlink("../data/new.mrvh", P("links/dangling.mrvh"));  // names a file not there yet
    fs::create_symlink(P("data/zero.mrvh"), P("links/zero.mrvh"));
    for (const char* name : {"dangling", "zero"}) {
        SCOPED_TRACE(name);
        const std::string link = P(std::string("links/") + name + ".mrvh");
        const clitest::CliResult r = Cli("run " + P("in.mrv1") + " " + P("out.mrv1") + " --steps 4 --history " + link);
        ASSERT_EQ(r.code, 0) << r.out;
        const clitest::CliResult c = Cli("history continue " + link + " --steps 3 " + P("more.mrv1"));
        ASSERT_EQ(c.code, 0) << c.out;
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(Steps(link), (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7}));
        const std::string target = fs::canonical(link).string();
        EXPECT_EQ(Steps(target), Steps(link));
        const clitest::CliResult list = Cli("history list " + link);
        EXPECT_EQ(list.code, 0) << list.out;
    }
    // A loop of links is named as given.
    fs::create_symlink("loop-b.mrvh", P("links/loop-a.mrvh"));
    fs::create_symlink("loop-a.mrvh", P("links/loop-b.mrvh"));
    const clitest::CliResult loop =
        Cli("run " + P("in.mrv1") + " " + P("out.mrv1") + " --steps 4 --history " + P("links/loop-a.mrvh"));
    EXPECT_EQ(loop.code, 1) << loop.out;
    EXPECT_EQ(loop.out, "morvane1-cli: " + P("links/loop-a.mrvh") + ": I/O error 40 (Too many levels of symbolic links)\n");
    fs::remove(P("links/loop-a.mrvh"));
    fs::remove(P("links/loop-b.mrvh"));
    // Nothing beside the links: the companions live beside their files.
    EXPECT_EQ(Names("links"), (std::set<std::string>{"dangling.mrvh", "zero.mrvh"}));
    EXPECT_EQ(Names("data"), (std::set<std::string>{"new.mrvh", "zero.mrvh"}));
}

// An export into a folder that refuses new files is refused before the old
// file is touched, and says why; the old file stays whole. (As a user who
// is not root.)
TEST_F(HistoryPathsCliTest, AnExportThatCannotMakeItsTemporaryFileIsRefused) {
    {
        TaonFileRecord r;
        PackTaonRecord(LatticeState(), r);
        HistoryFile h(P("h.mrvh"), HistoryFile::Mode::Record);
        for (int step = 0; step < 4; ++step) h.Append(step, r, "Zazidovovi");
    }
    fs::create_directories(P("closed"));
    ptest::WriteBytes(P("closed/o.csv"), "old,csv\n");
    ASSERT_EQ(chmod(P("closed/o.csv").c_str(), 0666), 0);
    ASSERT_EQ(chmod(P("closed").c_str(), 0555), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    if (Cli("history list " + P("h.mrvh"), true).code != 0) GTEST_SKIP() << "cannot run as an unprivileged user";
    const clitest::CliResult r = Cli("history export " + P("h.mrvh") + " " + P("closed/o.csv"), true);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(Has(r.out, "morvane1-cli: " + P("closed/o.csv") + ": File access denied")) << r.out;
    EXPECT_TRUE(Has(r.out, "temporary file")) << r.out;
    EXPECT_TRUE(ptest::ReadBytes(P("closed/o.csv")) == "old,csv\n") << "the old file was written";
    EXPECT_EQ(Names("closed"), (std::set<std::string>{"o.csv"}));
    chmod(P("closed").c_str(), 0755);
}

// The time of a snapshot is not covered by its checksum: control bytes and
// bytes that are not UTF-8 there are shown escaped, in the listing and in
// its JSON form, which stays valid JSON.
TEST_F(HistoryPathsCliTest, AListingEscapesOddTimeTexts) {
    {
        TaonFileRecord r;
        PackTaonRecord(EasySquareState(), r);
        HistoryFile h(P("h.mrvh"), HistoryFile::Mode::Record);
        for (int step = 0; step < 3; ++step) h.Append(step, r, "Zazidovovi");
    }
    htest::Sql(P("h.mrvh"))
        .Exec("UPDATE snapshot SET taken_at = CAST(x'1b5b33316d726564' AS TEXT) WHERE step = 1;"
              "UPDATE snapshot SET taken_at = CAST(x'62616eff0a' AS TEXT) WHERE step = 2;"
              "UPDATE snapshot SET taken_at = '2026-12-17T03:44:26.123Z' WHERE step = 0");
    const clitest::CliResult text = Cli("history list " + P("h.mrvh"));
    EXPECT_EQ(text.code, 0) << text.out;
    EXPECT_EQ(text.out,
              "0 2026-12-17T03:44:26.123Z Zazidovovi\n"
              "1 \"\\x1b[31mred\" Zazidovovi\n"
              "2 \"ban\\xff\\n\" Zazidovovi\n");
    const clitest::CliResult json = Cli("history list --json " + P("h.mrvh"));
    ASSERT_EQ(json.code, 0) << json.out;
    nlohmann::json j;
    ASSERT_NO_THROW(j = nlohmann::json::parse(json.out)) << json.out;
    ASSERT_EQ(j.size(), 3u);
    EXPECT_EQ(j[0]["taken_at"], "2026-12-17T03:44:26.123Z");
    EXPECT_EQ(j[1]["taken_at"], "\"\\x1b[31mred\"");
    EXPECT_EQ(j[2]["taken_at"], "\"ban\\xff\\n\"");
}

namespace {

// The tool as one of two users of a shared folder (root runs the test):
// "owner" (daemon) and "reader" (nobody), through setpriv.
clitest::CliResult CliAs(const std::string& user, const std::string& args) {
    const std::string who = user == "owner" ? "--reuid daemon --regid daemon" : "--reuid nobody --regid nogroup";
    const clitest::Outcome o = clitest::Finish(
        clitest::Start("setpriv " + who + " --clear-groups " + clitest::CliForOtherUsers() + " " + args),
        std::chrono::seconds(30));
    EXPECT_FALSE(o.hung) << args;
    return {o.code, o.out};
}

}  // namespace

// In a sticky folder every user may write (mode 1777), another user's read
// of a history leaves no -wal or -shm of its own there (it could not be
// used nor removed by the owner): it reads the file as it stands and lists
// exactly what the owner lists, and the owner records on afterwards; while
// the owner records, the reader reads through the owner's log.
TEST_F(HistoryPathsCliTest, AnotherUsersReadLeavesNothingInASharedFolder) {
    if (geteuid() != 0 || system("setpriv --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs root and setpriv to act as two users";
    Write("in.mrv1", EasySquareState(0.001L));
    fs::permissions(P("in.mrv1"), fs::perms(0644));
    fs::create_directories(P("shared"));
    fs::permissions(dir, fs::perms(0755));
    fs::permissions(P("shared"), fs::perms(01777));
    const std::string h = P("shared/h.mrvh");
    const clitest::CliResult made = CliAs("owner", "run " + P("in.mrv1") + " " + P("shared/out.mrv1") +
                                                       " --steps 6 --history " + h);
    ASSERT_EQ(made.code, 0) << made.out;
    const clitest::CliResult own = CliAs("owner", "history list --json " + h);
    ASSERT_EQ(own.code, 0) << own.out;
    for (const char* command : {"history list --json ", "history list ", "history export --format xyz "}) {
        SCOPED_TRACE(command);
        const bool exporting = std::string(command).find("export") != std::string::npos;
        const clitest::CliResult read = CliAs("reader", command + h + (exporting ? " " + P("shared/r.xyz") : ""));
        EXPECT_EQ(read.code, 0) << read.out;
        if (std::string(command) == "history list --json ") {
            EXPECT_EQ(read.out, own.out);
        }
        std::set<std::string> expected{"h.mrvh", "out.mrv1"};
        if (exporting) expected.insert("r.xyz");
        EXPECT_EQ(Names("shared"), expected);
        fs::remove(P("shared/r.xyz"));
    }
    const clitest::CliResult more = CliAs("owner", "history continue " + h + " --steps 4");
    EXPECT_EQ(more.code, 0) << more.out;
    EXPECT_EQ(Steps(h), (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(Names("shared"), (std::set<std::string>{"h.mrvh", "out.mrv1"}));
}

// A history whose own file (links followed) is named as SQLite's companion
// of another database (its -wal, -shm or -journal) is refused, for
// recording and for reading, and that database stays as it was.
TEST_F(HistoryPathsCliTest, AHistoryInAnotherDatabasesCompanionIsRefused) {
    Write("in.mrv1", EasySquareState(0.001L));
    ASSERT_EQ(Cli("run " + P("in.mrv1") + " " + P("out.mrv1") + " --steps 3 --history " + P("real.mrvh")).code, 0);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        SCOPED_TRACE(suffix);
        fs::remove(P("evil.mrvh"));
        fs::create_symlink(std::string("real.mrvh") + suffix, P("evil.mrvh"));
        const clitest::CliResult r =
            Cli("run " + P("in.mrv1") + " " + P("out2.mrv1") + " --steps 3 --history " + P("evil.mrvh"));
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_TRUE(Has(r.out, std::string("a name ending in ") + suffix + " is SQLite's companion file of real.mrvh"))
            << r.out;
        EXPECT_FALSE(fs::exists(P(std::string("real.mrvh") + suffix)));
        for (const std::string& args : {"history list " + P("evil.mrvh"), "history continue " + P("evil.mrvh") + " --steps 1",
                                        "history list " + P(std::string("real.mrvh") + suffix)}) {
            const clitest::CliResult other = Cli(args);
            EXPECT_NE(other.code, 0) << args;
        }
        EXPECT_EQ(Steps(P("real.mrvh")), (std::vector<std::int64_t>{0, 1, 2, 3}));
    }
}
