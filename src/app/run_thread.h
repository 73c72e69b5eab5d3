// A run of the engine away from the document: the steps are done on a
// worker thread (or, for callers without an event loop, on the calling
// thread), on the worker's own copy of the state. After each step the
// worker leaves that state in a mailbox and wakes the document's thread,
// at most once per interval and once more at the end; the document takes
// the latest with Take. Steps in between are not lost to the view: the
// shown positions of up to `keepPositions` of them ride along.
//
// Hold stops the worker between two steps (or waits for its end) so that
// the document's thread may read and replace the worker's state, its
// record, switches and recorder; Release lets it go on. Holds nest.
//
// A stop is final: once asked to stop, the worker never waits on a hold
// again; it ends after the step under way, records its own last step and
// leaves. A hold then waits for that end, and its release gives nothing
// back. A worker already waiting on a hold when the stop comes waits for
// the release (or ReleaseAll) and then ends on its own state.
//
// Limits: Take, Hold, Release, ReleaseAll and Join are for the document's
// thread; the worker calls out only through the wake function, which must
// not block on the document's thread, and through `keep`, asked with the
// worker's lock held.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/run_engine.h"
#include "app/shown_positions.h"
#include "core/sim_state.h"
#include "persist/state_file.h"

struct RunSettings {
    std::optional<std::int64_t> maxSteps;  // none: until stopped
    int threads = 0;                       // 0: all cores
    // The shown positions of up to this many steps done between two
    // deliveries are kept (the view's trails); 0: none.
    int keepPositions = 0;
    // A wake at most this often during the run (the end always wakes).
    std::chrono::milliseconds wakeInterval{0};
    // Asked on the worker after each step: keep the whole state of this
    // step for the document's thread. Up to kMaxKeptStates between two
    // Takes, the oldest dropped first.
    std::function<bool(std::int32_t step)> keep;
};

inline constexpr std::size_t kMaxKeptStates = 1024;

// What the worker did since the last Take.
struct RunFrame {
    std::int64_t steps = 0;  // steps done since the last Take
    std::optional<SimState> state;  // after the last of them
    // The shown positions of the steps before the last one, oldest first.
    std::deque<ShownPositions> between;
    // The states of the steps `keep` said yes to, oldest first.
    std::deque<SimState> kept;
    std::int64_t snapshots = -1;  // in the history being recorded; -1: none
    std::vector<std::string> recordingFailures;
    // The run ended: its outcome (steps of the whole run, the fault).
    std::optional<EngineOutcome> ended;
};

// What the document's thread hands back to a held worker.
struct WorkerState {
    SimState& state;
    TaonFileRecord& record;
    StepSwitches& switches;
};

class RunThread {
public:
    // The worker starts from a copy of s, record and sw; rec is recorded into
    // (already started), or none.
    RunThread(const SimState& s, const TaonFileRecord& record, const StepSwitches& sw,
              std::unique_ptr<HistoryRecorder> rec, const RunSettings& settings, std::function<void()> wake);
    ~RunThread();  // stops and joins
    RunThread(const RunThread&) = delete;
    RunThread& operator=(const RunThread&) = delete;

    // On a new thread.
    void Start();
    // On the calling thread, until the run ends; the wake is called after
    // each step instead of at intervals, and not at the end.
    void RunHere();

    // The run ends after the step under way; final (see the top).
    void RequestStop();

    RunFrame Take();
    void Hold();
    // Ends one hold. While the worker waits on it and no stop was asked,
    // `giveBack` first writes the worker's state, record and switches.
    void Release(const std::function<void(const WorkerState&)>& giveBack);
    // Stops the run and ends every hold; the worker ends on its own state.
    void ReleaseAll();
    void Join();

    // Only while held (or after the end): the worker's engine.
    RunEngine& Engine() { return engine_; }

private:
    void Loop();
    // After a step, with the worker's lock not held.
    void Publish(bool end, const EngineOutcome* outcome);
    bool AtBoundary();

    SimState work_;
    TaonFileRecord record_;
    StepSwitches switches_;
    RunEngine engine_;
    RunSettings settings_;
    std::function<void()> wake_;
    // Set before the loop starts, never changed while it runs.
    bool threaded_ = false;

    std::mutex m_;
    std::condition_variable cv_;
    RunFrame mailbox_;
    int holds_ = 0;
    bool parked_ = false, done_ = false, wakePending_ = false;
    std::chrono::steady_clock::time_point lastWake_{};
    std::thread thread_;
};
