// The document's operations: every new state ends in PutInPlace; runs,
// recording and the preview keep the rules of the window they serve.
#include "app/document.h"

#include <algorithm>
#include <cctype>

#include "app/state_io.h"
#include "core/time_step.h"
#include "history/history_recorder.h"
#include "persist/comment_file.h"
#include "persist/io_error.h"
#include "persist/start_file.h"

namespace {

const char* const kSpiralName = "ZezozeDedezi";
const char* const kSquareShown = "The easy square";
const char* const kSquareName = "This is a stabil structur of taons";

// The program's own refusals of a file that holds no text or state for it
// (no regular file, too large); the message then names the file.
bool IsRefusal(const IoError& e) { return e.code == kIoNotRegularFile || e.code == kIoFileTooLarge; }

IoError Naming(const std::string& path, const IoError& e) { return IoError(e.code, path + ": " + e.what()); }

}  // namespace

Document::Document() = default;
Document::~Document() = default;

void Document::AddListener(DocumentListener* l) { listeners_.push_back(l); }

void Document::RemoveListener(DocumentListener* l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

void Document::Notify(const std::function<void(DocumentListener&)>& f) {
    // A listener may remove itself while told.
    const std::vector<DocumentListener*> now = listeners_;
    for (DocumentListener* l : now)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) f(*l);
}

void Document::SetFileName(const std::string& name, const std::string& shown) {
    CurrentFileName = name;
    Notify([&](DocumentListener& l) { l.FileNameChanged(shown); });
}

void Document::RememberInStartFile() {
    StartLine = CurrentFileName;
    WriteStartFile(StartFile, StartLine);
}

void Document::LoadComment() {
    const std::string name = CommentFileName(CurrentFileName);
    std::optional<std::vector<std::string>> lines;
    try {
        lines = LoadCommentLines(name);
    } catch (const IoError& e) {
        if (!IsRefusal(e)) throw;
        throw Naming(name, e);
    }
    if (lines) Notify([&](DocumentListener& l) { l.CommentLoaded(*lines); });
}

// ---- A new state in place ----

void Document::PutInPlace(const StateChange& change) {
    Figure.SpiralMode = change.spiral;
    if (change.source != StateSource::StartUp) SetCommands(!change.spiral, !change.spiral);
    Notify([&](DocumentListener& l) { l.StateReplaced(change); });
}

void Document::StartUp(const std::string& startFile) {
    Figure.SpiralMode = true;
    Sim.TaonCount = kMaxTaons;
    Figure.FigureKind = 1;
    // Whatever fails, the state the rules give is in place and no run is
    // under way; then the failure is reported.
    auto done = [this] {
        Sim.StopFlag = 1;
        PutInPlace({StateSource::StartUp, Figure.SpiralMode, false, true, false, false});
    };
    try {
        LoadStartState(startFile);
    } catch (...) {
        done();
        throw;
    }
    done();
}

void Document::LoadStartState(const std::string& startFile) {
    StartFile = startFile;
    auto spiral = [&] {
        BuildFigure(Sim, Figure);
        CurrentFileName = kSpiralName;
    };
    if (!CanOpenForReading(StartFile)) {
        EnsureStartFile(StartFile);
        spiral();
        return;
    }
    try {
        StartLine = ReadStartFile(StartFile);
    } catch (const IoError& e) {
        // A StartFile that holds no path is reported; the start is that of
        // a missing StartFile.
        if (!IsRefusal(e)) throw;
        spiral();
        throw Naming(StartFile, e);
    }
    if (StartLine.empty()) {
        spiral();
        return;
    }
    Figure.SpiralMode = false;
    SetCommands(true, nullOn_);
    SetFileName(StartLine, StartLine);
    if (!CanOpenForReading(CurrentFileName)) {
        BuildFigure(Sim, Figure);
        Notify([](DocumentListener& l) { l.FileNameChanged(kSquareShown); });
        return;
    }
    try {
        LoadStateFile(CurrentFileName, Sim, Record);
    } catch (const IoError& e) {
        // A pipe, device or folder in its place is reported; the start is
        // that of a state file that cannot be opened.
        if (!IsRefusal(e)) throw;
        BuildFigure(Sim, Figure);
        Notify([](DocumentListener& l) { l.FileNameChanged(kSquareShown); });
        throw Naming(CurrentFileName, e);
    }
    LoadComment();
}

