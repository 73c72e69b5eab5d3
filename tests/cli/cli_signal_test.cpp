// Interrupting a run with real signals sent to the tool's process: the state
// after the reported step is written whole (bit for bit the literal step's
// result), the exit code tells which signal came, no temporary file is left
// and the output file is the old one, the new whole one, or absent.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <iostream>

#include "cli_folder.h"
#include "cli_process.h"
#include "core/time_step.h"
#include "history/history_file.h"
#include "persist/state_file.h"
#include "support/sample_states.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string Bytes(const SimState& s) {
    TaonFileRecord r;
    PackTaonRecord(s, r);
    return std::string(r.bytes.begin(), r.bytes.end());
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The literal step's results after 0, 1, 2, ... steps, computed on demand.
class Reference {
public:
    explicit Reference(SimState start) : state_(start), bytes_{Bytes(start)} {}
    const std::string& After(long long k) {
        while (static_cast<long long>(bytes_.size()) <= k) {
            ReferenceTimeStep(state_, StepSwitches{});
            bytes_.push_back(Bytes(state_));
        }
        return bytes_[static_cast<std::size_t>(k)];
    }

private:
    SimState state_;
    std::vector<std::string> bytes_;
};

// The step count of "interrupted after step K" as the last line, or -1.
long long InterruptedAfter(const std::string& out) {
    static const std::regex line("(^|\n)interrupted after step ([0-9]+)\n$");
    std::smatch m;
    return std::regex_search(out, m, line) ? std::stoll(m[2]) : -1;
}

class CliSignalTest : public CliFolderTest {
protected:
    CliSignalTest() : CliFolderTest("morvane1-sig-") {}
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
        return names;
    }
    // A tool writes its output into an unnamed file of the folder until it
    // renames it into place: among its open files it is "<folder>/#<inode>
    // (deleted)".
    bool WritesUnnamedFile(pid_t pid) const {
        std::error_code ec;
        const std::string prefix = (fs::path(dir) / "#").string();
        for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
            std::error_code linkError;
            const std::string target = fs::read_symlink(e.path(), linkError).string();
            if (!linkError && target.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }
    clitest::Child StartRun(const std::string& extra = "") const {
        return clitest::Start(std::string(MORVANE1_CLI) + " run " + P("in.mrv1") + " " + P("out.mrv1") +
                              " --steps 2000000000" + extra);
    }
};

}  // namespace

// Ctrl+C or SIGTERM in the middle of a long run of 60 taons.
TEST_F(CliSignalTest, InterruptWritesTheLastCompletedStep) {
    const SimState start = LatticeState(0.0001L);
    Write("in.mrv1", start);
    Reference ref(start);
    for (const auto& [sig, code] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        SCOPED_TRACE(sig == SIGINT ? "SIGINT" : "SIGTERM");
        fs::remove(P("out.mrv1"));
        bool sent = false;
        const clitest::Outcome o = clitest::Finish(StartRun(), 20s, [&](pid_t pid, std::chrono::microseconds t) {
            if (!sent && t > 300ms) sent = kill(pid, sig) == 0;
        });
        ASSERT_FALSE(o.hung) << o.out;
        EXPECT_EQ(o.code, code) << o.out;
        const long long k = InterruptedAfter(o.out);
        ASSERT_GE(k, 0) << o.out;  // 0 only on a machine too busy to start stepping in 0.3 s
        EXPECT_TRUE(ReadFile(P("out.mrv1")) == ref.After(k)) << "not the literal state after step " << k;
        EXPECT_EQ(Entries(), (std::set<std::string>{"in.mrv1", "out.mrv1"}));
    }
}

