// A run of the engine on a worker thread, with its mailbox and its hold.
#include "app/run_thread.h"

#include "app/file_errors.h"

RunThread::RunThread(const SimState& s, const TaonFileRecord& record, const StepSwitches& sw,
                     std::unique_ptr<HistoryRecorder> rec, const RunSettings& settings, std::function<void()> wake)
    : work_(s),
      record_(record),
      switches_(sw),
      engine_(work_, record_, sw, settings.threads, RecordingFailurePolicy::StopRecording),
      settings_(settings),
      wake_(std::move(wake)) {
    engine_.Record(std::move(rec));
    // Told on the worker, after the step that failed to record.
    engine_.onRecordingFailure = [this](const HistoryError& e) {
        std::lock_guard<std::mutex> lk(m_);
        mailbox_.recordingFailures.push_back(ErrorText(e));
    };
}

RunThread::~RunThread() {
    ReleaseAll();
    Join();
}

void RunThread::Start() {
    // Before the thread exists: the worker only reads it.
    threaded_ = true;
    lastWake_ = std::chrono::steady_clock::now();  // the first wake after one interval, as every other
    thread_ = std::thread([this] { Loop(); });
}

void RunThread::RunHere() {
    threaded_ = false;
    Loop();
}

void RunThread::Loop() {
    RunEngine::Hooks hooks;
    // Read between two steps only; the document's thread writes them while
    // it holds the worker.
    hooks.switches = [this] { return switches_; };
    hooks.afterStep = [this](std::int64_t) { Publish(false, nullptr); };
    hooks.pause = [this] { return AtBoundary(); };
    const EngineOutcome out = engine_.Run(settings_.maxSteps, hooks);
    // The last completed step recorded and everything committed; a failure
    // here is a recording failure like any other.
    engine_.Finish();
    Publish(true, &out);
}

void RunThread::Publish(bool end, const EngineOutcome* outcome) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> lk(m_);
        RunFrame& f = mailbox_;
        if (!end) {
            if (f.state && settings_.keepPositions > 0) {
                if (static_cast<int>(f.between.size()) >= settings_.keepPositions) f.between.pop_front();
                f.between.push_back({f.state->ShownX, f.state->ShownY, f.state->ShownZ});
            }
            ++f.steps;
            f.state = work_;
            if (settings_.keep && settings_.keep(work_.StepCounter)) {
                if (f.kept.size() >= kMaxKeptStates) f.kept.pop_front();
                f.kept.push_back(work_);
            }
        }
        f.snapshots = engine_.Recorder() ? engine_.Recorder()->File().Count() : -1;
        if (end) {
            f.ended = *outcome;
            done_ = true;
            cv_.notify_all();
        }
        if (!threaded_) {
            wake = !end;
        } else if (end) {
            wake = true;
        } else if (!wakePending_) {
            const auto now = std::chrono::steady_clock::now();
            if (now - lastWake_ >= settings_.wakeInterval) {
                wake = true;
                wakePending_ = true;
                lastWake_ = now;
            }
        }
    }
    if (wake && wake_) wake_();
}

bool RunThread::AtBoundary() {
    std::unique_lock<std::mutex> lk(m_);
    // A stopped run never waits: it ends on its own state.
    if (holds_ > 0 && !engine_.StopRequested()) {
        parked_ = true;
        cv_.notify_all();
        cv_.wait(lk, [this] { return holds_ == 0; });
        parked_ = false;
    }
    // A frame not yet woken for (the interval) is woken for now that the
    // interval has passed, so that the screen never lags far behind.
    if (threaded_ && !wakePending_ && mailbox_.state &&
        std::chrono::steady_clock::now() - lastWake_ >= settings_.wakeInterval) {
        wakePending_ = true;
        lastWake_ = std::chrono::steady_clock::now();
        lk.unlock();
        if (wake_) wake_();
    }
    return engine_.MustEnd();
}

void RunThread::RequestStop() {
    std::lock_guard<std::mutex> lk(m_);
    engine_.RequestStop();
    cv_.notify_all();
}

RunFrame RunThread::Take() {
    std::lock_guard<std::mutex> lk(m_);
    RunFrame f = std::move(mailbox_);
    mailbox_ = RunFrame{};
    wakePending_ = false;
    return f;
}

void RunThread::Hold() {
    std::unique_lock<std::mutex> lk(m_);
    ++holds_;
    // On the loop's own thread (a caller without an event loop, told of a
    // step): the worker is between two steps already.
    if (!threaded_) return;
    // After a stop the worker no longer waits: the hold waits for its end.
    cv_.wait(lk, [this] { return parked_ || done_; });
}

void RunThread::Release(const std::function<void(const WorkerState&)>& giveBack) {
    std::lock_guard<std::mutex> lk(m_);
    if (holds_ == 0) return;
    const bool waiting = threaded_ ? parked_ : !done_;
    if (waiting && !engine_.StopRequested() && giveBack) giveBack(WorkerState{work_, record_, switches_});
    --holds_;
    cv_.notify_all();
}

void RunThread::ReleaseAll() {
    std::lock_guard<std::mutex> lk(m_);
    engine_.RequestStop();
    holds_ = 0;
    cv_.notify_all();
}

void RunThread::Join() {
    if (thread_.joinable()) thread_.join();
}
