// The document's runs and recording: the worker that does the steps, what
// the document's thread takes from it, the hold every command takes during
// a run, and the history recording that goes with the run.
#include "app/document.h"
#include "app/document_between.h"

#include "history/history_recorder.h"

void Document::HoldRun() {
    RunThread* t = thread_.get();
    held_.push_back(t);
    if (!t) return;
    t->Hold();
    // The worker is between two steps (or done): what it did is taken now,
    // so that the document's state is the worker's.
    Deliver();
}

void Document::ReleaseRun() {
    RunThread* t = held_.back();
    held_.pop_back();
    // The run may have ended while held: its worker is gone then.
    if (!t || t != thread_.get()) return;
    t->State() = sim_;
    t->Record() = record_;
    t->Switches() = switches_;
    t->Release();
}

// ---- Recording ----

void Document::UpdateRecording() {
    HistoryRecorder* r = recorder_.get();
    if (!r) {
        recording_.reset();
        return;
    }
    recording_ = RecordingInfo{r->File().Path(), r->Every(), r->File().Count()};
}

void Document::RecordingFailed(const std::string& why) {
    Notify([&](DocumentListener& l) { l.RecordingStopped(why); });
}

void Document::StartRecording(const std::string& path, std::int64_t every, StartRule rule) {
    Between held(*this);
    const bool running = thread_ != nullptr;
    try {
        if (running) recorder_ = thread_->Engine().TakeRecorder();
        recorder_.reset();  // a history recorded into before is let go first
        recorder_ = std::make_unique<HistoryRecorder>(path, every);
        startRule_ = rule;
        // Switched on during a run: the state between two steps is the start.
        if (Running() && running) StartRecordedRun();
    } catch (...) {
        recorder_.reset();
        UpdateRecording();
        Notify([](DocumentListener& l) { l.RecordingChanged(true); });
        throw;
    }
    UpdateRecording();
    if (running) thread_->Engine().Record(std::move(recorder_));
    Notify([](DocumentListener& l) { l.RecordingChanged(true); });
}

// The starting point is committed at once: it is kept even if the run's
// first batch fails.
void Document::StartRecordedRun() {
    const AskConflict ask = askConflict_ ? askConflict_
                                         : FixedAnswer(startRule_ == StartRule::DropLater ? ConflictChoice::DropLater
                                                                                          : ConflictChoice::Cancel);
    bool asked = false;
    std::string refusal;
    recorder_ = ::StartRecordedRun(std::move(recorder_), sim_.StepCounter, sim_, switches_, record_,
                                   [&](const std::string& why, std::int64_t step) {
                                       asked = true;
                                       refusal = why;
                                       return ask(why, step);
                                   });
    // Refused by the rule (nobody asked): the recording stops with the reason.
    if (!recorder_ && asked && !askConflict_) RecordingFailed(refusal);
}

std::string Document::StopRecording() {
    Between held(*this);
    std::string failure;
    if (thread_) recorder_ = thread_->Engine().TakeRecorder();
    if (recorder_) {
        try {
            recorder_->Flush();
        } catch (const std::exception& e) {
            failure = e.what();
        }
        recorder_.reset();
    }
    recording_.reset();
    Notify([](DocumentListener& l) { l.RecordingChanged(true); });
    return failure;
}

// ---- Runs ----

void Document::SetWake(std::function<void()> wake, std::chrono::milliseconds interval) {
    wake_ = std::move(wake);
    wakeInterval_ = interval;
}

void Document::Stop() {
    if (!Running()) return;
    sim_.StopFlag = 1;
    if (thread_) thread_->RequestStop();
    Notify([](DocumentListener& l) { l.RunningChanged(false); });
    SetCommands(goOn_, true);
}

