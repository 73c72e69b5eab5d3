// The history commands of the command-line tool: recording a run, listing,
// extracting and exporting snapshots, and the messages for bad input.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "cli_process.h"
#include "core/time_step.h"
#include "history/history_file.h"
#include "persist/persist_test_util.h"
#include "persist/state_file.h"
#include "support/record_of.h"
#include "support/sample_states.h"

namespace {

using clitest::Cli;
using Result = clitest::CliResult;

// The easy square, moving.
SimState Start() {
    // Taon 1 keeps the square's position and gets an x velocity of 0.5, so snapshots taken at
    // different steps differ.
    SimState s = EasySquareState(0.001L);
    SetTaon(s, 1, 0.212L, 0.212L, -0.212L, 0.5L, 0, 0);
    return s;
}


// Fixture with its own temporary folder; Write stores a state through RecordOf and WriteStateFile.
class HistoryCliTest : public ::testing::Test {
protected:
    ptest::TempDir dir;
    // Joins a name onto the temporary folder and returns the path as a string.
    std::string P(const std::string& name) const { return dir / name; }
    void Write(const std::string& name, const SimState& s) const { WriteStateFile(P(name), RecordOf(s)); }
};

// With 11 steps and --every 4, the history holds the start (step 0), steps 4 and 8, and the last
// step, 11, although 11 is not a multiple of 4.
TEST_F(HistoryCliTest, RunRecordsTheStartEveryKthAndTheLastStepExactly) {
    const SimState start = LatticeState(0.002L);
    Write("in.mrv1", start);
    const Result r = Cli("run " + P("in.mrv1") + " " + P("out.mrv1") +
                         " --steps 11 --rovozivu --blockade --threads 2 --history " + P("h.mrvh") + " --every 4");
    ASSERT_EQ(r.code, 0) << r.out;

    const Result list = Cli("history list " + P("h.mrvh"));
    ASSERT_EQ(list.code, 0) << list.out;
    std::istringstream lines(list.out);
    std::string line;
    std::vector<long long> steps;
    while (std::getline(lines, line)) {
        long long step;
        char when[64], rest[64];
        // Each listed line is the step, one token for the time taken and the rest as switches
        // text. Only --rovozivu and --blockade appear in it; --threads is not recorded.
        ASSERT_EQ(std::sscanf(line.c_str(), "%lld %63s %63[^\n]", &step, when, rest), 3) << line;
        EXPECT_STREQ(rest, "Rovozivu blockade");
        steps.push_back(step);
    }
    EXPECT_EQ(steps, (std::vector<long long>{0, 4, 8, 11}));

    const nlohmann::json json = nlohmann::json::parse(Cli("history list --json " + P("h.mrvh")).out);
    ASSERT_EQ(json.size(), 4u);
    EXPECT_EQ(json[3]["step"], 11);
    EXPECT_EQ(json[3]["switches"], "Rovozivu blockade");
    // Only the length of the time text, 24 characters, is fixed here, not its content.
    EXPECT_EQ(json[3]["taken_at"].get<std::string>().size(), 24u);

    // Each extracted snapshot is the literal step's result at its step; the
    // last one is the run's output byte for byte.
    StepSwitches sw;
    sw.Rovozivu = sw.Blockade = true;
    SimState ref = start;
    // Step 0 compares against the unchanged start, and every later step first advances the
    // reference once.
    for (int step = 0; step <= 11; ++step) {
        if (step > 0) ReferenceTimeStep(ref, sw);
        if (step % 4 != 0 && step != 11) continue;
        const std::string out = P("s" + std::to_string(step) + ".mrv1");
        ASSERT_EQ(Cli("history extract " + P("h.mrvh") + " --step " + std::to_string(step) + " " + out).code, 0);
        // The whole record is compared byte for byte with the reference state's record at that
        // step.
        EXPECT_TRUE(ptest::ReadBytes(out) == std::string(reinterpret_cast<const char*>(RecordOf(ref).bytes.data()),
                                                         kTaonRecordSize))
            << "step " << step;
    }
    // The last snapshot and the run's output file are the same bytes.
    EXPECT_EQ(ptest::ReadBytes(P("s11.mrv1")), ptest::ReadBytes(P("out.mrv1")));
}

TEST_F(HistoryCliTest, AFaultStillRecordsTheLastCompletedStep) {
    // Taon 19 runs into taon 20, held by the blockade, in step 3.
    const SimState s = CollidingPairState();
    Write("in.mrv1", s);
    const Result r = Cli("run " + P("in.mrv1") + " " + P("out.mrv1") +
                         " --steps 10 --blockade --pe-out --pes1-out --pes2-out --history " + P("h.mrvh") +
                         " --every 5");
    // The fault still exits 3 when a history is recorded.
    EXPECT_EQ(r.code, 3) << r.out;
    HistoryFile h(P("h.mrvh"), HistoryFile::Mode::Read);
    // Step 0 is the start and step 2 is the last completed step before the fault in step 3; step 5
    // is never reached.
    EXPECT_EQ(h.Steps(), (std::vector<std::int64_t>{0, 2}));
    // No --rovozivu was given, so the recorded switches begin with "Zazidovovi", followed by the
    // flags in the order shown.
    EXPECT_EQ(h.Read(2).info.switches, "Zazidovovi blockade pe-out pes1-out pes2-out");
    // The snapshot stored at the fault is the same bytes as the output file.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.Read(2).record.bytes.data()), kTaonRecordSize),
              ptest::ReadBytes(P("out.mrv1")));
}

