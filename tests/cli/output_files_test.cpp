// The tool's outputs as files: an export that fails keeps whatever was at
// the output (a CSV, a link and its target, a pipe, a device), an output that
// is one of the command's inputs is refused before anything is written, and
// every replace syncs the folder after the rename.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "cli_folder.h"
#include "cli_process.h"
#include "history/history_file.h"
#include "support/sample_states.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class OutputFilesTest : public CliFolderTest {
protected:
    OutputFilesTest() : CliFolderTest("morvane1-out-") {}

    // A history of a few 60-taon snapshots, closed (no -wal or -shm beside it).
    void MakeHistory(const std::string& name, int snapshots = 3) const {
        TaonFileRecord r;
        PackTaonRecord(LatticeState(), r);
        HistoryFile h(P(name), HistoryFile::Mode::Record);
        for (int step = 0; step < snapshots; ++step) h.Append(step, r, "Zazidovovi");
    }
    // The folder's names but the -wal and -shm files a reader of h.mrvh may
    // leave beside it (part of the history).
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
        names.erase("h.mrvh-wal");
        names.erase("h.mrvh-shm");
        return names;
    }
    std::set<std::string> DataEntries() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir / "data")) names.insert(e.path().filename().string());
        return names;
    }
    // Runs the tool through sh, so that shell words (a file size limit) can
    // come first; the tool's output and exit code come back.
    clitest::Outcome Sh(const std::string& prefix, const std::string& args) const {
        return clitest::Finish(
            clitest::Start("/bin/sh -c \"" + prefix + " exec " + std::string(MORVANE1_CLI) + " " + args + "\""), 15s);
    }
};

}  // namespace

