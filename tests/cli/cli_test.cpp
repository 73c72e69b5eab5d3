// The command-line tool as a user runs it: exit codes, exact number texts,
// results equal to the literal step, faults that lose nothing, bad input.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/number_text.h"
#include "core/time_step.h"
#include "core/version.h"
#include "persist/state_file.h"
#include "cli_folder.h"
#include "cli_process.h"
#include "support/sample_states.h"

namespace fs = std::filesystem;

namespace {

using clitest::Cli;
using Result = clitest::CliResult;

// Fixture for the tool's tests; every path below is built with P under the folder that the base
// class sets up from the given prefix.
class CliTest : public CliFolderTest {
protected:
    CliTest() : CliFolderTest("morvane1-cli-") {}
};

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string InfoText(const SimState& s) {
    auto t = [](Ext80 v) { return FloatToText(v, '.'); };
    std::string out = "dt " + t(s.dt) + "\n";
    const char* names[] = {"A1", "B1", "A2", "B2", "C2", "D2", "A3", "B3", "C3", "D3"};
    const Ext80 v[] = {s.A1, s.B1, s.A2, s.B2, s.C2, s.D2, s.A3, s.B3, s.C3, s.D3};
    for (int k = 0; k < 10; ++k) out += std::string(names[k]) + " " + t(v[k]) + "\n";
    // Slots are numbered 1 to 60. An absent slot gets no line at all, so the line count follows
    // Present.
    for (int k = 1; k <= 60; ++k)
        if (s.Present[k])
            out += std::to_string(k) + " " + t(s.PosX[k]) + " " + t(s.PosY[k]) + " " + t(s.PosZ[k]) + " " +
                   t(s.VelX[k]) + " " + t(s.VelY[k]) + " " + t(s.VelZ[k]) + "\n";
    return out;
}

}  // namespace

TEST_F(CliTest, SquareRunInfoMatchTheLiteralStep) {
    // The square must be written with the same dt, 0.01, that EasySquareState gets below, or the
    // reference runs would start from a different state.
    ASSERT_EQ(Cli("square " + P("sq.mrv1") + " --dt 0.01").code, 0);
    EXPECT_EQ(fs::file_size(P("sq.mrv1")), kTaonRecordSize);
    const Result info0 = Cli("info " + P("sq.mrv1"));
    EXPECT_EQ(info0.code, 0);
    // This literal pins the square's starting state, which is what ties the EasySquareState
    // reference below to the file that `square` wrote.
    EXPECT_EQ(info0.out,
              "dt 0.01\nA1 1\nB1 2.718\nA2 1\nB2 0.3\nC2 0.671\nD2 1.2\nA3 1\nB3 0.3\nC3 0.671\nD3 1.2\n"
              "1 0.212 0.212 -0.212 0 0 0\n2 0.212 0.212 0.212 0 0 0\n"
              "3 -0.212 0.212 0.212 0 0 0\n4 -0.212 0.212 -0.212 0 0 0\n");

    // Three flag sets: plain, cooled on one thread and blockaded on two. Each must match the
    // single-threaded reference exactly, so the thread count may not change a result.
    for (const char* flags : {"", "--rovozivu --cool --threads 1", "--blockade --threads 2"}) {
        ASSERT_EQ(Cli("run " + P("sq.mrv1") + " " + P("out.mrv1") + " --steps 25 " + flags).code, 0) << flags;
        SimState ref = EasySquareState(0.01L);
        StepSwitches sw;
        // Only the second flag set contains "cool", and it also carries --rovozivu, so one search
        // turns on both switches for it.
        sw.Rovozivu = sw.Cool = std::string(flags).find("cool") != std::string::npos;
        sw.Blockade = std::string(flags).find("blockade") != std::string::npos;
        // The reference is rebuilt for each flag set, because the run always restarts from
        // sq.mrv1.
        for (int k = 0; k < 25; ++k) ReferenceTimeStep(ref, sw);
        EXPECT_EQ(Cli("info " + P("out.mrv1")).out, InfoText(ref)) << flags;
    }

    // JSON gives numbers as quoted strings, so the exact text survives parsing; "z" shows that
    // positions are keyed by axis.
    const Result json = Cli("info --json " + P("sq.mrv1"));
    EXPECT_EQ(json.code, 0);
    EXPECT_NE(json.out.find("\"B1\": \"2.718\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"z\": \"-0.212\""), std::string::npos) << json.out;
}