// Ctrl+C during a recorded run: the history ends with the last completed
// step, the same bytes as the output file.
TEST_F(HistoryCliTest, AnInterruptStillRecordsTheLastCompletedStep) {
    Write("in.mrv1", Start());
    bool sent = false;
    // The binary is started directly and Finish waits up to 20 seconds, calling the lambda with
    // the child's pid and the time elapsed.
    const clitest::Outcome o = clitest::Finish(
        clitest::Start(std::string(MORVANE1_CLI) + " run " + P("in.mrv1") + " " + P("out.mrv1") +
                       " --steps 2000000000 --history " + P("h.mrvh") + " --every 1000"),
        std::chrono::seconds(20), [&](pid_t pid, std::chrono::microseconds t) {
            // SIGINT is sent once after 300 ms; if kill fails, sent stays false and the next call
            // tries again.
            if (!sent && t > std::chrono::milliseconds(300)) sent = kill(pid, SIGINT) == 0;
        });
    ASSERT_FALSE(o.hung) << o.out;
    // The interrupt exits with 130, the shell code for a process ended by SIGINT (128 + 2).
    EXPECT_EQ(o.code, 130) << o.out;
    long long last = -1;
    // The last "interrupted after step" text holds the final completed step. Parsing it must read
    // exactly one number.
    ASSERT_EQ(std::sscanf(o.out.substr(o.out.rfind("interrupted after step")).c_str(),
                          "interrupted after step %lld", &last),
              1)
        << o.out;
    HistoryFile h(P("h.mrvh"), HistoryFile::Mode::Read);
    const std::vector<std::int64_t> steps = h.Steps();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), last);
    // Every snapshot but the last falls on a multiple of 1000 from step 0; the last one is the
    // interrupted step, which need not be a multiple.
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) EXPECT_EQ(steps[i], static_cast<std::int64_t>(i) * 1000);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.Read(last).record.bytes.data()), kTaonRecordSize),
              ptest::ReadBytes(P("out.mrv1")));
}