// An export that cannot be completed (a file size limit of 64 KB makes the
// disk "full"; the CSV is about 100 KB, while the history's companion files
// fit) or that may not write there leaves
// every kind of output as it was, and no temporary file.
TEST_F(OutputFilesTest, AFailedExportKeepsWhatWasThere) {
    MakeHistory("h.mrvh", 10);
    fs::create_directories(P("data"));
    struct Case {
        const char* what;
        std::function<void()> make;  // creates o.csv (and what it leads to)
        std::string says;
        std::function<void()> check;  // o.csv and its target as they were
    };
    const Case cases[] = {
        {"an old CSV", [&] { WriteText(P("o.csv"), "old,csv\n"); }, "Disk full",
         [&] { EXPECT_TRUE(ReadFile(P("o.csv")) == "old,csv\n") << "the old CSV was written"; }},
        {"a link to a CSV",
         [&] {
             WriteText(P("data/real.csv"), "old,csv\n");
             fs::create_symlink("data/real.csv", P("o.csv"));
         },
         "Disk full",
         [&] {
             EXPECT_TRUE(fs::is_symlink(P("o.csv")));
             EXPECT_TRUE(ReadFile(P("data/real.csv")) == "old,csv\n") << "the target was written";
         }},
        {"a pipe", [&] { ASSERT_EQ(mkfifo(P("o.csv").c_str(), 0666), 0); }, "Not a regular file",
         [&] { EXPECT_TRUE(fs::is_fifo(P("o.csv"))); }},
        {"a link to a device", [&] { fs::create_symlink("/dev/null", P("o.csv")); }, "Not a regular file",
         [&] {
             EXPECT_TRUE(fs::is_symlink(P("o.csv")));
             EXPECT_TRUE(fs::is_character_file("/dev/null"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(P("data"));
        fs::create_directories(P("data"));
        fs::remove(P("o.csv"));
        c.make();
        const std::set<std::string> before = Entries();
        const std::set<std::string> dataBefore = DataEntries();
        const clitest::Outcome o =
            Sh("trap '' XFSZ; ulimit -f 128;", "history export " + P("h.mrvh") + " " + P("o.csv"));
        ASSERT_FALSE(o.hung) << o.out;
        EXPECT_EQ(o.code, 1) << o.out;
        EXPECT_EQ(o.out, "morvane1-cli: " + P("o.csv") + ": " + c.says + "\n");
        c.check();
        EXPECT_EQ(Entries(), before);
        EXPECT_EQ(DataEntries(), dataBefore);  // nothing left beside a link's target either
    }
}

// Writing over an input is refused with a usage error before anything is
// written: the history, its companions, the run's input, also through a
// symbolic or a hard link.
TEST_F(OutputFilesTest, AnOutputThatIsAnInputIsRefused) {
    MakeHistory("h.mrvh", 6);
    Write("in.mrv1", EasySquareState());
    fs::create_symlink("h.mrvh", P("link.mrvh"));
    fs::create_hard_link(P("h.mrvh"), P("hard.mrvh"));
    const std::string historyBytes = ReadFile(P("h.mrvh"));
    const std::string inBytes = ReadFile(P("in.mrv1"));
    const std::string h = P("h.mrvh"), in = P("in.mrv1");
    const std::string run = "run " + in + " ";
    struct Case {
        std::string args;
        std::string says;
    };
    const Case cases[] = {
        {"history export " + h + " " + h, h + " is the same file as " + h},
        {"history export " + h + " " + P("link.mrvh"), "is the same file as " + h},
        {"history export " + P("link.mrvh") + " " + P("hard.mrvh"), "is the same file as " + P("link.mrvh")},
        {"history export " + h + " " + h + "-wal", "is the same file as " + h + "-wal, part of the history " + h},
        {"history export " + h + " " + P("./h.mrvh-shm"), "-shm, part of the history"},
        {"history extract " + h + " --step 5 " + h, "is the same file as " + h},
        {"history extract " + h + " --step 5 " + P("../" + dir.filename().string() + "/h.mrvh"),
         "is the same file as " + h},
        {run + P("x.mrv1") + " --steps 1 --history " + P("x.mrv1"), "is the same file as " + P("x.mrv1")},
        {run + h + " --steps 1 --history " + h, "is the same file as " + h},
        {run + P("o.mrv1") + " --steps 1 --history " + in, in + " is the same file as " + in},
        {run + P("o.mrv1") + " --steps 1 --history " + P("o.mrv1") + "x --every 1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const clitest::Outcome o = clitest::Finish(clitest::Start(std::string(MORVANE1_CLI) + " " + c.args), 15s);
        if (c.says.empty()) {  // a different file is fine
            EXPECT_EQ(o.code, 0) << o.out;
            continue;
        }
        EXPECT_EQ(o.code, 2) << o.out;
        EXPECT_NE(o.out.find(c.says), std::string::npos) << o.out;
        EXPECT_TRUE(ReadFile(h) == historyBytes) << "the history was written";
        EXPECT_TRUE(ReadFile(in) == inBytes) << "the run's input was written";
        EXPECT_FALSE(fs::exists(P("x.mrv1")));
        EXPECT_FALSE(fs::exists(h + "-wal"));
    }
}

// After the rename that puts a new state file or CSV in place, the folder
// is synced (fsync of the folder opened as a directory), seen with strace.
TEST_F(OutputFilesTest, EveryReplaceSyncsTheFolderAfterTheRename) {
    if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace cannot trace here";
    MakeHistory("h.mrvh");
    Write("in.mrv1", EasySquareState());
    const std::string folder = fs::canonical(dir).string();
    const std::string cases[] = {
        "square " + P("out.mrv1"),
        "run " + P("in.mrv1") + " " + P("out.mrv1") + " --steps 2",
        "history extract " + P("h.mrvh") + " --step 1 " + P("out.mrv1"),
        "history export " + P("h.mrvh") + " " + P("out.csv"),
    };
    for (const std::string& args : cases) {
        SCOPED_TRACE(args);
        const std::string log = P("trace.txt");
        const clitest::Outcome o = clitest::Finish(
            clitest::Start("strace -f -qq -e trace=openat,rename,renameat,renameat2,fsync -o " + log + " " +
                           std::string(MORVANE1_CLI) + " " + args),
            30s);
        ASSERT_EQ(o.code, 0) << o.out;
        // The rename into the folder, then an fsync of a descriptor opened on
        // the folder with O_DIRECTORY.
        std::istringstream lines(ReadFile(log));
        std::string line;
        bool renamed = false, synced = false;
        std::set<std::string> folderFds;
        const std::regex openFolder("openat\\(AT_FDCWD, \"([^\"]*)\", [^)]*O_DIRECTORY[^)]*\\) = ([0-9]+)");
        const std::regex fsyncOf("fsync\\(([0-9]+)\\)\\s+= 0");
        while (std::getline(lines, line)) {
            std::smatch m;
            if (line.find("rename") != std::string::npos && line.find("= 0") != std::string::npos &&
                line.find("/.out.") != std::string::npos)
                renamed = true;
            if (renamed && std::regex_search(line, m, openFolder) &&
                fs::exists(m[1].str()) && fs::equivalent(m[1].str(), folder))
                folderFds.insert(m[2]);
            if (renamed && std::regex_search(line, m, fsyncOf) && folderFds.count(m[1])) synced = true;
        }
        EXPECT_TRUE(renamed) << ReadFile(log);
        EXPECT_TRUE(synced) << ReadFile(log);
        fs::remove(log);
    }
}
