// The document's runs and recording: the run session that does the steps,
// what the document's thread takes from it, the hold every command takes
// during a run, and the history recording that goes with the run.
#include "app/document.h"
#include "app/document_between.h"

#include "app/file_errors.h"
#include "app/run_engine.h"
#include "app/run_session.h"
#include "history/history_recorder.h"

void Document::HoldRun() {
    session_->Hold();
    // The worker is between two steps (or done): what it did is taken now,
    // so that the document's state is the worker's.
    Deliver();
}

void Document::ReleaseRun() {
    session_->Release([this](const WorkerState& w) {
        w.state = sim_;
        w.record = record_;
        w.switches = switches_;
    });
}

bool Document::WorkerAlive() const { return session_->Alive(); }
const std::deque<ShownPositions>& Document::StepsBetween() const { return session_->StepsBetween(); }
const std::deque<SimState>& Document::KeptStates() const { return session_->KeptStates(); }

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

void Document::StartRecording(const std::string& path, std::int64_t every, ConflictChoice unasked) {
    Between held(*this);
    const bool running = session_->Alive();
    try {
        if (running) recorder_ = session_->TakeRecorder();
        recorder_.reset();  // a history recorded into before is let go first
        recorder_ = std::make_unique<HistoryRecorder>(path, every);
        unasked_ = unasked == ConflictChoice::DropLater ? unasked : ConflictChoice::Cancel;
        // Switched on during a run: the state between two steps is the start.
        if (Running() && running) StartRecordedRun();
    } catch (...) {
        recorder_.reset();
        UpdateRecording();
        Notify([](DocumentListener& l) { l.RecordingChanged(true); });
        throw;
    }
    UpdateRecording();
    if (running) session_->GiveRecorder(std::move(recorder_));
    Notify([](DocumentListener& l) { l.RecordingChanged(true); });
}

// The starting point is committed at once: it is kept even if the run's
// first batch fails. A refusal stops the recording with its reason, unless
// the user cancelled it when asked.
void Document::StartRecordedRun() {
    const AskConflict ask = askConflict_ ? askConflict_ : FixedAnswer(unasked_);
    RecordingStart start = ::StartRecording(std::move(recorder_), sim_.StepCounter, sim_, switches_, record_, ask);
    recorder_ = std::move(start.recorder);
    if (!start.refusal) return;
    if (start.refusal->kind == HistoryError::Kind::Conflict && askConflict_) return;
    RecordingFailed(ErrorText(*start.refusal));
}

std::string Document::StopRecording() {
    Between held(*this);
    std::string failure;
    if (session_->Alive()) recorder_ = session_->TakeRecorder();
    if (recorder_) {
        try {
            recorder_->Flush();
        } catch (const std::exception& e) {
            failure = ErrorText(e);
        }
        recorder_.reset();
    }
    recording_.reset();
    Notify([](DocumentListener& l) { l.RecordingChanged(true); });
    return failure;
}

void Document::EndRecordingFor(const std::string& newFile) {
    if (!recording_) return;
    const std::string old = recording_->path;
    // During a run the state between the two steps is the recording's last.
    if (session_->Alive() && Running()) {
        if (HistoryRecorder* r = session_->Recorder()) {
            try {
                r->Mark(sim_.StepCounter, sim_, switches_, record_);
            } catch (const HistoryError&) {
                // Reported by the commit below, if it fails too.
            }
        }
    }
    const std::string failure = StopRecording();
    if (!failure.empty()) RecordingFailed(failure);
    const std::string next = HistoryNameFor(*this);
    const std::string note = "The recording into " + old + " ended: " + newFile +
                             " is the state now. Its runs are recorded when Record History is checked again" +
                             (next.empty() ? std::string(".") : " (into " + next + ").");
    Notify([&](DocumentListener& l) { l.RecordingEnded(note); });
}

// ---- Runs ----

void Document::SetWake(std::function<void()> wake, std::chrono::milliseconds interval) {
    session_->SetWake(std::move(wake), interval);
}

void Document::Stop() {
    if (!Running()) return;
    sim_.StopFlag = 1;
    session_->Stop();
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
        StartRecordedRun();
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
    // On a worker, Start returns at once and the listeners hear of the
    // run's end; here, the run is over when it returns, and its end is
    // taken now.
    const bool here = !session_->Threaded();
    if (here) runOutcome_ = &out;
    struct Clear {
        RunOutcome*& p;
        ~Clear() { p = nullptr; }
    } clear{runOutcome_};
    session_->Start(sim_, record_, switches_, std::move(recorder_), settings, [this] { Deliver(); });
    if (here) Deliver();
    return out;
}

void Document::Deliver() {
    RunSession::Taken t = session_->Take();
    if (t.state) {
        // The worker's state, but the run flag is the document's.
        const std::uint8_t stop = sim_.StopFlag;
        sim_ = std::move(*t.state);
        sim_.StopFlag = stop;
        StateMoved();
    }
    if (t.snapshots >= 0 && recording_) recording_->snapshots = t.snapshots;
    // A failing recording was dropped by the worker.
    if (t.recordingFailed) recording_.reset();
    if (t.ended) {
        // The recorder is back with the document before anybody is told.
        recorder_ = std::move(t.recorder);
        UpdateRecording();
        RunEnds();  // before the listeners hear of the end
    }
    session_->Tell([this](const RunFrame& f) { TellFrame(f); });
}

void Document::TellFrame(const RunFrame& f) {
    for (const std::string& why : f.recordingFailures) RecordingFailed(why);
    if (f.steps > 0) {
        if (recording_) Notify([](DocumentListener& l) { l.RecordingChanged(false); });
        Notify([](DocumentListener& l) { l.StepDone(); });
    }
    if (!f.ended) return;
    if (runOutcome_) runOutcome_->steps = f.ended->steps;
    if (f.snapshots >= 0 || !f.recordingFailures.empty())
        Notify([](DocumentListener& l) { l.RecordingChanged(true); });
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

int Document::KeepStates(std::function<bool(std::int32_t)> keep) { return session_->Keep(std::move(keep)); }

void Document::StopKeeping(int id) { session_->StopKeeping(id); }

void Document::WaitForRunEnd() {
    if (!session_->Alive()) return;
    session_->WaitForEnd();
    Deliver();
}
