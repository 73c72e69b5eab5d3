// The run engine as the three front ends use it: the window and the command
// line (a failing recording stops, the run goes on), Python (the run stops
// with it); the answers to a history holding another run; the first, every
// K-th and last snapshot; a fault; a stop request from another thread.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/run_engine.h"
#include "core/time_step.h"
#include "history/history_file.h"
#include "history/history_test_util.h"
#include "persist/persist_test_util.h"
#include "support/sample_states.h"

namespace {

SimState Start(const SimState& s) {
    SimState out = s;
    out.TaonCount = 60;
    return out;
}

std::vector<std::int64_t> Steps(const std::string& path) { return HistoryFile(path, HistoryFile::Mode::Read).Steps(); }

}  // namespace

// Seven steps, a snapshot every third: the start, 3, 6 and the last; the
// state is that of seven steps of the law.
TEST(RunEngine, RecordsTheStartEveryKthStepAndTheLast) {
    ptest::TempDir dir;
    SimState s = Start(LatticeState());
    SimState expected = s;
    StepSwitches sw;
    sw.Cool = true;
    for (int k = 0; k < 7; ++k) TimeStep(expected, sw, 1);
    TaonFileRecord record;
    RunEngine engine(s, record, sw, 1, RecordingFailurePolicy::StopRecording);
    engine.Record(StartRecording(std::make_unique<HistoryRecorder>(dir / "h.mrvh", 3), 0, s, sw, record, nullptr).recorder);
    const EngineOutcome out = engine.Run(7, {});
    engine.Finish();
    EXPECT_EQ(out.steps, 7);
    EXPECT_EQ(engine.Count(), 7);
    EXPECT_EQ(s.StepCounter, 7);
    TaonFileRecord a, b;
    PackTaonRecord(s, a);
    PackTaonRecord(expected, b);
    EXPECT_EQ(a.bytes, b.bytes);
    EXPECT_EQ(Steps(dir / "h.mrvh"), (std::vector<std::int64_t>{0, 3, 6, 7}));
}

