// The document's operations: every new state ends in PutInPlace; runs,
// recording and the preview keep the rules of the window they serve.
#include "app/document.h"
#include "app/document_between.h"
#include "app/document_undo_step.h"
#include "app/file_errors.h"

#include <algorithm>
#include <cctype>

#include "app/run_session.h"
#include "app/state_io.h"
#include "app/undo_labels.h"
#include "history/history_recorder.h"
#include "persist/comment_file.h"
#include "persist/io_error.h"
#include "persist/start_file.h"
#include "persist/state_file.h"

namespace {

const char* const kSpiralName = "ZezozeDedezi";
const char* const kSquareShown = "The easy square";
const char* const kSquareName = "This is a stabil structur of taons";

// The program's own refusals of a file that holds no text or state for it
// (no regular file, too large); the message then names the file.
bool IsRefusal(const IoError& e) { return e.code == kIoNotRegularFile || e.code == kIoFileTooLarge; }

// The error names the file; code, text and errno are kept.
IoError Naming(const std::string& path, const IoError& e) {
    IoError named = e;
    named.path = path;
    return named;
}

}  // namespace

Document::Document() : shownName_("File Name"), session_(std::make_unique<RunSession>()) {}
// A run must not outlive its document: the session stops and joins it.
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
    currentFileName_ = name;
    ShowFileName(shown);
}

void Document::ShowFileName(const std::string& shown) {
    shownName_ = shown;
    Notify([&](DocumentListener& l) { l.FileNameChanged(shown); });
}

void Document::RememberInStartFile() {
    startLine_ = currentFileName_;
    WriteStartFile(startFile_, startLine_);
}

void Document::LoadComment() {
    const std::string name = CommentFileName(currentFileName_);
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
    figure_.SpiralMode = change.spiral;
    // Undo puts back Go and "0" as they were.
    if (change.source != StateSource::StartUp && change.source != StateSource::Undo)
        SetCommands(!change.spiral, !change.spiral);
    Notify([&](DocumentListener& l) { l.StateReplaced(change); });
}

