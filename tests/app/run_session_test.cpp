// The run session's faults on a real worker thread, driven as the window
// drives the document: a command after Stop, a wait while held, a hold right
// after the start, a recording started and stopped during a run, a recording
// failing on the worker, the kept-states limit, and listeners that call a
// command while they are told of a step.
#include <chrono>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document_run_fixture.h"
#include "history/history_file.h"
#include "history/history_recorder.h"
#include "history/history_test_util.h"
#include "support/document_access.h"
#include "support/sample_states.h"

namespace {

using namespace std::chrono_literals;

// f must return within a while; a hang fails the test instead of blocking
// the suite (the process ends: the hung thread cannot be freed).
template <class F>
void Returns(F f, const char* what) {
    auto done = std::async(std::launch::async, f);
    if (done.wait_for(20s) != std::future_status::ready) {
        ADD_FAILURE() << what << " did not return";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    done.get();
}

class RunSessionTest : public DocumentRunTest {
protected:
    SimState Lattice() { return LatticeState(); }
    // The state after n steps of the law from `from` with the document's
    // switches.
    SimState Stepped(SimState from, std::int32_t n) {
        from.TaonCount = doc.Sim().TaonCount;
        for (std::int32_t k = 0; k < n; ++k) TimeStep(from, doc.Switches());
        from.StepCounter = n;
        return from;
    }
};

// Stop, then a command before the worker's end is taken: the worker ends on
// its own last step and records that; the command's state goes into no
// history (it used to be recorded as the run's last step).
TEST_F(RunSessionTest, ACommandAfterStopIsNotTheRunsLastStep) {
    const SimState start = Lattice();
    StartWith(Write("cube.mrv1", start));
    const std::string square = Write("square.mrv1", EasySquareState());
    OnAWorker();
    for (int round = 0; round < 3; ++round) {
        const std::string history = dir / ("cube" + std::to_string(round) + ".mrvh");
        if (round > 0) {
            ASSERT_TRUE(doc.Open(dir / "cube.mrv1"));
        }
        doc.StartRecording(history, 1000000);
        doc.Run(RunRequest{});
        ASSERT_TRUE(DeliverUntil([&] { return doc.Sim().StepCounter >= 3; }));
        doc.Stop();
        ASSERT_TRUE(doc.Open(square));
        doc.WaitForRunEnd();
        const HistoryFile h(history, HistoryFile::Mode::Read);
        const std::vector<std::int64_t> steps = h.Steps();
        ASSERT_EQ(steps.size(), 2u) << round << ": " << ::testing::PrintToString(steps);
        EXPECT_EQ(steps.front(), 0);
        // The last snapshot is the run's own state at its own last step.
        const HistorySnapshot last = h.Read(steps.back());
        TaonFileRecord want;
        PackTaonRecord(Stepped(start, static_cast<std::int32_t>(steps.back())), want);
        EXPECT_EQ(last.record.bytes, want.bytes) << round << ": step " << steps.back();
        // The document shows the opened square, not the run's last state.
        EXPECT_EQ(doc.CurrentFileName(), square);
        EXPECT_EQ(doc.Sim().StepCounter, 0);
    }
}

// A wait for the run's end while a dialog holds the run returns (it used to
// join a worker that waited on the hold); the dialog's late release lets
// nothing of the next run go.
TEST_F(RunSessionTest, WaitingForTheEndWhileHeldReturnsAndALateReleaseIsHarmless) {
    StartWith(Write("cube.mrv1", Lattice()));
    OnAWorker();
    doc.Run(RunRequest{});
    ASSERT_TRUE(DeliverUntil([&] { return doc.Sim().StepCounter >= 2; }));
    doc.HoldRun();  // the dialog
    doc.Stop();
    Returns([&] { doc.WaitForRunEnd(); }, "WaitForRunEnd while held");
    EXPECT_FALSE(doc.WorkerAlive());
    // The next run, then the first dialog's release: the new run is not
    // let go by it, and its own holds still hold.
    doc.Run(RunRequest{});
    doc.ReleaseRun();
    ASSERT_TRUE(DeliverUntil([&] { return doc.Sim().StepCounter >= 2; }));
    doc.HoldRun();
    const std::int32_t held = doc.Sim().StepCounter;
    std::this_thread::sleep_for(30ms);
    doc.Deliver();
    EXPECT_EQ(doc.Sim().StepCounter, held);
    doc.ReleaseRun();
    ASSERT_TRUE(DeliverUntil([&] { return doc.Sim().StepCounter > held; }));
    doc.Stop();
    Returns([&] { doc.WaitForRunEnd(); }, "WaitForRunEnd");
}

// A hold taken the moment the worker starts holds it between two steps and
// the state handed back is what the worker goes on from.
TEST_F(RunSessionTest, AHoldRightAfterTheStartHoldsTheWorker) {
    const SimState start = Lattice();
    StartWith(Write("cube.mrv1", start));
    OnAWorker();
    for (int round = 0; round < 5; ++round) {
        doc.Run(RunRequest{});
        doc.HoldRun();
        const std::int32_t held = doc.Sim().StepCounter;
        std::this_thread::sleep_for(5ms);
        doc.Deliver();
        EXPECT_EQ(doc.Sim().StepCounter, held) << round;
        doc.SetDt(0.002L);
        doc.ReleaseRun();
        ASSERT_TRUE(DeliverUntil([&] { return doc.Sim().StepCounter >= held + 2; }));
        doc.HoldRun();
        EXPECT_EQ(doc.Sim().dt, 0.002L);
        doc.ReleaseRun();
        doc.Stop();
        doc.WaitForRunEnd();
        doc.SetDt(0.001L);
    }
}

// A recording switched on during a run starts at the step the run was held
// at and records every step of the law until it is switched off.
TEST_F(RunSessionTest, ARecordingStartedAndStoppedDuringARun) {
    const SimState start = Lattice();
    StartWith(Write("cube.mrv1", start));
    const std::string history = dir / "cube.mrvh";
    OnAWorker();
    doc.Run(RunRequest{});
    ASSERT_TRUE(DeliverUntil([&] { return doc.Sim().StepCounter >= 2; }));
    doc.StartRecording(history, 1);
    ASSERT_NE(doc.Recording(), nullptr);
    const std::int64_t first = doc.Sim().StepCounter;
    ASSERT_TRUE(DeliverUntil([&] { return doc.Sim().StepCounter >= first + 3; }));
    EXPECT_EQ(doc.StopRecording(), "");
    const std::int64_t stoppedAt = doc.Sim().StepCounter;
    ASSERT_TRUE(DeliverUntil([&] { return doc.Sim().StepCounter >= stoppedAt + 2; }));
    doc.Stop();
    doc.WaitForRunEnd();
    const HistoryFile h(history, HistoryFile::Mode::Read);
    std::vector<std::int64_t> want;
    for (std::int64_t k = first; k <= stoppedAt; ++k) want.push_back(k);
    EXPECT_EQ(h.Steps(), want);
    for (std::int64_t k : {first, stoppedAt}) {
        TaonFileRecord r;
        PackTaonRecord(Stepped(start, static_cast<std::int32_t>(k)), r);
        EXPECT_EQ(h.Read(k).record.bytes, r.bytes) << k;
    }
}

// Another program takes the history's write lock during a run on the
// worker: the recording stops, told once with the reason, and the run goes
// on; what was recorded before stays.
TEST_F(RunSessionTest, ARecordingFailingOnTheWorker) {
    StartWith(Write("cube.mrv1", Lattice()));
    const std::string history = dir / "cube.mrvh";
    doc.StartRecording(history, 1);
    OnAWorker();
    doc.Run(RunRequest{});
    ASSERT_TRUE(DeliverUntil([&] { return doc.Sim().StepCounter >= 2; }));
    doc.HoldRun();
    const std::int64_t heldAt = doc.Sim().StepCounter;
    ::Setup(doc).Recorder()->Flush();
    htest::Sql other(history);
    other.Exec("BEGIN EXCLUSIVE");
    doc.ReleaseRun();
    ASSERT_TRUE(DeliverUntil([&] { return doc.Recording() == nullptr; }));
    const std::int32_t failedAt = doc.Sim().StepCounter;
    other.Exec("ROLLBACK");
    ASSERT_TRUE(DeliverUntil([&] { return doc.Sim().StepCounter >= failedAt + 3; }));
    EXPECT_TRUE(doc.Running());
    doc.Stop();
    doc.WaitForRunEnd();
    EXPECT_EQ(std::count(heard.events.begin(), heard.events.end(), "recording stopped"), 1);
    EXPECT_NE(heard.stoppedWhy.find("locked by another program"), std::string::npos) << heard.stoppedWhy;
    const HistoryFile h(history, HistoryFile::Mode::Read);
    ASSERT_FALSE(h.Steps().empty());
    EXPECT_EQ(h.Steps().front(), 0);
    EXPECT_EQ(h.Steps().back(), heldAt);
}

// More kept states than the limit between two deliveries: the newest
// kMaxKeptStates arrive, in order.
TEST_F(RunSessionTest, KeptStatesBeyondTheLimitKeepTheNewest) {
    StartWith(Write("square.mrv1", EasySquareState()));
    const int id = doc.KeepStates([](std::int32_t) { return true; });
    std::vector<std::int32_t> kept;
    heard.onStep = [&] {
        for (const SimState& s : doc.KeptStates()) kept.push_back(s.StepCounter);
    };
    // Woken at the end only.
    doc.SetWake([this] { ++wakes; }, std::chrono::hours(1));
    const std::int64_t n = static_cast<std::int64_t>(kMaxKeptStates) + 300;
    RunRequest limited;
    limited.maxSteps = n;
    doc.Run(limited);
    while (wakes.load() < 1) std::this_thread::sleep_for(1ms);
    kept.clear();
    doc.Deliver();
    doc.StopKeeping(id);
    EXPECT_FALSE(doc.WorkerAlive());
    ASSERT_EQ(kept.size(), kMaxKeptStates);
    for (std::size_t i = 0; i < kept.size(); ++i)
        ASSERT_EQ(kept[i], n - static_cast<std::int64_t>(kMaxKeptStates) + 1 + static_cast<std::int64_t>(i));
}

// Two listeners read the kept states when told of a step; the first calls a
// command then (it holds the run and takes what the worker did). Each of
// them still sees every kept state once, in order.
TEST_F(RunSessionTest, AListenersCommandDoesNotEmptyAnothersKeptStates) {
    StartWith(Write("square.mrv1", EasySquareState()));
    struct Reader : DocumentListener {
        Document& d;
        bool command = false;
        std::vector<std::int32_t> seen;
        Reader(Document& doc, bool cmd) : d(doc), command(cmd) {}
        void StepDone() override {
            for (const SimState& s : d.KeptStates()) seen.push_back(s.StepCounter);
            if (command) d.SetDt(d.Sim().dt);
        }
    } first(doc, true), second(doc, false);
    doc.AddListener(&first);
    doc.AddListener(&second);
    const int id = doc.KeepStates([](std::int32_t) { return true; });
    OnAWorker();
    RunRequest limited;
    limited.maxSteps = 400;
    doc.Run(limited);
    ASSERT_TRUE(DeliverUntil([&] { return !doc.WorkerAlive(); }));
    doc.StopKeeping(id);
    doc.RemoveListener(&first);
    doc.RemoveListener(&second);
    std::vector<std::int32_t> all(400);
    for (int k = 0; k < 400; ++k) all[k] = k + 1;
    EXPECT_EQ(first.seen, all);
    EXPECT_EQ(second.seen, all);
}

}  // namespace

namespace {

// Open during a recorded run: the recording into the history of the file
// before ends first, with the state the run was held at as its last
// snapshot; nothing of the opened state's run goes into it, and the
// listeners are told where the next run records.
TEST_F(RunSessionTest, OpenDuringARecordedRunEndsTheRecordingFirst) {
    const SimState start = Lattice();
    StartWith(Write("cube.mrv1", start));
    const std::string square = Write("square.mrv1", EasySquareState());
    const std::string history = dir / "cube.mrvh";
    struct Ended : DocumentListener {
        std::vector<std::string> notes;
        void RecordingEnded(const std::string& note) override { notes.push_back(note); }
    } ended;
    doc.AddListener(&ended);
    doc.StartRecording(history, 1);
    OnAWorker();
    doc.Run(RunRequest{});
    ASSERT_TRUE(DeliverUntil([&] { return doc.Sim().StepCounter >= 3; }));
    ASSERT_TRUE(doc.Open(square));
    const std::int64_t heldAt = heard.atReplace;
    EXPECT_EQ(doc.Recording(), nullptr);
    ASSERT_TRUE(DeliverUntil([&] { return doc.Sim().StepCounter >= 5; }));
    doc.Stop();
    doc.WaitForRunEnd();
    doc.RemoveListener(&ended);
    ASSERT_EQ(ended.notes.size(), 1u);
    EXPECT_NE(ended.notes[0].find(history), std::string::npos) << ended.notes[0];
    EXPECT_NE(ended.notes[0].find(dir / "square.mrvh"), std::string::npos) << ended.notes[0];
    const HistoryFile h(history, HistoryFile::Mode::Read);
    std::vector<std::int64_t> want;
    for (std::int64_t k = 0; k <= heldAt; ++k) want.push_back(k);
    EXPECT_EQ(h.Steps(), want);
    TaonFileRecord last;
    PackTaonRecord(Stepped(start, static_cast<std::int32_t>(heldAt)), last);
    EXPECT_EQ(h.Read(heldAt).record.bytes, last.bytes);
    // Save As under a new name ends a recording too; under the same name not.
    doc.StartRecording(dir / "square.mrvh", 1);
    doc.SaveAs(square);
    EXPECT_NE(doc.Recording(), nullptr);
    doc.SaveAs(dir / "copy.mrv1");
    EXPECT_EQ(doc.Recording(), nullptr);
}

}  // namespace