// A history holding another run from the first step on: the caller's
// answer decides (the window asks the user, the command line answers with
// --truncate-history, Python cancels).
TEST(RunEngine, TheCallerAnswersAHistoryHoldingAnotherRun) {
    const struct {
        const char* name;
        ConflictChoice choice;
        bool recording;
        std::vector<std::int64_t> old, fresh;
    } cases[] = {
        {"drop later steps", ConflictChoice::DropLater, true, {0, 1, 2}, {}},
        {"new file", ConflictChoice::NewFile, true, {0, 1, 2, 3}, {0, 1, 2}},
        {"cancel", ConflictChoice::Cancel, false, {0, 1, 2, 3}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ptest::TempDir dir;
        const std::string old = dir / "old.mrvh", fresh = dir / "new.mrvh";
        TaonFileRecord record;
        {
            SimState other = Start(EasySquareState());
            RunEngine e(other, record, {}, 1, RecordingFailurePolicy::StopRecording);
            e.Record(StartRecording(std::make_unique<HistoryRecorder>(old, 1), 0, other, {}, record, nullptr).recorder);
            e.Run(3, {});
            e.Finish();
        }
        SimState s = Start(LatticeState());
        std::string asked;
        RecordingStart start = StartRecording(std::make_unique<HistoryRecorder>(old, 1), 0, s, {}, record,
                                              [&](const std::string& why, std::int64_t) {
                                                  asked = why;
                                                  return ConflictAnswer{c.choice, fresh};
                                              });
        auto rec = std::move(start.recorder);
        EXPECT_NE(asked.find(old), std::string::npos) << asked;
        EXPECT_EQ(rec != nullptr, c.recording);
        // A refusal is typed: the cancelled conflict, naming the history.
        EXPECT_EQ(start.refusal.has_value(), !c.recording);
        if (start.refusal) {
            EXPECT_EQ(start.refusal->kind, HistoryError::Kind::Conflict);
        }
        RunEngine engine(s, record, {}, 1, RecordingFailurePolicy::StopRecording);
        engine.Record(std::move(rec));
        engine.Run(2, {});
        engine.Finish();
        engine.TakeRecorder();
        EXPECT_EQ(Steps(old), c.old);
        if (!c.fresh.empty()) EXPECT_EQ(Steps(fresh), c.fresh);
        else EXPECT_FALSE(std::filesystem::exists(fresh));
    }
}

// A recording started after the history's last snapshot goes on with the
// run recorded there, or is a conflict the caller answers: a state whose dt
// is not that run's cannot continue it.
TEST(RunEngine, ARecordingAfterTheLastSnapshotContinuesItsRunOrIsAsked) {
    ptest::TempDir dir;
    const std::string path = dir / "h.mrvh";
    TaonFileRecord record;
    SimState s = Start(LatticeState());
    {
        RunEngine e(s, record, {}, 1, RecordingFailurePolicy::StopRecording);
        e.Record(StartRecording(std::make_unique<HistoryRecorder>(path, 1), 0, s, {}, record, nullptr).recorder);
        e.Run(3, {});
        e.Finish();
    }
    // Two steps on without recording, then recording again.
    RunEngine(s, record, {}, 1, RecordingFailurePolicy::StopRecording).Run(2, {});
    SimState other = s;
    other.dt *= 2;
    for (const ConflictChoice choice : {ConflictChoice::Cancel, ConflictChoice::DropLater}) {
        int asked = 0;
        RecordingStart start = StartRecording(std::make_unique<HistoryRecorder>(path, 1), 5, other, {}, record,
                                              [&](const std::string&, std::int64_t) {
                                                  ++asked;
                                                  return ConflictAnswer{choice, {}};
                                              });
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(start.refusal.has_value(), choice == ConflictChoice::Cancel);
        start.recorder.reset();
        const std::vector<std::int64_t> expected =
            choice == ConflictChoice::Cancel ? std::vector<std::int64_t>{0, 1, 2, 3} : std::vector<std::int64_t>{0, 1, 2, 3, 5};
        EXPECT_EQ(Steps(path), expected);
    }
    // The run recorded last, two steps further, is no other run.
    RunEngine(other, record, {}, 1, RecordingFailurePolicy::StopRecording).Run(2, {});
    ASSERT_EQ(other.StepCounter, 7);
    RecordingStart same = StartRecording(std::make_unique<HistoryRecorder>(path, 1), 7, other, {}, record, nullptr);
    EXPECT_FALSE(same.refusal);
    same.recorder.reset();
    EXPECT_EQ(Steps(path), (std::vector<std::int64_t>{0, 1, 2, 3, 5, 7}));
}

// Another program takes the history's write lock during the run: the window
// and the command line stop recording and run on; Python's run ends after
// the step that failed to record. Either way the failure keeps the path.
TEST(RunEngine, OneFailurePolicyPassedIn) {
    for (const RecordingFailurePolicy policy : {RecordingFailurePolicy::StopRecording, RecordingFailurePolicy::StopRun}) {
        const bool goesOn = policy == RecordingFailurePolicy::StopRecording;
        SCOPED_TRACE(goesOn ? "stop recording" : "stop run");
        ptest::TempDir dir;
        const std::string path = dir / "h.mrvh";
        SimState s = Start(LatticeState());
        TaonFileRecord record;
        RunEngine engine(s, record, {}, 1, policy);
        int told = 0;
        engine.onRecordingFailure = [&](const HistoryError&) { ++told; };
        engine.Record(StartRecording(std::make_unique<HistoryRecorder>(path, 1), 0, s, {}, record, nullptr).recorder);
        htest::Sql other(path);
        RunEngine::Hooks hooks;
        hooks.afterStep = [&](std::int64_t step) {
            if (step == 2) {
                engine.Recorder()->Flush();
                other.Exec("BEGIN EXCLUSIVE");
            }
        };
        const EngineOutcome out = engine.Run(40, hooks);
        engine.Finish();
        other.Exec("ROLLBACK");
        ASSERT_TRUE(engine.RecordingFailure());
        EXPECT_EQ(told, 1);
        EXPECT_EQ(engine.Recorder(), nullptr);
        EXPECT_EQ(engine.RecordingFailure()->path, path);
        EXPECT_EQ(engine.RecordingFailure()->path, path);
        if (goesOn) {
            EXPECT_EQ(out.steps, 40);
        } else {
            EXPECT_LT(out.steps, 40);
            EXPECT_GE(out.steps, 3);
        }
        EXPECT_EQ(s.StepCounter, out.steps);
    }
}

// A faulting step leaves the state of the last completed step, and Finish
// records that step.
TEST(RunEngine, AFaultEndsTheRunAtTheLastCompletedStep) {
    ptest::TempDir dir;
    SimState s = Start(CollidingPairState());
    StepSwitches sw;
    sw.Blockade = sw.PeOut = sw.Pes1Out = sw.Pes2Out = true;
    TaonFileRecord record;
    RunEngine engine(s, record, sw, 1, RecordingFailurePolicy::StopRun);
    engine.Record(StartRecording(std::make_unique<HistoryRecorder>(dir / "h.mrvh", 1000), 0, s, sw, record, nullptr).recorder);
    const EngineOutcome out = engine.Run(100, {});
    ASSERT_TRUE(out.fault);
    engine.Finish();
    EXPECT_EQ(s.StepCounter, out.steps);
    EXPECT_EQ(Steps(dir / "h.mrvh"), (std::vector<std::int64_t>{0, out.steps}));
}

// The window stops its run from the user-interface thread while the steps
// run on another.
TEST(RunEngine, StopRequestFromAnotherThread) {
    SimState s = Start(LatticeState());
    TaonFileRecord record;
    RunEngine engine(s, record, {}, 1, RecordingFailurePolicy::StopRecording);
    std::atomic<std::int64_t> seen{0};
    RunEngine::Hooks hooks;
    hooks.afterStep = [&](std::int64_t step) { seen = step; };
    EngineOutcome out;
    std::thread worker([&] { out = engine.Run(std::nullopt, hooks); });
    while (seen < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    engine.RequestStop();
    worker.join();
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.steps, engine.Count());
    EXPECT_GE(out.steps, 3);
}