void Document::Open(const std::string& path) {
    // A file opened from outside the menus (a drop, the command line) ends
    // a preview: what is opened is shown.
    EndPreview();
    Figure.SpiralMode = false;
    SetCommands(true, true);
    const std::string loadedName = CurrentFileName, loadedStart = StartLine;
    SetFileName(path, path);
    try {
        ReadStateFile(CurrentFileName, Record);
        RememberInStartFile();
    } catch (...) {
        // The state is still the one loaded before: Save must go on writing
        // its file, not replace the file that failed to load.
        CurrentFileName = loadedName;
        StartLine = loadedStart;
        throw;
    }
    UnpackTaonRecord(Sim, Record);
    Sim.StepCounter = 0;
    PutInPlace({StateSource::Open, false, true, true, false, false});
    LoadComment();
}

void Document::NewAccepted() {
    Notify([&](DocumentListener& l) { l.FileNameChanged(CurrentFileName); });
    Sim.StepCounter = 0;
    PutInPlace({StateSource::New, false, true, true, false, false});
}

bool Document::Taons() {
    Figure.SpiralMode = false;
    SetCommands(true, true);
    if (!CanOpenForReading(StartFile)) return false;
    StartLine = ReadStartFile(StartFile);
    if (StartLine.empty()) {
        BuildFigure(Sim, Figure);
        CurrentFileName = kSquareName;
        PutInPlace({StateSource::Taons, false, false, false, false, false});
        Notify([&](DocumentListener& l) { l.FileNameChanged(CurrentFileName); });
        return true;
    }
    SetFileName(StartLine, StartLine);
    if (!CanOpenForReading(CurrentFileName)) {
        // No message and no drawing here: the next repaint draws the square.
        BuildFigure(Sim, Figure);
        PutInPlace({StateSource::Taons, false, false, false, false, true});
        return true;
    }
    LoadStateFile(CurrentFileName, Sim, Record);
    PutInPlace({StateSource::Taons, false, false, false, false, false});
    return true;
}

void Document::Spiral() {
    Figure.SpiralMode = true;
    BuildFigure(Sim, Figure);
    PutInPlace({StateSource::Spiral, true, false, false, false, false});
}

void Document::Restore(const TaonFileRecord& r, std::int32_t step, const StepSwitches& sw) {
    EndPreview();
    // As Open does with a record read from a file.
    Record = r;
    UnpackTaonRecord(Sim, Record);
    Sim.StepCounter = step;
    Switches = sw;
    PutInPlace({StateSource::Restore, false, true, true, true, false});
}

// ---- Saving ----

void Document::Save() {
    if (Figure.SpiralMode || preview_) return;
    SaveStateFile(CurrentFileName, Sim, Record);
}

void Document::SaveAs(const std::string& path) {
    SetFileName(path, path);
    SaveStateFile(CurrentFileName, Sim, Record);
    RememberInStartFile();
}

bool Document::NullVelocity() {
    if (Figure.SpiralMode || Running() || preview_) return false;
    const int n = std::clamp(Sim.TaonCount, 0, kMaxTaons);
    for (int k = 1; k <= n; ++k) {
        Sim.VelX[k] = Sim.VelY[k] = Sim.VelZ[k] = 0;
        Sim.NewVelX[k] = Sim.NewVelY[k] = Sim.NewVelZ[k] = 0;
    }
    Notify([](DocumentListener& l) { l.VelocitiesNulled(); });
    return true;
}

// ---- Recording ----

void Document::RecordingFailed(const std::string& why) {
    if (recorder_) {
        try {
            recorder_->Flush();
        } catch (const std::exception&) {
            // The first failure is the one reported.
        }
        recorder_.reset();
    }
    Notify([&](DocumentListener& l) { l.RecordingStopped(why); });
}

template <class F>
void Document::Recording(F f, bool now) {
    if (!recorder_) return;
    try {
        f(*recorder_);
    } catch (const std::exception& e) {
        RecordingFailed(e.what());
    }
    Notify([&](DocumentListener& l) { l.RecordingChanged(now); });
}

void Document::StartRecording(const std::string& path, std::int64_t every, StartRule rule) {
    try {
        recorder_ = std::make_unique<HistoryRecorder>(path, every);
        startRule_ = rule;
        // Switched on during a run: the state between two steps is the start.
        if (Running()) StartRecordedRun();
    } catch (...) {
        recorder_.reset();
        Notify([](DocumentListener& l) { l.RecordingChanged(true); });
        throw;
    }
    Notify([](DocumentListener& l) { l.RecordingChanged(true); });
}

