// One history holds one run: one recorder at a time (in this program or
// another), a recording that survives whatever else the program does with
// the files, a run that would mix with another one refused, and continuing
// a run exactly.
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>

#include <chrono>
#include <thread>

#include "core/time_step.h"
#include "history/history_file.h"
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

class HistoryGuardTest : public ::testing::Test {
protected:
    ptest::TempDir dir;
    std::string H(const std::string& name = "run.mrvh") const { return dir / name; }
};

TEST_F(HistoryGuardTest, ASecondRecorderIsRefusedAtOnceAndReadersAreNot) {
    const std::string inUse = H() + ": in use by another program";
    auto first = std::make_unique<HistoryRecorder>(H(), 1);
    first->Start(0, LatticeState(), StepSwitches{}, StartRule::Refuse, scratch);
    // In this program, and in another one.
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(OpenMessage(H(), HistoryFile::Mode::Record), inUse);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));  // no waiting for a timeout
    EXPECT_EQ(ptest::RunInChild([&] { return OpenMessage(H(), HistoryFile::Mode::Record); }), inUse);
    EXPECT_EQ(ptest::RunInChild([&] { return OpenMessage(H(), HistoryFile::Mode::Read); }), "opened");
    try {
        HistoryRecorder second(H(), 1);
        ADD_FAILURE() << "a second recorder";
    } catch (const HistoryError& e) {
        EXPECT_EQ(e.kind, HistoryError::Kind::InUse);
    }
    // The refused attempts recorded nothing and left the first one working.
    first->AfterStep(1, EasySquareState(), StepSwitches{}, scratch);
    first->Flush();
    EXPECT_EQ(HistoryFile(H(), HistoryFile::Mode::Read).Steps(), (std::vector<std::int64_t>{0, 1}));
    first.reset();
    EXPECT_EQ(OpenMessage(H(), HistoryFile::Mode::Record), "opened");
}

// A child records every step and, every few steps, opens and closes the
// history's three files from descriptors of its own, as a file dialog does
// when it lists the folder: closing any descriptor of a file drops every
// POSIX lock the process holds on it. This process reads the history over
// and over meanwhile (the last connection to close folds and deletes the
// log unless someone holds a shared lock). Then the child is killed: the
// file must be whole and hold every step taken more than half a second
// before the kill.
TEST_F(HistoryGuardTest, RecordingSurvivesOtherDescriptorsOfItsFilesAndOutsideReaders) {
    const std::string path = H();
    constexpr int kSignalAt = 600;
    const SimState start = EasySquareState(0.01L);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        try {
            SimState s = start;
            HistoryRecorder rec(path, 1);
            TaonFileRecord buf;
            rec.Mark(0, s, StepSwitches{}, buf);
            for (std::int64_t step = 1;; ++step) {
                TimeStep(s, StepSwitches{}, 1);
                rec.AfterStep(step, s, StepSwitches{}, buf);
                if (step % 10 == 0)
                    for (const char* suffix : {"", "-wal", "-shm"}) {
                        const int fd = open((path + suffix).c_str(), O_RDONLY);
                        if (fd >= 0) close(fd);
                    }
                if (step == kSignalAt) (void)!write(fds[1], "x", 1);
                usleep(400);
            }
        } catch (...) {
        }
        _exit(1);
    }
    close(fds[1]);
    auto readOnce = [&] {
        htest::Sql reader(path);
        reader.Value("SELECT count(*) FROM snapshot");
    };
    bool signalled = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!signalled && std::chrono::steady_clock::now() < giveUp) {
        if (std::filesystem::exists(path)) readOnce();
        pollfd p{fds[0], POLLIN, 0};
        signalled = poll(&p, 1, 2) == 1;
    }
    close(fds[0]);
    ASSERT_TRUE(signalled) << "the child never reached step " << kSignalAt;
    EXPECT_EQ(OpenMessage(path, HistoryFile::Mode::Record), path + ": in use by another program");
    const auto killAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);
    while (std::chrono::steady_clock::now() < killAt) readOnce();
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    EXPECT_EQ(htest::Sql(path).Value("PRAGMA integrity_check"), "ok");
    HistoryFile h(path, HistoryFile::Mode::Read);
    const std::vector<std::int64_t> steps = h.Steps();
    ASSERT_GT(steps.size(), static_cast<std::size_t>(kSignalAt)) << "steps kept: " << steps.size();
    SimState s = start;
    std::int64_t expected = 0;
    h.ForEach(0, steps.back(), [&](const HistorySnapshot& snap) {
        ASSERT_EQ(snap.info.step, expected);
        ASSERT_TRUE(snap.record.bytes == RecordOf(s).bytes) << "step " << expected;
        ReferenceTimeStep(s, StepSwitches{});
        ++expected;
    });
}

