// The runs of one document: the worker that does the steps (RunThread), the
// holds commands take on it, the states listeners asked to keep, the wake
// of the document's thread and the handing over of what the worker did.
//
// Each run started is a generation; a hold remembers the generation it
// held, never the worker itself, so that a hold outliving its run (the
// run ended while a dialog was up) lets nothing go that is gone. A stop is
// final: the worker never waits on a hold after it, records its own last
// step and ends; WaitForEnd ends every hold too, so it never waits on a
// worker that waits on it.
//
// What the worker did is taken (Take) in two parts. What a command needs at
// once (the state, the recorder back at the end, a failing recording) is
// given to the caller right away; what the listeners are told (the steps,
// the shown positions between them, the kept states, the end) is queued
// and handed out by Tell. A Take during a Tell (a listener's command held
// the run) only queues: the Tell under way hands it out after every
// listener had the frame before, so that no listener empties what another
// one has yet to read.
//
// Limits: every call comes from the document's thread; `keep` functions
// are asked on the worker (under the session's keeper lock) and must not
// read what the document's thread changes.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app/run_thread.h"

class RunSession {
public:
    RunSession() = default;
    ~RunSession();  // stops the run and waits for its worker
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    // `wake` (called on the worker) asks the document's thread to call
    // Take and Tell soon, at most once per `interval` during a run. None:
    // runs are done on the calling thread.
    void SetWake(std::function<void()> wake, std::chrono::milliseconds interval);
    bool Threaded() const { return static_cast<bool>(wake_); }

    // Starts a run from copies of s, record and sw, recording into rec (already
    // started) or nothing. With a wake the steps go on a worker and Start
    // returns at once; without, they are done here, `afterStep` is called
    // after each of them, and Start returns at the end.
    void Start(const SimState& s, const TaonFileRecord& record, const StepSwitches& sw,
               std::unique_ptr<HistoryRecorder> rec, RunSettings settings, const std::function<void()>& afterStep);
    // A worker is running or its end has not been taken yet.
    bool Alive() const { return worker_ != nullptr; }
    std::uint64_t Generation() const { return generation_; }

    // The run ends after the step under way; final.
    void Stop();
    // Stops the run, ends every hold and waits for the worker's end (not
    // yet taken).
    void WaitForEnd();

    // The worker waits between two steps (or has ended) until Release.
    // Nests; without a worker a hold holds nothing.
    void Hold();
    // Ends the last hold. While the worker it held still waits and no stop
    // was asked, `giveBack` writes the worker's state first.
    void Release(const std::function<void(const WorkerState&)>& giveBack);
    // Only between Hold and Release: the worker's recorder, taken from it
    // and given back.
    std::unique_ptr<HistoryRecorder> TakeRecorder();
    void GiveRecorder(std::unique_ptr<HistoryRecorder> rec);
    HistoryRecorder* Recorder() const;

    // What a command needs from the worker at once.
    struct Taken {
        std::optional<SimState> state;       // the worker's, after its last step
        std::int64_t snapshots = -1;         // in the history being recorded; -1: none
        bool recordingFailed = false;        // the worker dropped its recorder
        bool ended = false;                  // the worker is gone (its end queued for Tell)
        std::unique_ptr<HistoryRecorder> recorder;  // back from the worker at its end
    };
    Taken Take();
    // Hands each queued frame to `tell`, oldest first; nothing during a
    // Tell under way (that one hands it out).
    void Tell(const std::function<void(const RunFrame&)>& tell);
    // The frame being told: its shown positions and kept states.
    const std::deque<ShownPositions>& StepsBetween() const { return telling_.between; }
    const std::deque<SimState>& KeptStates() const { return telling_.kept; }

    // States the worker keeps for a listener (see RunSettings::keep); the
    // id is for StopKeeping.
    int Keep(std::function<bool(std::int32_t step)> keep);
    void StopKeeping(int id);

private:
    bool Keeps(std::int32_t step);

    std::function<void()> wake_;
    std::chrono::milliseconds interval_{0};
    std::unique_ptr<RunThread> worker_;
    std::uint64_t generation_ = 0;
    std::vector<std::uint64_t> holds_;  // per Hold, the generation it held (0: none)
    int keepPositions_ = 0;
    RunFrame queued_;     // taken, not yet told
    bool queuedAny_ = false;
    RunFrame telling_;    // the frame being told
    bool inTell_ = false;

    std::mutex keepM_;
    std::vector<std::pair<int, std::function<bool(std::int32_t)>>> keepers_;
    int nextKeeper_ = 1;
};
