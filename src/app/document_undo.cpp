// The document's Undo and Redo: the whole state taken before each command
// and put back by Undo (undo_stack.h), the run taken as one command from Go
// to its end, and the version that tells whether the state is the one last
// opened or saved.
#include "app/document.h"
#include "app/document_undo_step.h"

#include "app/undo_labels.h"

#include <algorithm>

DocumentSnapshot Document::Capture() const {
    DocumentSnapshot s;
    s.sim = sim_;
    s.record = record_;
    s.switches = switches_;
    s.figure = figure_;
    s.currentFileName = currentFileName_;
    s.shownName = shownName_;
    s.goOn = goOn_;
    // During a run "0" is off only until the run stops.
    s.nullOn = Running() ? true : nullOn_;
    s.version = version_;
    return s;
}

void Document::PutBack(const DocumentSnapshot& s) {
    const std::uint8_t stop = sim_.StopFlag;
    sim_ = s.sim;
    sim_.StopFlag = stop;
    record_ = s.record;
    switches_ = s.switches;
    figure_ = s.figure;
    currentFileName_ = s.currentFileName;
    version_ = s.version;
    SetCommands(s.goOn, s.nullOn);
    ShowFileName(s.shownName);
    PutInPlace({.source = StateSource::Undo, .spiral = figure_.SpiralMode, .stepReset = true, .parameters = true, .switches = true});
}

Document::UndoStep::UndoStep(Document& d, std::string label) : d_(d), label_(std::move(label)), before_(d.Capture()) {}

Document::UndoStep::~UndoStep() {
    // A command that failed half way has changed what it changed before
    // the failure: that much is undoable too.
    if (done_) return;
    try {
        Done();
    } catch (...) {
    }
}

bool Document::UndoStep::Done() {
    if (done_) return false;
    done_ = true;
    return d_.Commit(label_, before_);
}

bool Document::Commit(const std::string& label, const DocumentSnapshot& before) {
    if (SameState(before, Capture())) return false;
    if (runBefore_) {
        // During a run: the run so far is one entry, the command the next,
        // and the rest of the run another. The run counts on from its own
        // count, whatever the command set.
        if (!SameState(*runBefore_, before)) undo_.Push(undo_label::Run(RunStepsTo(before.sim.StepCounter)), *runBefore_);
        runStartStep_ = before.sim.StepCounter;
    }
    undo_.Push(label, before);
    NewVersion();
    if (runBefore_) runBefore_ = Capture();
    Notify([](DocumentListener& l) { l.UndoChanged(); });
    return true;
}

std::int64_t Document::RunStepsTo(std::int32_t step) const {
    return std::max<std::int64_t>(0, static_cast<std::int64_t>(step) - runStartStep_);
}

void Document::NewVersion() { version_ = ++lastVersion_; }

void Document::MarkSaved() {
    if (savedVersion_ == version_) return;
    savedVersion_ = version_;
    Notify([](DocumentListener& l) { l.UndoChanged(); });
}

void Document::RunStarts() {
    runBefore_ = Capture();
    runStartStep_ = sim_.StepCounter;
}

void Document::StateMoved() {
    const bool was = Modified();
    NewVersion();
    if (!was) Notify([](DocumentListener& l) { l.UndoChanged(); });
}

void Document::RunEnds() {
    if (!runBefore_) return;
    if (!SameState(*runBefore_, Capture())) undo_.Push(undo_label::Run(RunStepsTo(sim_.StepCounter)), *runBefore_);
    runBefore_.reset();
    Notify([](DocumentListener& l) { l.UndoChanged(); });
    Notify([](DocumentListener& l) { l.CommandsChanged(); });
}

bool Document::Undo() {
    if (!Enabled().undo) return false;
    PutBack(undo_.Undo(Capture()));
    Notify([](DocumentListener& l) { l.UndoChanged(); });
    return true;
}

bool Document::Redo() {
    if (!Enabled().redo) return false;
    PutBack(undo_.Redo(Capture()));
    Notify([](DocumentListener& l) { l.UndoChanged(); });
    return true;
}