// A storm of signals after the first one: the run stops after the step under
// way and the write is not cut short. (Signals that arrive together may be
// taken in either order, so the exit code is that of SIGINT or SIGTERM.)
TEST_F(CliSignalTest, LaterSignalsDoNotCutTheWriteShort) {
    const SimState start = LatticeState(0.0001L);
    Write("in.mrv1", start);
    Reference ref(start);
    for (int round = 0; round < 3; ++round) {
        fs::remove(P("out.mrv1"));
        bool first = false;
        const clitest::Outcome o = clitest::Finish(StartRun(), 20s, [&](pid_t pid, std::chrono::microseconds t) {
            if (t < 150ms) return;
            if (!first) {
                first = kill(pid, SIGINT) == 0;
                return;
            }
            for (int i = 0; i < 50; ++i) kill(pid, i % 2 ? SIGTERM : SIGINT);
        });
        ASSERT_FALSE(o.hung) << o.out;
        EXPECT_TRUE(o.code == 130 || o.code == 143) << o.code << " " << o.out;
        const long long k = InterruptedAfter(o.out);
        ASSERT_GE(k, 0) << o.out;
        EXPECT_TRUE(ReadFile(P("out.mrv1")) == ref.After(k)) << "not the literal state after step " << k;
        EXPECT_EQ(Entries(), (std::set<std::string>{"in.mrv1", "out.mrv1"}));
    }
}

// Signals at random moments, from the start of the process to the end of the
// write: never a temporary file left; the output is the old file (when the
// signal came before the tool could catch it) or the whole new state after
// the reported step.
TEST_F(CliSignalTest, SignalsAtRandomMomentsLeaveNoLitter) {
    const SimState start = EasySquareState(0.001L);
    Write("in.mrv1", start);
    const std::string oldBytes = Bytes(EasySquareState(0.5L));
    Reference ref(start);
    std::mt19937 rng(12345);
    int caught = 0;
    // Rounds go on until enough signals reached a running tool: on a busy
    // machine more of them come before the tool has started.
    int round = 0;
    for (; caught < 25 && round < 250; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            std::ofstream old(P("out.mrv1"), std::ios::binary);
            old << oldBytes;
        }
        const int sig = round % 2 ? SIGTERM : SIGINT;
        const auto when = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(rng));
        // Few steps, so that some signals come during or after the write.
        const std::string steps = round % 3 == 0 ? " --steps 2000" : " --steps 2000000000";
        bool sent = false;
        const clitest::Outcome o = clitest::Finish(
            clitest::Start(std::string(MORVANE1_CLI) + " run " + P("in.mrv1") + " " + P("out.mrv1") + steps), 20s,
            [&](pid_t pid, std::chrono::microseconds t) {
                if (!sent && t >= when) sent = kill(pid, sig) == 0;
            });
        ASSERT_FALSE(o.hung) << o.out;
        EXPECT_EQ(Entries(), (std::set<std::string>{"in.mrv1", "out.mrv1"}));
        const std::string now = ReadFile(P("out.mrv1"));
        if (o.signal != 0) {
            EXPECT_EQ(o.signal, sig);
            EXPECT_TRUE(now == oldBytes) << "output changed by a process killed before it caught signals";
        } else if (o.code == 0) {
            EXPECT_TRUE(now == ref.After(2000)) << o.out;  // the signal came after the process ended
        } else {
            ++caught;
            EXPECT_EQ(o.code, 128 + sig) << o.out;
            const long long k = InterruptedAfter(o.out);
            ASSERT_GE(k, 0) << o.out;
            EXPECT_TRUE(now == ref.After(k)) << "not the literal state after step " << k;
        }
    }
    EXPECT_GE(caught, 25) << "only " << caught << " of " << round << " signals reached a running tool";
}

// A signal that comes while the tool is still being loaded (sent from the
// constructor of a preloaded library, before the program's own code runs)
// is caught as any other: a run writes the state it started from and says
// "interrupted after step 0", the other commands say "interrupted"; the
// exit code is 143 either way.
TEST_F(CliSignalTest, ASignalWhileTheToolLoadsIsCaught) {
    const SimState start = EasySquareState(0.001L);
    Write("in.mrv1", start);
    const std::string tool = std::string("env LD_PRELOAD=") + RAISE_SIGTERM_LIBRARY + " " + MORVANE1_CLI;
    const clitest::Outcome run = clitest::Finish(
        clitest::Start(tool + " run " + P("in.mrv1") + " " + P("out.mrv1") + " --steps 1000"), 20s);
    EXPECT_EQ(run.signal, 0) << "ended by the signal's default action";
    EXPECT_EQ(run.code, 143) << run.out;
    EXPECT_EQ(InterruptedAfter(run.out), 0) << run.out;
    EXPECT_TRUE(ReadFile(P("out.mrv1")) == Bytes(start));
    for (const std::string& args : {"info " + P("in.mrv1"), "square " + P("sq.mrv1")}) {
        SCOPED_TRACE(args);
        const clitest::Outcome o = clitest::Finish(clitest::Start(tool + " " + args), 20s);
        EXPECT_EQ(o.signal, 0) << "ended by the signal's default action";
        EXPECT_EQ(o.code, 143) << o.out;
        EXPECT_EQ(o.out, "morvane1-cli: interrupted\n");
    }
    EXPECT_EQ(Entries(), (std::set<std::string>{"in.mrv1", "out.mrv1"}));
}

