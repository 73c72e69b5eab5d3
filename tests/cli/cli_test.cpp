// The command-line tool as a user runs it: exit codes, exact number texts,
// results equal to the literal step, faults that lose nothing, bad input.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/number_text.h"
#include "core/time_step.h"
#include "persist/state_file.h"
#include "support/sample_states.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int code;
    std::string out;
};

// Runs the tool with stdout captured and stderr folded into it.
Result Cli(const std::string& args) {
    const std::string cmd = std::string(MORVANE1_CLI) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    const int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("morvane1-cli-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string P(const std::string& name) const { return (dir / name).string(); }
    void Write(const std::string& name, const SimState& s) const {
        TaonFileRecord r;
        PackTaonRecord(s, r);
        WriteStateFile(P(name), r);
    }
    fs::path dir;
};

std::string InfoText(const SimState& s) {
    auto t = [](Ext80 v) { return FloatToText(v, '.'); };
    std::string out = "dt " + t(s.dt) + "\n";
    const char* names[] = {"A1", "B1", "A2", "B2", "C2", "D2", "A3", "B3", "C3", "D3"};
    const Ext80 v[] = {s.A1, s.B1, s.A2, s.B2, s.C2, s.D2, s.A3, s.B3, s.C3, s.D3};
    for (int k = 0; k < 10; ++k) out += std::string(names[k]) + " " + t(v[k]) + "\n";
    for (int k = 1; k <= 60; ++k)
        if (s.Present[k])
            out += std::to_string(k) + " " + t(s.PosX[k]) + " " + t(s.PosY[k]) + " " + t(s.PosZ[k]) + " " +
                   t(s.VelX[k]) + " " + t(s.VelY[k]) + " " + t(s.VelZ[k]) + "\n";
    return out;
}

}  // namespace

TEST_F(CliTest, SquareRunInfoMatchTheLiteralStep) {
    ASSERT_EQ(Cli("square " + P("sq.mrv1") + " --dt 0.01").code, 0);
    EXPECT_EQ(fs::file_size(P("sq.mrv1")), kTaonRecordSize);
    const Result info0 = Cli("info " + P("sq.mrv1"));
    EXPECT_EQ(info0.code, 0);
    EXPECT_EQ(info0.out,
              "dt 0.01\nA1 1\nB1 2.718\nA2 1\nB2 0.3\nC2 0.671\nD2 1.2\nA3 1\nB3 0.3\nC3 0.671\nD3 1.2\n"
              "1 0.212 0.212 -0.212 0 0 0\n2 0.212 0.212 0.212 0 0 0\n"
              "3 -0.212 0.212 0.212 0 0 0\n4 -0.212 0.212 -0.212 0 0 0\n");

    for (const char* flags : {"", "--rovozivu --cool --threads 1", "--blockade --threads 2"}) {
        ASSERT_EQ(Cli("run " + P("sq.mrv1") + " " + P("out.mrv1") + " --steps 25 " + flags).code, 0) << flags;
        SimState ref = EasySquareState(0.01L);
        StepSwitches sw;
        sw.Rovozivu = sw.Cool = std::string(flags).find("cool") != std::string::npos;
        sw.Blockade = std::string(flags).find("blockade") != std::string::npos;
        for (int k = 0; k < 25; ++k) ReferenceTimeStep(ref, sw);
        EXPECT_EQ(Cli("info " + P("out.mrv1")).out, InfoText(ref)) << flags;
    }

    const Result json = Cli("info --json " + P("sq.mrv1"));
    EXPECT_EQ(json.code, 0);
    EXPECT_NE(json.out.find("\"B1\": \"2.718\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"z\": \"-0.212\""), std::string::npos) << json.out;
}

TEST_F(CliTest, FaultWritesTheLastCompletedStepAndExits3) {
    // Taon 19 runs into taon 20, held by the blockade, at the end of step 2.
    SimState s = EasySquareState(0.5L);
    for (int k = 1; k <= 4; ++k) s.Present[k] = 0;
    SetTaon(s, 19, 0, 0, 0, 1, 0, 0);
    SetTaon(s, 20, 1, 0, 0);
    Write("in.mrv1", s);
    const Result r = Cli("run " + P("in.mrv1") + " " + P("out.mrv1") +
                         " --steps 10 --blockade --pe-out --pes1-out --pes2-out");
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.out, "step 3: Floating point division by zero\n");
    const Result info = Cli("info " + P("out.mrv1"));
    EXPECT_NE(info.out.find("\n19 1 0 0 1 0 0\n"), std::string::npos) << info.out;
}

TEST_F(CliTest, BadInputGetsAMessageAndAnExitCode) {
    ASSERT_EQ(Cli("square " + P("sq.mrv1")).code, 0);
    {
        std::ofstream(P("short.mrv1"), std::ios::binary) << std::string(3783, '\0');
        std::ofstream(P("empty.mrv1"), std::ios::binary);
    }
    fs::create_directories(P("folder.mrv1"));
    struct Case {
        std::string args;
        int code;
        std::string says;
    };
    const Case cases[] = {
        {"info " + P("missing.mrv1"), 1, "File not found"},
        {"info " + P("short.mrv1"), 1, "Read beyond end of file"},
        {"info " + P("empty.mrv1"), 1, "Read beyond end of file"},
        {"info " + P("folder.mrv1"), 1, "File access denied"},
        {"info " + P("nofolder/x.mrv1"), 1, "Path not found"},
        {"run " + P("sq.mrv1") + " " + P("nofolder/out.mrv1") + " --steps 1", 1, "Path not found"},
        {"run " + P("sq.mrv1") + " " + P("out.mrv1") + " --steps many", 2, "--steps"},
        {"run " + P("sq.mrv1") + " " + P("out.mrv1"), 2, "--steps"},
        {"square " + P("x.mrv1") + " --dt 1,5", 2, "'1,5' is not a valid floating point value"},
        {"frobnicate", 2, ""},
        {"", 2, ""},
    };
    for (const Case& c : cases) {
        const Result r = Cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.args << "\n" << r.out;
    }
    for (const char* cmd : {"--help", "square --help", "run --help", "info --help"}) EXPECT_EQ(Cli(cmd).code, 0) << cmd;
}