// The version set once for the project: --version prints it after the
// tool's name, with the copyright and the licence under it, and info --json carries it first.
TEST_F(CliTest, VersionComesFromTheProject) {
    const Result version = Cli("--version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, std::string("morvane1-cli ") + kProgramVersion + "\n" + kProgramCopyright + "\n" +
                               kProgramLicence + "\n");
    // Whatever the licence constant holds, the printed text must carry this identifier.
    EXPECT_NE(version.out.find("GPL-3.0-or-later"), std::string::npos);
    ASSERT_EQ(Cli("square " + P("sq.mrv1")).code, 0);
    const Result json = Cli("info --json " + P("sq.mrv1"));
    EXPECT_EQ(json.code, 0);
    // rfind(..., 0) == 0 is a starts-with test: the object must open with "version" and then "dt".
    EXPECT_EQ(json.out.rfind(std::string("{\n  \"version\": \"") + kProgramVersion + "\",\n  \"dt\": ", 0), 0u)
        << json.out;
}

TEST_F(CliTest, FaultWritesTheLastCompletedStepAndExits3) {
    // Taon 19 runs into taon 20, held by the blockade, at the end of step 2.
    const SimState s = CollidingPairState();
    Write("in.mrv1", s);
    const Result r = Cli("run " + P("in.mrv1") + " " + P("out.mrv1") +
                         " --steps 10 --blockade --pe-out --pes1-out --pes2-out");
    // Exit code 3 marks a fault during stepping, apart from 1 for file trouble and 2 for bad
    // arguments.
    EXPECT_EQ(r.code, 3);
    // The message names the step that failed, one past the last step that completed.
    EXPECT_EQ(r.out, "step 3: Floating point division by zero\n");
    const Result info = Cli("info " + P("out.mrv1"));
    // The output file is still written after the fault, and taon 19's line in it is checked as
    // given.
    EXPECT_NE(info.out.find("\n19 1 0 0 1 0 0\n"), std::string::npos) << info.out;
}

// Every bad argument or unusable file is answered at once with one line:
// the output is checked before the first step (a count of two thousand
// million steps would otherwise run for hours before failing).
TEST_F(CliTest, BadInputGetsAMessageAndAnExitCode) {
    ASSERT_EQ(Cli("square " + P("sq.mrv1")).code, 0);
    {
        // The block closes both streams before the tool reads them: a short file of zero bytes and
        // an empty one.
        std::ofstream(P("short.mrv1"), std::ios::binary) << std::string(3783, '\0');
        std::ofstream(P("empty.mrv1"), std::ios::binary);
    }
    fs::create_directories(P("folder.mrv1"));
    // The link names itself, so opening it fails with the loop error that the case below expects.
    fs::create_symlink("loop.mrv1", P("loop.mrv1"));
    const std::string sq = P("sq.mrv1"), out = P("out.mrv1"), run = "run " + P("sq.mrv1") + " ";
    // A run with this count would take hours, so each run case must fail before its first step, or
    // the test would hang.
    const std::string forever = " --steps 2000000000";
    struct Case {
        std::string args;
        int code;
        std::string says;
    };
    // Each case gives the arguments, the exit code (1 for files, 2 for arguments) and a piece of
    // text the single line must contain.
    const Case cases[] = {
        {"info " + P("missing.mrv1"), 1, "File not found"},
        {"info " + P("short.mrv1"), 1, "Read beyond end of file"},
        {"info " + P("empty.mrv1"), 1, "Read beyond end of file"},
        {"info " + P("folder.mrv1"), 1, ": Not a regular file"},
        {"info " + P("nofolder/x.mrv1"), 1, "Path not found"},
        {"info " + P("loop.mrv1"), 1, ": I/O error 40 (Too many levels of symbolic links)"},
        {"info " + P(std::string(300, 'n')), 1, ": I/O error 36 (File name too long)"},
        {run + P("nofolder/out.mrv1") + forever, 1, "nofolder/out.mrv1: Path not found"},
        {run + P("sq.mrv1/out.mrv1") + forever, 1, "sq.mrv1/out.mrv1: Path not found"},
        {run + P("folder.mrv1") + forever, 1, "folder.mrv1: Not a regular file"},
        {run + out + " --steps many", 2, "morvane1-cli: --steps: expected a whole number from 0 to 2147483647"},
        {run + out + " --steps -5", 2, "morvane1-cli: --steps: expected a whole number from 0 to 2147483647"},
        {run + out + " --steps ''", 2, "morvane1-cli: --steps: expected a whole number from 0 to 2147483647"},
        {run + out + " --steps 1.5", 2, "morvane1-cli: --steps: expected a whole number from 0 to 2147483647"},
        {run + out + " --steps 2147483648", 2, "morvane1-cli: --steps: at most 2147483647 steps"},
        {run + out + " --steps 99999999999999999999", 2, "morvane1-cli: --steps: at most 2147483647 steps"},
        {run + out + " --steps 1 --threads 0", 2, "morvane1-cli: --threads: expected a whole number of at least 1"},
        {run + out + " --steps 1 --threads abc", 2, "morvane1-cli: --threads: expected a whole number of at least 1"},
        {run + out + " --steps 1 --threads 99999999999", 2, "morvane1-cli: --threads: at most 2147483647"},
        {run + out + " --steps 1 --history " + P("h.mrvh") + " --every 0", 2,
         "morvane1-cli: --every: expected a whole number of at least 1"},
        {run + out + " --steps 1 --history " + P("h.mrvh") + " --every -1", 2,
         "morvane1-cli: --every: expected a whole number of at least 1"},
        {run + out + " --steps 1 --history " + P("h.mrvh") + " --every 99999999999999999999", 2,
         "morvane1-cli: --every: at most 2147483647"},
        {run + "''" + forever, 2, "morvane1-cli: no output file named"},
        {"square ''", 2, "morvane1-cli: no output file named"},
        {run + out, 2, "--steps"},
        {"square " + P("x.mrv1") + " --dt 1,5", 2, "'1,5' is not a valid floating point value"},
        {"frobnicate", 2, "morvane1-cli: unknown command 'frobnicate' (square, run, info, history)"},
        {"history frobnicate " + P("h.mrvh"), 2, "morvane1-cli: unknown history command 'frobnicate' (list, "},
        {"", 2, ""},
    };
    for (const Case& c : cases) {
        const Result r = Cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
        // Every answer is exactly one line, even for the empty command line, whose expected text
        // is empty and so always found.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.args << "\n" << r.out;
        EXPECT_EQ(r.out.find("not in range"), std::string::npos) << c.args << "\n" << r.out;  // no huge range
    }
    // None of the failing runs left an output file behind.
    EXPECT_FALSE(fs::exists(out));
    for (const char* cmd : {"--help", "square --help", "run --help", "info --help"}) EXPECT_EQ(Cli(cmd).code, 0) << cmd;
    // The help for run states the same range that the --steps messages use.
    EXPECT_NE(Cli("run --help").out.find("0 to 2147483647"), std::string::npos);
}