// The output's room is taken before the first step by a file without a
// name: a run killed with SIGKILL while it steps leaves no hidden file
// beside its output (only a kill during the final write could).
TEST_F(CliSignalTest, AKilledRunLeavesNoReservedFileBehind) {
    Write("in.mrv1", LatticeState(0.0001L));
    bool killed = false;
    const clitest::Outcome o = clitest::Finish(
        clitest::Start(std::string(MORVANE1_CLI) + " run " + P("in.mrv1") + " " + P("out.mrv1") +
                       " --steps 2000000000 --history " + P("h.mrvh")),
        20s, [&](pid_t pid, std::chrono::microseconds t) {
            // The history is opened after the output's room is taken.
            if (!killed && t > 200ms && fs::exists(P("h.mrvh"))) killed = kill(pid, SIGKILL) == 0;
        });
    ASSERT_TRUE(killed) << o.out;
    EXPECT_EQ(o.signal, SIGKILL);
    std::set<std::string> names = Entries();
    for (const char* companion : {"h.mrvh-wal", "h.mrvh-shm"}) names.erase(companion);
    EXPECT_EQ(names, (std::set<std::string>{"in.mrv1", "h.mrvh"}));
}

// On a terminal the progress line shows the time still to go.
TEST_F(CliSignalTest, ProgressOnATerminalShowsTheEta) {
    Write("in.mrv1", EasySquareState(0.001L));
    const clitest::Outcome o = clitest::Finish(
        clitest::Start(std::string(MORVANE1_CLI) + " run " + P("in.mrv1") + " " + P("out.mrv1") + " --steps 20000",
                       false, true),
        20s);
    ASSERT_FALSE(o.hung) << o.out;
    EXPECT_EQ(o.code, 0) << o.out;
    EXPECT_TRUE(std::regex_search(o.out, std::regex("20000/20000 +[0-9.]+ steps/s +ETA 0:00"))) << o.out;
}

namespace {

// A history of 60-taon snapshots at steps 0 .. count-1.
void MakeHistory(const std::string& path, int count) {
    TaonFileRecord r;
    PackTaonRecord(LatticeState(), r);
    HistoryFile h(path, HistoryFile::Mode::Record);
    for (int step = 0; step < count; ++step) h.Append(step, r, "Zazidovovi");
}

// Starts the tool with its stdout on a pipe that nobody reads (so a long
// listing blocks in write) and its stderr on another; sends sig after
// `after`, and collects stderr and the exit status within the deadline.
clitest::Outcome RunWithBlockedStdout(const std::string& args, int sig, std::chrono::milliseconds after,
                                      std::chrono::milliseconds deadline) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
        const std::string line = "exec " + std::string(MORVANE1_CLI) + " " + args;
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    std::this_thread::sleep_for(after);
    kill(pid, sig);
    clitest::Outcome o = clitest::Finish(clitest::Child{pid, err[0]}, deadline);
    close(out[0]);
    return o;
}

// The folder's names but the companions SQLite keeps beside a history that
// was open when its reader was stopped (the next reader folds them back in).
std::set<std::string> WithoutCompanions(std::set<std::string> names) {
    names.erase("h.mrvh-wal");
    names.erase("h.mrvh-shm");
    return names;
}

}  // namespace