// A run records into a history from its first step; what the history
// already holds from that step on decides whether that mixes two runs.
TEST_F(HistoryGuardTest, ARunThatWouldMixWithAnotherRunIsRefused) {
    StepSwitches cool;
    cool.Cool = true;
    const SimState a = LatticeState(0.002L);
    SimState a3 = a;
    TimeStep(a3, cool, 3);
    a3.StepCounter = 3;
    // From the last snapshot (step 6) on: `steps` more steps of the run,
    // then `change` (none: the run itself).
    struct Case {
        const char* name;
        std::int64_t first;
        SimState state;
        StepSwitches sw;
        bool refused;
        int steps = 0;
        void (*change)(SimState&) = nullptr;
    };
    const std::vector<Case> cases = {
        {"another state at the first step", 0, EasySquareState(0.002L), cool, true},
        {"the same start with other switches, later steps held", 0, a, StepSwitches{}, true},
        {"the same start and switches: the same run again", 0, a, cool, false},
        {"the last snapshot continued with other switches", 6, {}, StepSwitches{}, false},
        {"a step in between that the history does not hold", 2, a3, cool, true},
        {"after the last snapshot: a later step of the same run", 9, {}, cool, false, 3},
        {"after the last snapshot: another dt", 9, {}, cool, true, 3, [](SimState& s) { s.dt = 0.001L; }},
        {"after the last snapshot: another B2", 7, {}, cool, true, 1, [](SimState& s) { s.B2 += 0.25L; }},
        {"after the last snapshot: a taon less", 9, {}, cool, true, 3, [](SimState& s) { s.Present[5] = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = H(std::string(c.name) + ".mrvh");
        SimState last;
        {
            HistoryRecorder rec(path, 3);
            SimState s = a;
            rec.Start(0, s, cool, StartRule::Refuse, scratch);
            for (int step = 1; step <= 6; ++step) {
                TimeStep(s, cool, 1);
                s.StepCounter = step;
                rec.AfterStep(step, s, cool, scratch);
            }
            last = s;
        }
        SimState state = c.first >= 6 ? last : c.state;
        for (int k = 0; k < c.steps; ++k) TimeStep(state, cool, 1);
        if (c.change) c.change(state);
        const std::vector<std::int64_t> before = HistoryFile(path, HistoryFile::Mode::Read).Steps();
        HistoryRecorder rec(path, 1);
        try {
            rec.Start(c.first, state, c.sw, StartRule::Refuse, scratch);
            EXPECT_FALSE(c.refused) << "recorded";
        } catch (const HistoryError& e) {
            EXPECT_TRUE(c.refused) << e.what();
            EXPECT_EQ(e.kind, HistoryError::Kind::Conflict);
            EXPECT_EQ(std::string(e.what()).rfind("holds ", 0), 0u) << e.what();
            EXPECT_EQ(e.path, path);
            if (c.first > 6) {
                EXPECT_NE(std::string(e.what()).find("does not continue"), std::string::npos) << e.what();
            }
            EXPECT_EQ(rec.File().Steps(), before);  // nothing written
            // Dropping the later steps records afresh.
            rec.Start(c.first, state, c.sw, StartRule::DropLater, scratch);
            std::vector<std::int64_t> kept;
            for (std::int64_t s : before)
                if (s < c.first) kept.push_back(s);
            kept.push_back(c.first);
            EXPECT_EQ(rec.File().Steps(), kept);
            EXPECT_TRUE(rec.File().Read(c.first).record.bytes == RecordOf(state).bytes);
        }
    }
}

// An empty file is a new history; a history made while another program
// watches the folder never shows at its name without its tables, even when
// the maker is killed the moment the name appears; what killed makers leave
// behind is cleared.
TEST_F(HistoryGuardTest, ANewHistoryAppearsWhole) {
    ptest::WriteBytes(H(), "");
    {
        HistoryRecorder rec(H(), 1);
        rec.Start(0, LatticeState(), StepSwitches{}, StartRule::Refuse, scratch);
    }
    EXPECT_EQ(HistoryFile(H(), HistoryFile::Mode::Read).Count(), 1);

    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const std::string path = H("new" + std::to_string(round) + ".mrvh");
        const int in = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(in, 0);
        ASSERT_GE(inotify_add_watch(in, dir.path().c_str(), IN_CREATE | IN_MOVED_TO), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            try {
                HistoryFile h(path, HistoryFile::Mode::Record);
            } catch (...) {
            }
            pause();
            _exit(0);
        }
        // Kill the maker as soon as anything bears the history's name.
        const std::string name = "new" + std::to_string(round) + ".mrvh";
        bool seen = false;
        alignas(inotify_event) char buf[4096];
        while (!seen) {
            pollfd p{in, POLLIN, 0};
            ASSERT_EQ(poll(&p, 1, 10000), 1) << "the name never appeared";
            const ssize_t n = read(in, buf, sizeof buf);
            for (ssize_t i = 0; i < n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buf + i);
                if (ev->len > 0 && name == ev->name) seen = true;
                i += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            }
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(in);
        EXPECT_EQ(OpenMessage(path, HistoryFile::Mode::Read), "opened");
    }

    // The temporary files of killed makers go with the next history made in
    // the folder; one whose maker is still at work stays.
    const std::string dead = H(".mrvh-new-0000dead"), live = H(".mrvh-new-00001ive");
    for (const std::string& p : {dead, live}) {
        ptest::WriteBytes(p, "");
        const timespec old[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), old, 0), 0);
    }
    HistoryLocks maker;
    ASSERT_TRUE(maker.TakeWriter(live));
    { HistoryFile h(H("after.mrvh"), HistoryFile::Mode::Record); }
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(live));
}

}  // namespace