RunOutcome Document::Run(const RunRequest& request) {
    RunOutcome out;
    if (preview_ || Running()) return out;
    // The worker of the run before (stopped, perhaps still on its last
    // step) ends first.
    WaitForRunEnd();
    RunStarts();  // the state before Go is what Undo gives back
    sim_.StopFlag = 0;
    Notify([](DocumentListener& l) { l.RunningChanged(true); });
    SetCommands(goOn_, false);
    if (recorder_) {
        try {
            StartRecordedRun();
        } catch (const HistoryError& e) {
            recorder_.reset();
            RecordingFailed(e.what());
        }
        UpdateRecording();
        Notify([](DocumentListener& l) { l.RecordingChanged(true); });
    }
    // The run counts on from the step it started at, whatever is put in
    // place while it runs; a recording failure stops the recording, not
    // the run.
    RunSettings settings;
    settings.maxSteps = request.maxSteps;
    settings.threads = request.threads;
    settings.keepPositions = request.keepPositions;
    settings.wakeInterval = wakeInterval_;
    settings.keep = [this](std::int32_t step) {
        for (const auto& k : keepers_)
            if (k.second(step)) return true;
        return false;
    };
    const bool threaded = static_cast<bool>(wake_);
    thread_ = std::make_unique<RunThread>(sim_, record_, switches_, std::move(recorder_), settings,
                                          threaded ? wake_ : std::function<void()>([this] { Deliver(); }));
    if (threaded) {
        thread_->Start();
        return out;
    }
    runOutcome_ = &out;
    thread_->RunHere();
    Deliver();
    runOutcome_ = nullptr;
    return out;
}

void Document::ApplyFrame(RunFrame& f) {
    if (f.state) {
        // The worker's state, but the run flag is the document's.
        const std::uint8_t stop = sim_.StopFlag;
        sim_ = *f.state;
        sim_.StopFlag = stop;
    }
    if (f.snapshots >= 0 && recording_) recording_->snapshots = f.snapshots;
}

void Document::Deliver() {
    if (!thread_) return;
    RunFrame f = thread_->Take();
    ApplyFrame(f);
    if (f.steps > 0) StepsDelivered(f.steps);
    between_ = std::move(f.between);
    kept_ = std::move(f.kept);
    const bool wasRecording = recording_.has_value();
    // A failing recording was dropped by the worker.
    if (!f.recordingFailures.empty()) recording_.reset();
    std::unique_ptr<RunThread> ended;
    if (f.ended) {
        // The worker has left its loop: it is joined, and the recorder comes
        // back to the document before anybody is told.
        thread_->Join();
        recorder_ = thread_->Engine().TakeRecorder();
        ended = std::move(thread_);
        RunEnds();
        UpdateRecording();
        if (runOutcome_) runOutcome_->steps = f.ended->steps;
    }
    for (const std::string& why : f.recordingFailures) RecordingFailed(why);
    if (f.steps > 0) {
        if (recording_) Notify([](DocumentListener& l) { l.RecordingChanged(false); });
        Notify([](DocumentListener& l) { l.StepDone(); });
    }
    if (!f.ended) return;
    if (wasRecording) Notify([](DocumentListener& l) { l.RecordingChanged(true); });
    if (f.ended->fault) {
        // The state stays as after the last completed step; the run keeps
        // its running look until the next Stop.
        const std::string fault = f.ended->fault->what();
        if (runOutcome_) runOutcome_->fault = fault;
        Notify([&](DocumentListener& l) { l.RunFault(fault); });
    } else if (!f.ended->stopped && Running()) {
        // maxSteps done: as a Stop click.
        Stop();
    }
    Notify([](DocumentListener& l) { l.RunEnded(); });
}

int Document::KeepStates(std::function<bool(std::int32_t)> keep) {
    Between held(*this);
    keepers_.emplace_back(nextKeeper_, std::move(keep));
    return nextKeeper_++;
}

void Document::StopKeeping(int id) {
    Between held(*this);
    std::erase_if(keepers_, [id](const auto& k) { return k.first == id; });
}

void Document::WaitForRunEnd() {
    if (!thread_) return;
    thread_->RequestStop();
    thread_->Join();
    Deliver();
}