// A listing whose reader has stopped reading, and an export of a few
// thousand snapshots: a signal ends them at once with 130 / 143 and the
// message; the old CSV stays and no temporary file is left.
TEST_F(CliSignalTest, OtherCommandsStopAtOnce) {
    MakeHistory(P("h.mrvh"), 3000);
    for (const auto& [sig, code] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        SCOPED_TRACE(sig == SIGINT ? "SIGINT" : "SIGTERM");
        for (const char* list : {"history list ", "history list --json "}) {
            const clitest::Outcome o = RunWithBlockedStdout(list + P("h.mrvh"), sig, 300ms, 10s);
            EXPECT_FALSE(o.hung) << list << "went on after the signal";
            EXPECT_EQ(o.code, code) << list << o.out;
            EXPECT_EQ(o.out, "morvane1-cli: interrupted\n") << list;
        }

        // The signal comes once the export has begun its output.
        {
            std::ofstream(P("o.csv"), std::ios::binary) << "old,csv\n";
        }
        bool sent = false;
        const clitest::Outcome o = clitest::Finish(
            clitest::Start(std::string(MORVANE1_CLI) + " history export " + P("h.mrvh") + " " + P("o.csv")), 20s,
            [&](pid_t pid, std::chrono::microseconds) {
                if (sent) return;
                bool begun = fs::file_size(P("o.csv")) != 8 || WritesUnnamedFile(pid);
                for (const std::string& name : Entries()) begun = begun || name.rfind(".o.csv.", 0) == 0;
                if (begun) sent = kill(pid, sig) == 0;
            });
        ASSERT_TRUE(sent) << o.out;
        ASSERT_FALSE(o.hung) << o.out;
        EXPECT_EQ(o.code, code) << o.out;
        EXPECT_EQ(o.out, "morvane1-cli: interrupted\n");
        EXPECT_TRUE(ReadFile(P("o.csv")) == "old,csv\n") << "the old CSV is gone";
        EXPECT_EQ(WithoutCompanions(Entries()), (std::set<std::string>{"h.mrvh", "o.csv"}));
    }
}

// Signals at random moments of extracts and exports: never a temporary file
// left; the output is the old file or the whole new one; the exit code is 0,
// or 130 / 143 with the message, or the signal itself when it came before the
// tool could catch it.
TEST_F(CliSignalTest, SignalsAtRandomMomentsOfOtherCommandsLeaveNoLitter) {
    MakeHistory(P("h.mrvh"), 40);
    const std::string oldBytes = "old output\n";
    std::mt19937 rng(54321);
    std::string fresh[2];  // the whole new outputs, made without signals
    const std::string commands[2] = {"history extract " + P("h.mrvh") + " --step 7 " + P("o.out"),
                                     "history export " + P("h.mrvh") + " " + P("o.out")};
    for (int k = 0; k < 2; ++k) {
        fs::remove(P("o.out"));
        ASSERT_EQ(clitest::Finish(clitest::Start(std::string(MORVANE1_CLI) + " " + commands[k])).code, 0);
        fresh[k] = ReadFile(P("o.out"));
    }
    int stopped = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            std::ofstream(P("o.out"), std::ios::binary) << oldBytes;
        }
        const int k = round % 2;
        const int sig = round % 4 < 2 ? SIGINT : SIGTERM;
        const auto when = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(rng));
        bool sent = false;
        const clitest::Outcome o = clitest::Finish(
            clitest::Start(std::string(MORVANE1_CLI) + " " + commands[k]), 20s,
            [&](pid_t pid, std::chrono::microseconds t) {
                if (!sent && t >= when) sent = kill(pid, sig) == 0;
            });
        ASSERT_FALSE(o.hung) << o.out;
        EXPECT_EQ(WithoutCompanions(Entries()), (std::set<std::string>{"h.mrvh", "o.out"}));
        const std::string now = ReadFile(P("o.out"));
        EXPECT_TRUE(now == oldBytes || now == fresh[k]) << "a cut output";
        if (o.signal != 0) {
            EXPECT_EQ(o.signal, sig);
            EXPECT_TRUE(now == oldBytes);
        } else if (o.code != 0) {
            ++stopped;
            EXPECT_EQ(o.code, 128 + sig) << o.out;
            EXPECT_EQ(o.out, "morvane1-cli: interrupted\n");
        }
    }
    std::cout << stopped << " of 60 rounds stopped by the tool's handler\n";
}