// Every exported value reads back with strtold to the snapshot's exact
// value, odd ones included; --from, --to and --slots choose the rows.
TEST_F(HistoryCliTest, ExportGivesBackTheExactValues) {
    SimState odd = LatticeState();
    odd.PosX[1] = ptest::X87(0x0000, 0x0000000000000001ull);   // smallest denormal
    odd.PosY[1] = -ptest::X87(0x0000, 0x00000000ffffffffull);  // a negative denormal
    // A negative zero equals zero under ==, so only the byte comparison below can tell whether its
    // sign was kept.
    odd.PosZ[1] = -0.0L;
    odd.VelX[1] = ptest::X87(0x7ffe, 0xffffffffffffffffull);   // largest finite
    odd.VelY[1] = -std::numeric_limits<Ext80>::infinity();
    odd.VelZ[1] = std::numeric_limits<Ext80>::quiet_NaN();
    odd.PosX[2] = 0.1L;
    odd.PosY[2] = 1.0L / 3;
    // Slot 5 is absent at step 3 only, so the export must give it no row there.
    odd.Present[5] = 0;
    {
        // The history is written directly, and the block closes it before the tool reads it.
        HistoryFile h(P("h.mrvh"), HistoryFile::Mode::Record);
        h.Append(0, RecordOf(LatticeState()), "Zazidovovi");
        h.Append(3, RecordOf(odd), "Zazidovovi");
        h.Append(9, RecordOf(LatticeState(0.1L)), "Zazidovovi");
    }
    struct Case {
        std::string args;
        std::vector<long long> steps;
        std::vector<int> slots;
    };
    std::vector<int> all, someOf;
    for (int k = 1; k <= 60; ++k) all.push_back(k);
    // Each case gives the extra arguments, the steps expected and the slots expected. Rows come
    // out step by step with slots in rising order, so "41-43,1" yields 1, 41, 42, 43.
    const std::vector<Case> cases = {
        {"", {0, 3, 9}, all},
        {"--from 3 --to 3 --slots 1-6,60", {3}, {1, 2, 3, 4, 6, 60}},  // slot 5 is absent at step 3
        {"--from 1 --slots 2", {3, 9}, {2}},
        {"--to 8 --slots 41-43,1", {0, 3}, {1, 41, 42, 43}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = Cli("history export " + P("h.mrvh") + " " + P("o.csv") + " " + c.args);
        ASSERT_EQ(r.code, 0) << r.out;
        std::ifstream in(P("o.csv"));
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, "step,slot,x,y,z,ux,uy,uz");
        HistoryFile h(P("h.mrvh"), HistoryFile::Mode::Read);
        std::vector<std::pair<long long, int>> rows;
        while (std::getline(in, line)) {
            std::vector<std::string> cells;
            std::stringstream ls(line);
            for (std::string cell; std::getline(ls, cell, ',');) cells.push_back(cell);
            ASSERT_EQ(cells.size(), 8u) << line;
            const long long step = std::stoll(cells[0]);
            const int slot = std::stoi(cells[1]);
            rows.emplace_back(step, slot);
            SimState s;
            // The slot count is set before unpacking the record read from the history at this
            // row's step.
            s.TaonCount = 60;
            UnpackTaonRecord(s, h.Read(step).record);
            const Ext80 want[6] = {s.PosX[slot], s.PosY[slot], s.PosZ[slot], s.VelX[slot], s.VelY[slot], s.VelZ[slot]};
            for (int i = 0; i < 6; ++i) {
                const std::string& text = cells[2 + i];
                // NaN cannot match itself by value, so it is checked as the text "nan" and its
                // bytes are not compared.
                if (std::isnan(want[i])) {
                    EXPECT_EQ(text, "nan");
                    continue;
                }
                if (std::isfinite(want[i])) {
                    EXPECT_EQ(text.find('e') - (text[0] == '-' ? 1 : 0), 22u) << text;  // 21 digits and the point
                }
                char* end = nullptr;
                const Ext80 back = std::strtold(text.c_str(), &end);
                EXPECT_EQ(*end, '\0') << text;
                // Comparing the 10 bytes of the extended value catches differences that == misses,
                // such as the sign of zero.
                EXPECT_EQ(std::memcmp(&back, &want[i], 10), 0) << text << " at step " << step << " slot " << slot;
            }
        }
        std::vector<std::pair<long long, int>> expected;
        for (long long step : c.steps)
            for (int k : c.slots)
                if (step != 3 || k != 5) expected.emplace_back(step, k);
        EXPECT_EQ(rows, expected);
    }

    // On a terminal the export draws its progress; into a pipe it says nothing.
    const clitest::Outcome tty = clitest::Finish(
        clitest::Start(std::string(MORVANE1_CLI) + " history export " + P("h.mrvh") + " " + P("t.csv"), false, true));
    EXPECT_EQ(tty.code, 0) << tty.out;
    // The progress counts the three snapshots done out of three and shows a rate.
    EXPECT_NE(tty.out.find("] 3/3  "), std::string::npos) << tty.out;
    EXPECT_NE(tty.out.find(" snapshots/s"), std::string::npos) << tty.out;
    // The same export through Cli prints nothing at all.
    EXPECT_EQ(Cli("history export " + P("h.mrvh") + " " + P("t.csv")).out, "");
}