void Document::StartUp(const std::string& startFile) {
    figure_.SpiralMode = true;
    sim_.TaonCount = kMaxTaons;
    figure_.FigureKind = 1;
    // Whatever fails, the state the rules give is in place and no run is
    // under way; then the failure is reported.
    auto done = [this] {
        // The start is the state nothing can be undone before, as opened.
        undo_.Clear();
        NewVersion();
        savedVersion_ = version_;
        sim_.StopFlag = 1;
        PutInPlace({.source = StateSource::StartUp, .spiral = figure_.SpiralMode, .parameters = true});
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
    startFile_ = startFile;
    auto spiral = [&] {
        BuildFigure(sim_, figure_);
        currentFileName_ = kSpiralName;
    };
    if (!CanOpenForReading(startFile_)) {
        EnsureStartFile(startFile_);
        spiral();
        return;
    }
    try {
        startLine_ = ReadStartFile(startFile_);
    } catch (const IoError& e) {
        // A StartFile that holds no path is reported; the start is that of
        // a missing StartFile.
        if (!IsRefusal(e)) throw;
        spiral();
        throw Naming(startFile_, e);
    }
    if (startLine_.empty()) {
        spiral();
        return;
    }
    figure_.SpiralMode = false;
    SetCommands(true, nullOn_);
    SetFileName(startLine_, startLine_);
    if (!CanOpenForReading(currentFileName_)) {
        BuildFigure(sim_, figure_);
        ShowFileName(kSquareShown);
        return;
    }
    try {
        AboutFile(currentFileName_, [&] { LoadStateFile(currentFileName_, sim_, record_); });
    } catch (const IoError& e) {
        // A pipe, device or folder in its place is reported; the start is
        // that of a state file that cannot be opened.
        if (!IsRefusal(e)) throw;
        BuildFigure(sim_, figure_);
        ShowFileName(kSquareShown);
        throw Naming(currentFileName_, e);
    }
    LoadComment();
}

bool Document::Open(const std::string& path) {
    Between held(*this);
    if (!Enabled().open) return false;
    UndoStep step(*this, undo_label::Open(path));
    // Everything Open changes before the file is read comes back when the
    // read fails: the state is still the one loaded before, and Save must go
    // on writing its file (or nothing, in spiral mode), not the file that
    // failed to load.
    const std::string loadedName = currentFileName_, loadedStart = startLine_, loadedShown = shownName_;
    const bool loadedSpiral = figure_.SpiralMode, loadedGo = goOn_, loadedNull = nullOn_;
    figure_.SpiralMode = false;
    SetCommands(true, true);
    SetFileName(path, path);
    TaonFileRecord read;
    try {
        AboutFile(currentFileName_, [&] { ReadStateFile(currentFileName_, read); });
        RememberInStartFile();
    } catch (...) {
        figure_.SpiralMode = loadedSpiral;
        startLine_ = loadedStart;
        SetFileName(loadedName, loadedShown);
        SetCommands(loadedGo, loadedNull);
        throw;
    }
    // The history of the file before holds its run alone.
    EndRecordingFor(path);
    record_ = read;
    UnpackTaonRecord(sim_, record_);
    sim_.StepCounter = 0;
    PutInPlace({.source = StateSource::Open, .stepReset = true, .parameters = true});
    step.Done();
    MarkSaved();
    LoadComment();
    return true;
}

void Document::NewAccepted() {
    ShowFileName(currentFileName_);
    sim_.StepCounter = 0;
    PutInPlace({.source = StateSource::New, .stepReset = true, .parameters = true});
}

// ---- The editor and the panel ----

bool ParameterEdit::Complete() const {
    for (const auto& v : values)
        if (!v) return false;
    return true;
}

void Document::CommitTaon(const TaonEdit& e) {
    Between held(*this);
    if (e.slot < 1 || e.slot > kMaxTaons) return;
    UndoStep step(*this, undo_label::EditTaon(e.slot));
    const int k = e.slot;
    const bool shown = !figure_.SpiralMode;  // Shown* holds the spiral's points otherwise
    // Every copy of the slot is written, so that neither a Cancel nor the
    // next step brings the old values back.
    const std::optional<Ext80>* in[] = {&e.x, &e.y, &e.z, &e.u, &e.v, &e.w};
    Ext80* pos[] = {&sim_.PosX[k], &sim_.PosY[k], &sim_.PosZ[k], &sim_.VelX[k], &sim_.VelY[k], &sim_.VelZ[k]};
    Ext80* next[] = {&sim_.NewPosX[k], &sim_.NewPosY[k], &sim_.NewPosZ[k],
                     &sim_.NewVelX[k], &sim_.NewVelY[k], &sim_.NewVelZ[k]};
    Ext80* seen[] = {&sim_.ShownX[k], &sim_.ShownY[k], &sim_.ShownZ[k], nullptr, nullptr, nullptr};
    for (int i = 0; i < 6; ++i) {
        if (!*in[i]) return;
        *pos[i] = *next[i] = **in[i];
        if (shown && seen[i]) *seen[i] = **in[i];
    }
    if (e.present) sim_.Present[k] = *e.present ? 1 : 0;
}

bool Document::ApplyParameters(const ParameterEdit& p) {
    Ext80* to[] = {&sim_.dt, &sim_.A1, &sim_.B1, &sim_.A2, &sim_.B2, &sim_.C2,
                   &sim_.D2, &sim_.A3, &sim_.B3, &sim_.C3, &sim_.D3};
    for (int i = 0; i < 11; ++i) {
        if (!p.values[i]) return false;
        *to[i] = *p.values[i];
    }
    return true;
}

bool Document::AcceptEdits(const std::string& path, const ParameterEdit& p) {
    Between held(*this);
    // Stopped half way, it changed the parameters only.
    UndoStep step(*this, undo_label::kParameters);
    if (!p.Complete()) {
        ApplyParameters(p);  // up to the first missing value; nothing written
        return false;
    }
    // A new state file: the recording of the state before ends first.
    EndRecordingFor(path);
    ApplyParameters(p);
    PackTaonRecord(sim_, record_);
    WriteStateFile(path, record_);
    WriteStartFile(startFile_.empty() ? StartFilePath() : startFile_, path);
    currentFileName_ = startLine_ = path;
    const int n = std::clamp(sim_.TaonCount, 0, kMaxTaons);
    for (int k = 1; k <= n; ++k) {
        if (!sim_.Present[k]) continue;
        sim_.ShownX[k] = sim_.NewPosX[k] = sim_.PosX[k];
        sim_.ShownY[k] = sim_.NewPosY[k] = sim_.PosY[k];
        sim_.ShownZ[k] = sim_.NewPosZ[k] = sim_.PosZ[k];
        sim_.NewVelX[k] = sim_.VelX[k];
        sim_.NewVelY[k] = sim_.VelY[k];
        sim_.NewVelZ[k] = sim_.VelZ[k];
    }
    NewAccepted();
    step.SetLabel(undo_label::kNew);
    step.Done();
    MarkSaved();
    return true;
}

bool Document::SaveCopy(const std::string& path, const ParameterEdit& p) {
    Between held(*this);
    UndoStep step(*this, undo_label::kParameters);
    if (!ApplyParameters(p)) return false;
    PackTaonRecord(sim_, record_);
    WriteStateFile(path, record_);
    return true;
}

void Document::SetDt(Ext80 dt) {
    Between held(*this);
    if (!Enabled().editState) return;
    UndoStep step(*this, undo_label::kDt);
    sim_.dt = dt;
}

void Document::SetSwitches(const StepSwitches& sw) {
    Between held(*this);
    if (preview_) return;
    UndoStep step(*this, undo_label::Switches(switches_, sw));
    switches_ = sw;
}

void Document::SaveComment(const std::vector<std::string>& lines) const {
    SaveCommentLines(CommentFileName(currentFileName_), lines);
}


bool Document::Taons() {
    Between held(*this);
    UndoStep step(*this, undo_label::kTaons);
    figure_.SpiralMode = false;
    SetCommands(true, true);
    if (!CanOpenForReading(startFile_)) return false;
    startLine_ = ReadStartFile(startFile_);
    if (startLine_.empty()) {
        BuildFigure(sim_, figure_);
        currentFileName_ = kSquareName;
        PutInPlace({.source = StateSource::Taons});
        ShowFileName(currentFileName_);
        return true;
    }
    SetFileName(startLine_, startLine_);
    if (!CanOpenForReading(currentFileName_)) {
        // No message and no drawing here: the next repaint draws the square.
        BuildFigure(sim_, figure_);
        PutInPlace({.source = StateSource::Taons, .drawLater = true});
        return true;
    }
    AboutFile(currentFileName_, [&] { LoadStateFile(currentFileName_, sim_, record_); });
    PutInPlace({.source = StateSource::Taons});
    step.Done();
    MarkSaved();  // the state of the file named in the StartFile
    return true;
}

void Document::Spiral() {
    Between held(*this);
    UndoStep undo(*this, undo_label::kSpiral);
    figure_.SpiralMode = true;
    BuildFigure(sim_, figure_);
    PutInPlace({.source = StateSource::Spiral, .spiral = true});
}

void Document::Restore(const TaonFileRecord& r, std::int32_t step, const StepSwitches& sw) {
    Between held(*this);
    EndPreview();
    UndoStep undo(*this, undo_label::Restore(step));
    // As Open does with a record read from a file.
    record_ = r;
    UnpackTaonRecord(sim_, record_);
    sim_.StepCounter = step;
    switches_ = sw;
    PutInPlace({.source = StateSource::Restore, .stepReset = true, .parameters = true, .switches = true});
}

// ---- Saving ----

void Document::Save() {
    Between held(*this);
    if (figure_.SpiralMode || preview_) return;
    SaveStateFile(currentFileName_, sim_, record_);
    MarkSaved();
}

void Document::SaveAs(const std::string& path) {
    Between held(*this);
    const bool renamed = path != currentFileName_;
    SetFileName(path, path);
    SaveStateFile(currentFileName_, sim_, record_);
    MarkSaved();
    RememberInStartFile();
    // The runs of the state under its new name go into its own history.
    if (renamed) EndRecordingFor(path);
}

bool Document::NullVelocity() {
    Between held(*this);
    if (figure_.SpiralMode || Running() || preview_) return false;
    UndoStep step(*this, undo_label::kNullVelocity);
    const int n = std::clamp(sim_.TaonCount, 0, kMaxTaons);
    for (int k = 1; k <= n; ++k) {
        sim_.VelX[k] = sim_.VelY[k] = sim_.VelZ[k] = 0;
        sim_.NewVelX[k] = sim_.NewVelY[k] = sim_.NewVelZ[k] = 0;
    }
    Notify([](DocumentListener& l) { l.VelocitiesNulled(); });
    return true;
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

void Document::DrawShown(const std::function<void(const SimState&, const FigureState&)>& draw) const {
    static const FigureState taonsShown{};  // a previewed snapshot is never the spiral
    if (preview_) draw(preview_->state, taonsShown);
    else draw(sim_, figure_);
}

void Document::KeepTurnedFigure(const SimState& turned) {
    // Only the spiral's points, and only while the spiral is the live state.
    if (preview_ || !figure_.SpiralMode) return;
    sim_.ShownX = turned.ShownX;
    sim_.ShownY = turned.ShownY;
    sim_.ShownZ = turned.ShownZ;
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
    // Not during a run, until its end is delivered (the run is then one
    // entry), nor over a preview or a playback (which previews).
    const bool undoable = stopped && live && !WorkerAlive();
    e.undo = undoable && undo_.CanUndo();
    e.redo = undoable && undo_.CanRedo();
    return e;
}

std::string HistoryNameFor(const Document& d) {
    const std::string& cur = d.CurrentFileName();
    if (d.SpiralMode() || cur.size() <= 5) return {};
    std::string ext = cur.substr(cur.size() - 5);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".mrv1") return {};
    return cur.substr(0, cur.size() - 5) + ".mrvh";
}