// A signal that comes once the last step is done (here SIGINT as the output
// is put in place) finds the run complete: `run` and `history continue` end
// alike, with status 0, their summary and no "interrupted", and the output
// and the history hold the whole run. A signal before the last step is
// done still stops the run with 130 (InterruptWritesTheLastCompletedStep).
TEST_F(CliSignalTest, ALateSignalFindsTheRunComplete) {
    const SimState start = EasySquareState(0.001L);
    Write("in.mrv1", start);
    Reference ref(start);
    const std::string tool = std::string("env LD_PRELOAD=") + SIGINT_AT_RENAME_LIBRARY +
                             " MORVANE1_SIGINT_AT_RENAME=/late.mrv1 " + MORVANE1_CLI;
    const struct {
        std::string args;
        long long steps, last;  // steps run, the last step
    } commands[] = {
        {"run " + P("in.mrv1") + " " + P("late.mrv1") + " --steps 40 --history " + P("h.mrvh"), 40, 40},
        {"history continue " + P("h.mrvh") + " " + P("late.mrv1") + " --steps 25", 25, 65},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.args);
        const clitest::Outcome o = clitest::Finish(clitest::Start(tool + " " + c.args), 60s);
        ASSERT_FALSE(o.hung) << o.out;
        EXPECT_EQ(o.code, 0) << o.out;
        EXPECT_EQ(InterruptedAfter(o.out), -1) << o.out;
        EXPECT_NE(o.out.find(std::to_string(c.steps) + " steps, "), std::string::npos) << o.out;
        EXPECT_TRUE(ReadFile(P("late.mrv1")) == ref.After(c.last));
        EXPECT_EQ(HistoryFile(P("h.mrvh"), HistoryFile::Mode::Read).Steps().back(), c.last);
    }
    // Without the preload's signal nothing differs but the signal: the
    // preload itself changes no outcome.
    const clitest::Outcome plain = clitest::Finish(
        clitest::Start(std::string(MORVANE1_CLI) + " run " + P("in.mrv1") + " " + P("plain.mrv1") + " --steps 40"), 60s);
    EXPECT_EQ(plain.code, 0) << plain.out;
    EXPECT_TRUE(ReadFile(P("plain.mrv1")) == ref.After(40));
}

// A run killed with SIGKILL at any moment of making its new history leaves
// the maker's temporary file (".mrvh-new-*", with its -journal) at most
// until a history in that folder is next opened, also for reading.
TEST_F(CliSignalTest, AMakerKilledWhileMakingTheHistoryLeavesNothingOnceTheFolderIsOpened) {
    Write("in.mrv1", EasySquareState(0.001L));
    MakeHistory(P("other.mrvh"), 3);
    std::mt19937 random(7);
    int leftovers = 0;
    const int rounds = 24;
    for (int round = 0; round < rounds; ++round) {
        fs::remove(P("h.mrvh"));
        const auto at = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 60000)(random));
        bool killed = false;
        clitest::Finish(clitest::Start(std::string(MORVANE1_CLI) + " run " + P("in.mrv1") + " " + P("out.mrv1") +
                                       " --steps 2000000000 --history " + P("h.mrvh")),
                        20s, [&](pid_t pid, std::chrono::microseconds t) {
                            if (!killed && t >= at) killed = kill(pid, SIGKILL) == 0;
                        });
        bool left = false;
        for (const std::string& name : Entries()) left |= name.rfind(".mrvh-new-", 0) == 0;
        leftovers += left;
        const clitest::Outcome list =
            clitest::Finish(clitest::Start(std::string(MORVANE1_CLI) + " history list " + P("other.mrvh")), 20s);
        EXPECT_EQ(list.code, 0) << list.out;
        for (const std::string& name : Entries()) EXPECT_NE(name.rfind(".mrvh-new-", 0), 0u) << name;
    }
    std::cout << leftovers << " of " << rounds << " kills left a temporary file until the folder was opened\n";
}