TEST_F(HistoryCliTest, BadInputGetsAMessageAndAnExitCode) {
    Write("sq.mrv1", EasySquareState());
    Write("other.mrv1", EasySquareState());  // a state file named as a history
    // A real two-step run gives a valid history for the extract and export cases to use.
    ASSERT_EQ(Cli("run " + P("sq.mrv1") + " " + P("o.mrv1") + " --steps 2 --history " + P("h.mrvh")).code, 0);
    const std::string extract = "history extract " + P("h.mrvh") + " ";
    const std::string exportTo = "history export " + P("h.mrvh") + " " + P("o.csv") + " ";
    // Step options accept the full 64-bit signed range, unlike run's --steps, which stops at
    // 2147483647.
    const std::string stepRange = ": expected a whole number from 0 to 9223372036854775807";
    struct Case {
        std::string args;
        int code;
        std::string says;
    };
    // Code 1 marks trouble with a file or its content, code 2 an argument error. "--steps 100:" is
    // an open range past the history's last step, so it fails as "no snapshot" with code 1.
    const Case cases[] = {
        {"history extract " + P("h.mrvh") + " --step 7 " + P("x.mrv1"), 1,
         P("h.mrvh") + ": no snapshot at step 7"},
        {"history list " + P("sq.mrv1"), 1, P("sq.mrv1") + ": not a Morvane1 history file"},
        {"history list " + P("none.mrvh"), 1, P("none.mrvh") + ": File not found"},
        {"history export " + P("h.mrvh") + " " + P("o.csv") + " --slots 0", 2, "--slots"},
        {"history export " + P("h.mrvh") + " " + P("o.csv") + " --slots 3-1", 2, "--slots"},
        {"history export " + P("h.mrvh") + " " + P("o.csv") + " --from 5 --to 4", 2, "--from is after --to"},
        {"history export " + P("h.mrvh") + " " + P("nofolder/o.csv"), 1, "Path not found"},
        {"run " + P("sq.mrv1") + " " + P("o.mrv1") + " --steps 2 --history " + P("other.mrv1"), 1,
         P("other.mrv1") + ": not a Morvane1 history file"},
        {"run " + P("sq.mrv1") + " " + P("o.mrv1") + " --steps 2 --every 2", 2, "--every"},
        {"run " + P("sq.mrv1") + " " + P("o.mrv1") + " --steps 2 --history " + P("h.mrvh") + " --every 0", 2,
         "--every"},
        {"history", 2, ""},
        // Steps go through the one whole-number reader of every option.
        {extract + "--step '' " + P("x.mrv1"), 2, "morvane1-cli: --step" + stepRange},
        {extract + "--step 0x5 " + P("x.mrv1"), 2, "morvane1-cli: --step" + stepRange},
        {extract + "--step -1 " + P("x.mrv1"), 2, "morvane1-cli: --step" + stepRange},
        {extract + "--step ' 2' " + P("x.mrv1"), 2, "morvane1-cli: --step" + stepRange},
        {extract + "--step 9223372036854775808 " + P("x.mrv1"), 2,
         "morvane1-cli: --step: at most 9223372036854775807"},
        {exportTo + "--from 0x1", 2, "morvane1-cli: --from" + stepRange},
        {exportTo + "--to ''", 2, "morvane1-cli: --to" + stepRange},
        {exportTo + "--to 99999999999999999999", 2, "morvane1-cli: --to: at most 9223372036854775807"},
        {"run " + P("sq.mrv1") + " " + P("o.mrv1") + " --steps 2 --history ''", 2,
         "morvane1-cli: --history: no file named"},
        {exportTo + "--steps 5:3", 2, "morvane1-cli: --steps: the first step is after the last"},
        {exportTo + "--steps 5", 2, "morvane1-cli: --steps: expected a step range A:B"},
        {exportTo + "--steps :", 2, "morvane1-cli: --steps: expected a step range A:B"},
        {exportTo + "--steps -1:3", 2, "morvane1-cli: --steps: expected a step range A:B"},
        {exportTo + "--steps 1:2 --from 1", 2, "excludes"},
        {exportTo + "--every 0", 2, "morvane1-cli: --every"},
        {exportTo + "--format html --label big", 2, "--label"},
        {exportTo + "--format html --steps 100:", 1, P("h.mrvh") + ": no snapshot in the chosen steps"},
    };
    for (const Case& c : cases) {
        const Result r = Cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
    // No failing extract or export left an output file.
    EXPECT_FALSE(std::filesystem::exists(P("x.mrv1")));
    EXPECT_FALSE(std::filesystem::exists(P("o.csv")));
    // Naming a state file as --history leaves that file's bytes unchanged.
    EXPECT_EQ(ptest::ReadBytes(P("other.mrv1")), ptest::ReadBytes(P("sq.mrv1")));  // the wrong history is left alone
    for (const char* cmd : {"history --help", "history list --help", "history extract --help", "history export --help"})
        EXPECT_EQ(Cli(cmd).code, 0) << cmd;
}

// --steps and --every choose the snapshots of every format; html writes one
// page holding the chosen steps (its player is tested in a browser, from
// tests/python/test_web_page.py).
TEST_F(HistoryCliTest, ExportTakesAStepRangeAndEveryKth) {
    Write("sq.mrv1", Start());
    // The run is given no --every; the exports below pick steps 1, 3, 5 and 2, 5 out of its
    // history.
    ASSERT_EQ(Cli("run " + P("sq.mrv1") + " " + P("o.mrv1") + " --steps 6 --history " + P("h.mrvh")).code, 0);
    // The range 1:5 taken every second step gives 1, 3 and 5: the count starts at the first step
    // of the range.
    const Result csv = Cli("history export " + P("h.mrvh") + " " + P("o.csv") + " --steps 1:5 --every 2 --slots 1");
    ASSERT_EQ(csv.code, 0) << csv.out;
    std::string rows;
    std::ifstream in(P("o.csv"));
    // Only the step and slot cells of each line are kept, header included.
    for (std::string line; std::getline(in, line);) rows += line.substr(0, line.find(',', line.find(',') + 1)) + ";";
    EXPECT_EQ(rows, "step,slot;1,1;3,1;5,1;");
    // From step 2 onward, every third step gives steps 2 and 5 in the page's data.
    const Result html = Cli("history export " + P("h.mrvh") + " " + P("o.html") + " --format html --steps 2: --every 3");
    ASSERT_EQ(html.code, 0) << html.out;
    const std::string page = ptest::ReadBytes(P("o.html"));
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(page.find("\"steps\":[2,5]"), std::string::npos);
    // The page title is the history file's name.
    EXPECT_NE(page.find("<h1 id=\"title\">h.mrvh</h1>"), std::string::npos);
}

// Switches text that is not one of the written forms (control bytes,
// bytes that are not UTF-8, another order) is never printed raw: the listing,
// text or JSON, refuses the history with a message that shows the text
// escaped, and prints nothing else.
TEST_F(HistoryCliTest, ListRefusesSwitchesThatAreNotWritten) {
    struct Case {
        std::string switches;
        std::string shown;  // as the message shows it
    };
    const Case cases[] = {
        {"Zazidovovi\n\x1b[31mred", R"("Zazidovovi\n\x1b[31mred")"},
        {"Rovozivu \xff\xfe", R"("Rovozivu \xff\xfe")"},
        {"Zazidovovi blockade cool", R"("Zazidovovi blockade cool")"},
        {"Zazidovovi\tcool", R"("Zazidovovi\tcool")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Each case starts without the file the previous case wrote.
        std::filesystem::remove(P("h.mrvh"));
        {
            HistoryFile h(P("h.mrvh"), HistoryFile::Mode::Record);
            // Step 0 has valid switches, so the refusal is for snapshot 4 alone, and the message
            // names it.
            h.Append(0, RecordOf(Start()), "Zazidovovi");
            h.Append(4, RecordOf(Start()), c.switches);
        }
        // The text and JSON listings refuse with the same single line and print no rows.
        for (const char* json : {"", "--json "}) {
            const Result r = Cli(std::string("history list ") + json + P("h.mrvh"));
            EXPECT_EQ(r.code, 1) << json << r.out;
            EXPECT_EQ(r.out, "morvane1-cli: " + P("h.mrvh") + ": snapshot 4: The switches " + c.shown +
                                 " are not one of the written forms\n")
                << json;
        }
    }
}

}  // namespace