// Permission checks before the first step, as a user who is not root: a
// folder that refuses new files and a file that may not be written fail at
// once; a writable file in such a folder is written in place.
TEST_F(CliTest, OutputPermissionsAreCheckedBeforeTheRun) {
    ASSERT_EQ(Cli("square " + P("sq.mrv1") + " --dt 0.01").code, 0);
    fs::create_directories(P("closed"));
    { std::ofstream(P("closed/open.mrv1")) << "old"; }
    { std::ofstream(P("locked.mrv1")) << "old"; }
    // The test folder is opened to everyone so that the unprivileged user can reach the files in
    // it.
    fs::permissions(dir, fs::perms::all);
    // "closed" has no write bits, so no new file can be made in it.
    fs::permissions(P("closed"), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // open.mrv1 is writable by everyone although its folder is closed.
    fs::permissions(P("closed/open.mrv1"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                               fs::perms::group_write | fs::perms::others_read |
                                               fs::perms::others_write);
    // locked.mrv1 can be read but not written by anyone.
    fs::permissions(P("locked.mrv1"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The second argument runs the tool as the unprivileged user; code 120 means that switch
    // failed. This probe first shows that such a user can read sq.mrv1 at all.
    const Result probe = Cli("info " + P("sq.mrv1"), true);
    if (probe.code == 120) GTEST_SKIP() << "cannot switch to an unprivileged user";
    ASSERT_EQ(probe.code, 0) << probe.out;

    const std::string run = "run " + P("sq.mrv1") + " ";
    for (const char* name : {"closed/new.mrv1", "locked.mrv1"}) {
        // The huge count makes a refusal that comes only after stepping show up as a hang, not as
        // a pass.
        const Result r = Cli(run + P(name) + " --steps 2000000000", true);
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_EQ(r.out, "morvane1-cli: " + P(name) + ": File access denied\n");
    }
    // The refused file keeps its old text, so it was not truncated.
    EXPECT_EQ(ReadFile(P("locked.mrv1")), "old");
    // The closed folder still lists open.mrv1 first, and new.mrv1 was not created.
    EXPECT_EQ(fs::directory_iterator(P("closed"))->path().filename(), "open.mrv1");

    // An existing writable file is overwritten in place even though its folder refuses new files.
    const Result r = Cli(run + P("closed/open.mrv1") + " --steps 3", true);
    EXPECT_EQ(r.code, 0) << r.out;
    SimState ref = EasySquareState(0.01L);
    for (int k = 0; k < 3; ++k) ReferenceTimeStep(ref, StepSwitches{});
    EXPECT_EQ(Cli("info " + P("closed/open.mrv1")).out, InfoText(ref));
}
