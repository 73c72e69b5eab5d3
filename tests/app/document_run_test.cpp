// The document's runs on a worker: what the listeners hear, the state the
// document shows, commands between two steps, the states kept for a graph,
// and a recording that fails during a run.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/document.h"
#include "core/time_step.h"
#include "history/history_file.h"
#include "history/history_test_util.h"
#include "persist/persist_test_util.h"
#include "persist/start_file.h"
#include "persist/state_file.h"
#include "support/document_access.h"
#include "support/sample_states.h"

#include "document_run_fixture.h"

namespace {

// Run returns at once; the document shows steps of the worker's run as it
// delivers them; Stop ends it after the step under way, and the state is
// exactly that many steps of the law.
TEST_F(DocumentRunTest, AWorkerRunIsTheStepsOfTheLaw) {
    const SimState start = LatticeState();
    StartWith(Write("cube.mrv1", start));
    OnAWorker();
    heard.events.clear();
    doc.Run(RunRequest{});
    EXPECT_TRUE(doc.Running());
    EXPECT_TRUE(doc.WorkerAlive());
    ASSERT_TRUE(DeliverUntil([&] { return doc.Sim().StepCounter >= 4; }));
    doc.Stop();
    doc.WaitForRunEnd();
    EXPECT_FALSE(doc.WorkerAlive());
    EXPECT_GT(wakes.load(), 0);
    const std::int32_t last = doc.Sim().StepCounter;
    SimState ref = doc.Sim();
    ref = start;
    ref.TaonCount = doc.Sim().TaonCount;
    for (int k = 0; k < last; ++k) TimeStep(ref, doc.Switches());
    EXPECT_TRUE(SameStored(doc.Sim(), ref));
    // The steps heard count up (the last ones done before the stop took
    // effect may be heard after it); the end is heard once, last, and
    // nothing comes after it.
    EXPECT_TRUE(std::is_sorted(heard.stepCounts.begin(), heard.stepCounts.end()));
    EXPECT_EQ(heard.stepCounts.back(), last);
    EXPECT_EQ(heard.events.front(), "running");
    EXPECT_EQ(std::count(heard.events.begin(), heard.events.end(), "stopping"), 1);
    EXPECT_EQ(std::count(heard.events.begin(), heard.events.end(), "ended"), 1);
    EXPECT_EQ(heard.events.back(), "ended");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    doc.Deliver();
    EXPECT_EQ(heard.events.back(), "ended");
    EXPECT_EQ(doc.Sim().StepCounter, last);
}

// A command during a run waits for the step under way, sees the worker's
// state and hands its own back: Open with a new dt, held together, and the
// run goes on from the opened state, counting on from its own count.
TEST_F(DocumentRunTest, CommandsWorkBetweenTwoStepsOfTheWorker) {
    StartWith(Write("cube.mrv1", LatticeState()));
    const SimState square = EasySquareState();
    const std::string other = Write("square.mrv1", square);
    OnAWorker();
    RunRequest limited;
    limited.maxSteps = 400;
    doc.Run(limited);
    ASSERT_TRUE(DeliverUntil([&] { return doc.Sim().StepCounter >= 2; }));
    doc.HoldRun();
    ASSERT_TRUE(doc.Open(other));
    doc.SetDt(0.0001L);
    const std::int32_t heldAt = heard.atReplace;
    EXPECT_EQ(doc.Sim().StepCounter, 0);
    doc.ReleaseRun();
    ASSERT_TRUE(DeliverUntil([&] { return !doc.WorkerAlive(); }));
    EXPECT_GE(heldAt, 2);
    // The step limit counts the run's steps, whatever was put in place.
    EXPECT_EQ(doc.Sim().StepCounter, 400);
    EXPECT_FALSE(doc.Running());
    SimState ref = square;
    ref.TaonCount = doc.Sim().TaonCount;
    ref.dt = 0.0001L;
    for (int k = heldAt; k < 400; ++k) TimeStep(ref, doc.Switches());
    EXPECT_TRUE(SameStored(doc.Sim(), ref));
    EXPECT_EQ(doc.CurrentFileName(), other);
}

// The states a listener asked to keep arrive, every one of them, though the
// document is told of far fewer steps.
TEST_F(DocumentRunTest, KeptStatesArriveEveryOne) {
    const SimState start = LatticeState();
    StartWith(Write("cube.mrv1", start));
    std::vector<SimState> kept;
    heard.onStep = [&] {
        for (const SimState& s : doc.KeptStates()) kept.push_back(s);
    };
    const int id = doc.KeepStates([](std::int32_t step) { return step % 3 == 0; });
    doc.SetWake([this] { ++wakes; }, std::chrono::milliseconds(30));
    RunRequest limited;
    limited.maxSteps = 60;
    doc.Run(limited);
    ASSERT_TRUE(DeliverUntil([&] { return !doc.WorkerAlive(); }));
    doc.StopKeeping(id);
    EXPECT_LT(heard.stepCounts.size(), 60u);
    ASSERT_EQ(kept.size(), 20u);
    SimState ref = start;
    ref.TaonCount = doc.Sim().TaonCount;
    for (int k = 1; k <= 60; ++k) {
        TimeStep(ref, doc.Switches());
        if (k % 3 == 0) {
            EXPECT_EQ(kept[k / 3 - 1].StepCounter, k);
            EXPECT_TRUE(SameStored(kept[k / 3 - 1], ref)) << k;
        }
    }
}

// A recording that fails between two steps stops the recording, told once
// with its reason; the run goes on to its end.
TEST_F(DocumentRunTest, ARecordingFailingDuringARunStopsTheRecordingNotTheRun) {
    StartWith(Write("cube.mrv1", LatticeState()));
    const std::string history = dir / "cube.mrvh";
    doc.StartRecording(history, 1);
    std::unique_ptr<htest::Sql> other;
    heard.onStep = [&] {
        if (doc.Sim().StepCounter != 2) return;
        // What was recorded so far is committed; then another program
        // takes the write lock.
        ::Setup(doc).Recorder()->Flush();
        other = std::make_unique<htest::Sql>(history);
        other->Exec("BEGIN EXCLUSIVE");
    };
    RunRequest five;
    five.maxSteps = 5;
    const RunOutcome out = doc.Run(five);
    other->Exec("ROLLBACK");
    EXPECT_EQ(out.steps, 5);
    EXPECT_EQ(doc.Sim().StepCounter, 5);
    EXPECT_EQ(doc.Recording(), nullptr);
    EXPECT_EQ(std::count(heard.events.begin(), heard.events.end(), "recording stopped"), 1);
    EXPECT_NE(heard.stoppedWhy.find("locked by another program"), std::string::npos) << heard.stoppedWhy;
    const HistoryFile h(history, HistoryFile::Mode::Read);
    EXPECT_EQ(h.Steps(), (std::vector<std::int64_t>{0, 1, 2}));
}

}  // namespace