// The starting point is committed at once: it is kept even if the run's
// first batch fails.
void Document::StartRecordedRun() {
    if (StartRun) recorder_ = StartRun(std::move(recorder_), Sim.StepCounter, Sim, Switches, Record);
    else recorder_->Start(Sim.StepCounter, Sim, Switches, startRule_, Record);
}

std::string Document::StopRecording() {
    std::string failure;
    if (recorder_) {
        try {
            recorder_->Flush();
        } catch (const std::exception& e) {
            failure = e.what();
        }
        recorder_.reset();
    }
    Notify([](DocumentListener& l) { l.RecordingChanged(true); });
    return failure;
}

// ---- Runs ----

void Document::Stop() {
    if (!Running()) return;
    Sim.StopFlag = 1;
    Notify([](DocumentListener& l) { l.RunningChanged(false); });
    SetCommands(goOn_, true);
}

RunOutcome Document::Run(const RunRequest& request) {
    RunOutcome out;
    if (preview_ || Running()) return out;
    Sim.StopFlag = 0;
    Notify([](DocumentListener& l) { l.RunningChanged(true); });
    SetCommands(goOn_, false);
    struct Ended {
        Document* d;
        ~Ended() {
            d->Notify([](DocumentListener& l) { l.RunEnded(); });
        }
    } ended{this};
    // The run counts on from the step it started at, whatever is put in
    // place while it runs.
    std::int32_t count = Sim.StepCounter;
    if (recorder_) {
        try {
            StartRecordedRun();
        } catch (const std::exception& e) {
            RecordingFailed(e.what());
        }
        Notify([](DocumentListener& l) { l.RecordingChanged(true); });
    }
    StepSwitches lastSw = Switches;  // those of the last completed step, for the history
    auto endRecording = [&] {
        Recording(
            [&](HistoryRecorder& r) {
                r.Mark(Sim.StepCounter, Sim, lastSw, Record);
                r.Flush();
            },
            true);
    };
    for (;;) {
        if (request.maxSteps && out.steps >= *request.maxSteps) {
            endRecording();
            Stop();
            return out;
        }
        count = static_cast<std::int32_t>(static_cast<std::uint32_t>(count) + 1u);
        const StepSwitches sw = Switches;
        try {
            TimeStep(Sim, sw, request.threads);
        } catch (const std::exception& e) {
            // The state stays as after the last completed step; the run
            // keeps its running look until the next Stop.
            endRecording();
            out.fault = e.what();
            Notify([&](DocumentListener& l) { l.RunFault(*out.fault); });
            return out;
        }
        Sim.StepCounter = count;
        ++out.steps;
        lastSw = sw;
        Recording([&](HistoryRecorder& r) { r.AfterStep(count, Sim, sw, Record); }, false);
        Notify([](DocumentListener& l) { l.StepDone(); });
        if (request.betweenSteps) request.betweenSteps();
        if (Sim.StopFlag || (request.abandon && request.abandon())) {
            endRecording();
            return out;
        }
    }
}

// ---- Preview ----

void Document::SetCommands(bool go, bool null) {
    goOn_ = go;
    nullOn_ = null;
    Notify([](DocumentListener& l) { l.CommandsChanged(); });
}

void Document::BeginPreview(const SimState& s, const StepSwitches& sw, std::int64_t step) {
    // A run stops as with the Stop click: after the step under way.
    Stop();
    preview_ = std::make_unique<Preview>(Preview{s, sw, step});
    Notify([](DocumentListener& l) { l.PreviewChanged(); });
}

void Document::EndPreview() {
    if (!preview_) return;
    preview_.reset();
    Notify([](DocumentListener& l) { l.PreviewChanged(); });
}

EnabledCommands Document::Enabled() const {
    const bool live = !preview_;  // a preview hides the live state: nothing may change or save it
    const bool stopped = !Running();
    EnabledCommands e;
    e.go = goOn_ && live;
    e.nullVelocity = nullOn_ && live;
    e.figures = stopped && live;
    e.images = stopped;
    e.open = e.newState = e.save = e.saveAs = live;
    e.editState = live;
    return e;
}

std::string HistoryNameFor(const Document& d) {
    const std::string& cur = d.CurrentFileName;
    if (d.Figure.SpiralMode || cur.size() <= 5) return {};
    std::string ext = cur.substr(cur.size() - 5);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".mrv1") return {};
    return cur.substr(0, cur.size() - 5) + ".mrvh";
}
