// The document under the windows: the simulation state with its file names,
// the record every state file goes through, the run switches, the history
// recording and the preview of a snapshot; the operations on them (open,
// new, save, the figures, null velocity, restore, run, record); and the
// listeners told what happened. No Qt: a window turns user actions into
// these calls and redraws from the notifications.
//
// Every way a new state comes into place (start-up, Open, New, the Taons
// and Spiral commands, a restored snapshot) ends in one function,
// PutInPlace, and one notification, StateReplaced, which says what to show.
//
// The document is the only writer of its data: the fields are private,
// windows read them through the accessors and change them only through the
// commands below. Which commands can be used now is one function,
// Enabled(); the commands that change the state refuse when it says no.
//
// A run's steps are done by the run engine on a worker thread, on its own
// copy of the state (RunThread). The document's thread takes what the
// worker did when woken (Deliver) and tells the listeners there. Every
// command that reads or changes the state during a run holds the worker
// between two steps, catches up with it, does its work and hands the state
// back: the command sees and leaves the state between two steps, as if the
// run had waited for it.
//
// Limits: every call comes from one thread, the document's; the
// listeners are told on it. Without a wake (SetWake), Run does the steps on
// the calling thread and tells the listeners after every step. File errors
// are thrown (IoError, HistoryError) after the document is left as the
// operation's rules say; the caller reports them. The view (camera, trails)
// is not the document's.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/recording_question.h"
#include "app/shown_positions.h"
#include "app/undo_stack.h"
#include "core/sim_state.h"
#include "figures/figures.h"
#include "persist/taon_record.h"

// What brought a new state into place; the window's drawing and boxes
// follow from it (see StateChange).
// Undo: a state put back by Undo or Redo.
enum class StateSource { StartUp, Open, New, Taons, Spiral, Restore, Undo };

struct StateChange {
    StateSource source = StateSource::Open;
    bool spiral = false;         // the spiral figure is shown, not taons
    bool stepReset = false;      // the step counter was set (0, or the snapshot's step)
    bool parameters = false;     // dt and the parameters are to be shown again
    bool switches = false;       // the run switches were set (a restored snapshot)
    bool drawLater = false;      // drawn by the next repaint, not now (the easy square of Taons)
};

// A snapshot shown instead of the live state: nothing the user does while
// it is shown changes or saves the live state.
struct Preview {
    SimState state;
    StepSwitches switches;
    std::int64_t step = 0;
};

class DocumentListener {
public:
    virtual ~DocumentListener() = default;
    // The file name changed; `shown` is the text the file name box shows.
    virtual void FileNameChanged(const std::string& /*shown*/) {}
    virtual void StateReplaced(const StateChange& /*change*/) {}
    // A run starts (true) or is told to stop (false).
    virtual void RunningChanged(bool /*running*/) {}
    // After a run's steps: every step when the steps are done on the
    // calling thread, the latest one as often as the document's thread is
    // woken otherwise (StepsBetween has the positions of the ones between).
    virtual void StepDone() {}
    // A step failed; the state is that of the last completed step. Told
    // before RunEnded.
    virtual void RunFault(const std::string& /*message*/) {}
    // However the run ended.
    virtual void RunEnded() {}
    // The recording started, stopped, or recorded a snapshot (`now`: false
    // after a step, where a listener may wait before it shows the count).
    virtual void RecordingChanged(bool /*now*/) {}
    // A recording failure stopped the recording.
    virtual void RecordingStopped(const std::string& /*why*/) {}
    // A new state file (Open, a drop, New, Save As) ended the recording into
    // the history of the file before; `note` names it and says where the
    // next run records.
    virtual void RecordingEnded(const std::string& /*note*/) {}
    // The commentary of the state file just loaded, line by line.
    virtual void CommentLoaded(const std::vector<std::string>& /*lines*/) {}
    // What Enabled() gives may have changed.
    virtual void CommandsChanged() {}
    // A preview began, changed snapshot or ended.
    virtual void PreviewChanged() {}
    // The null velocity was applied to the live state.
    virtual void VelocitiesNulled() {}
    // The Undo or Redo list changed, or whether the state is modified.
    virtual void UndoChanged() {}
};

// Which commands can be used now. One function of the document decides it.
struct EnabledCommands {
    bool go = false;            // Go (Stop while running)
    bool nullVelocity = false;  // "0"
    bool figures = false;       // "Taons" and "Spiral"
    bool images = false;        // the "Show Images" submenu
    bool open = false, newState = false, save = false, saveAs = false;
    bool editState = false;     // the dt box, the mode buttons and the switches
    bool undo = false, redo = false;  // Edit > Undo and Redo
};

struct RunRequest {
    // Steps to do at most; none: until stopped.
    std::optional<std::int64_t> maxSteps;
    int threads = 0;  // 0: all cores
    // The shown positions of up to this many steps between two StepDone
    // notifications are kept (StepsBetween); 0: none.
    int keepPositions = 0;
};

struct RunOutcome {
    std::int64_t steps = 0;             // steps completed
    std::optional<std::string> fault;   // the failing step's message
};

// The history being recorded, as the document's thread knows it.
struct RecordingInfo {
    std::string path;
    std::int64_t every = 1;
    std::int64_t snapshots = 0;  // in the file, as of the last delivery
};

// One slot as the editor's "Yes" commits it: position, velocity and
// presence. Values are taken over in this order up to the first one
// missing (a box that held no number), so that what came before it stays.
struct TaonEdit {
    int slot = 0;  // 1..60; another number commits nothing
    std::optional<Ext80> x, y, z, u, v, w;
    std::optional<bool> present;
};

// dt and the ten parameters as the editor takes them over, in the order
// dt, A1, B1, A2, B2, C2, D2, A3, B3, C3, D3, up to the first one missing.
struct ParameterEdit {
    std::optional<Ext80> values[11];
    bool Complete() const;
};

class HistoryRecorder;
class RunSession;
struct RunFrame;

class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // ---- What the windows read ----
    const SimState& Sim() const { return sim_; }
    const FigureState& Figure() const { return figure_; }
    bool SpiralMode() const { return figure_.SpiralMode; }
    const std::string& CurrentFileName() const { return currentFileName_; }  // the path Save writes
    // The path last read from or written to the StartFile.
    const std::string& StartLine() const { return startLine_; }
    const std::string& StartFile() const { return startFile_; }  // where the StartFile lives
    // Zero at start; every load reads into it and every save and snapshot
    // packs into it, so the padding of the last file read is written again.
    const TaonFileRecord& Record() const { return record_; }
    // The switches the next step uses (mode, group outs, Cool, Blockade).
    const StepSwitches& Switches() const { return switches_; }

    void AddListener(DocumentListener* l);
    void RemoveListener(DocumentListener* l);

    // ---- A new state in place ----
    // The starting state through the StartFile at `startFile`: a missing or
    // empty StartFile gives the spiral, a path that opens gives that file's
    // state, one that does not the easy square. Throws IoError (the state
    // is then the one the rules give; the message names the file).
    void StartUp(const std::string& startFile);
    // Reads the state file: the one entry for File > Open, a file named on
    // the command line or dropped. Does nothing (false) when Enabled() says
    // Open is off (a preview). A failed read keeps everything as it was:
    // the state, the names, spiral mode and the commands. Throws IoError.
    bool Open(const std::string& path);
    // ---- The editor ----
    // "Yes": one slot, every copy of it (Shown* only outside spiral mode).
    void CommitTaon(const TaonEdit& e);
    // OK: the parameters, then the state written to `path`, which becomes
    // the current file and the StartFile's path; the copies of every present
    // slot brought into line; then shown as New shows it. Nothing is written
    // when a parameter is missing (false). Throws IoError (the names and
    // copies then stay as they were).
    bool AcceptEdits(const std::string& path, const ParameterEdit& p);
    // The editor's Save As: the parameters, then a copy written to `path`;
    // the names stay. False when a parameter is missing. Throws IoError.
    bool SaveCopy(const std::string& path, const ParameterEdit& p);

    // ---- The panel ----
    void SetDt(Ext80 dt);
    // The run switches as the buttons show them; ignored during a preview.
    void SetSwitches(const StepSwitches& sw);
    // The commentary memo's lines into the comment file of the current
    // state file. Throws IoError.
    void SaveComment(const std::vector<std::string>& lines) const;
    // "Taons": the state named in the StartFile again, or the easy square.
    // Returns false (nothing loaded) when the StartFile cannot be opened.
    bool Taons();
    void Spiral();
    // A snapshot becomes the live state: record, step and switches.
    void Restore(const TaonFileRecord& r, std::int32_t step, const StepSwitches& sw);

    // ---- Saving ----
    // Save: writes CurrentFileName (nothing in spiral mode or over a
    // preview). Throws IoError.
    void Save();
    // Save As and the null velocity's save: the new name, the file, then the
    // StartFile. Throws IoError.
    void SaveAs(const std::string& path);

    // Zeroes every velocity of the live state; false when the command does
    // nothing (spiral shown, a run under way, a preview shown).
    bool NullVelocity();

    // ---- Runs ----
    // Steps from the current step until stopped, maxSteps done or a fault.
    // Nothing happens while a preview is shown. With a wake set the steps
    // go on a worker thread and Run returns at once (its outcome is then
    // empty; the listeners hear of it); without, Run returns at the end.
    RunOutcome Run(const RunRequest& request);
    // Stop as the Stop click: the run ends after the step under way.
    void Stop();
    bool Running() const { return !sim_.StopFlag; }
    // The worker's steps go on while the document's thread does other
    // work: `wake` (called on the worker) asks that thread to call Deliver
    // soon, at most once per `interval` during a run.
    void SetWake(std::function<void()> wake, std::chrono::milliseconds interval);
    // On the document's thread: takes what the worker did and tells the
    // listeners (the steps, a failing recording, the end of the run).
    void Deliver();
    // Asks the worker of the last run to stop after the step under way,
    // waits for it and delivers what it did (its end included).
    void WaitForRunEnd();
    // A worker is running or has not yet been delivered its end.
    bool WorkerAlive() const;
    // The shown positions of the steps before the one StepDone tells of,
    // since the last StepDone, oldest first (up to keepPositions).
    const std::deque<ShownPositions>& StepsBetween() const;
    // Steps whose whole state a listener needs (a graph that samples every
    // K steps): the worker keeps a copy of each step some `keep` says yes
    // to, and KeptStates hands them over, oldest first, with the StepDone
    // that follows (up to kMaxKeptStates of them). `keep` is asked on the
    // worker; it must not read what the document's thread changes.
    int KeepStates(std::function<bool(std::int32_t step)> keep);
    void StopKeeping(int id);
    const std::deque<SimState>& KeptStates() const;
    // The run holds still while a dialog is up over the window: between
    // HoldRun and ReleaseRun no step is done. Nests. After a Stop the run
    // no longer holds still: a hold waits for its end instead.
    void HoldRun();
    void ReleaseRun();

    // ---- Recording ----
    // Opens or creates the history; during a run the state between two
    // steps is its first snapshot. The recording follows the state file: a
    // new one (Open, New, Save As) ends it (RecordingEnded). `unasked`
    // answers a history holding another run when no question is set
    // (Cancel or DropLater). `rule` says what the start of each run
    // does with a history that holds another run from its first step on;
    // a refused start stops the recording (RecordingStopped). Throws
    // HistoryError.
    void StartRecording(const std::string& path, std::int64_t every,
                        ConflictChoice unasked = ConflictChoice::Cancel);
    // Commits and closes; the commit's failure text, if any.
    std::string StopRecording();
    // The history being recorded into, or null.
    const RecordingInfo* Recording() const { return recording_ ? &*recording_ : nullptr; }
    // Asked at the start of a recorded run (or of a recording switched on
    // during a run) when the history holds another run from that step on.
    // A window asks the user. Unset: the rule of StartRecording answers.
    void SetConflictQuestion(AskConflict ask) { askConflict_ = std::move(ask); }

    // ---- Preview ----
    // Shows a snapshot instead of the live state; a run stops first.
    void BeginPreview(const SimState& s, const StepSwitches& sw, std::int64_t step);
    void EndPreview();
    const Preview* Previewed() const { return preview_.get(); }
    // What the view, the listing and the switches show: the preview's or the
    // live state's.
    const SimState& ShownState() const { return preview_ ? preview_->state : sim_; }
    const StepSwitches& ShownSwitches() const { return preview_ ? preview_->switches : switches_; }

    // The view draws the shown state (the preview's or the live one) with
    // the figure to show. The spiral's drawing turns the figure's points
    // (Shown*) on its own copy, and hands them back with KeepTurnedFigure:
    // the one change a drawing makes, nothing else of the state.
    void DrawShown(const std::function<void(const SimState& shown, const FigureState& figure)>& draw) const;
    void KeepTurnedFigure(const SimState& turned);

    // ---- Undo ----
    // Every command that changes the state (the editor's commits, New, the
    // parameters, dt, the switches, the figures, null velocity, Open, a
    // restored snapshot, a whole run from Go to its end) leaves an entry
    // with the whole state it replaced. Undo puts that state back bit for
    // bit (StateReplaced with StateSource::Undo) and keeps the state it
    // replaces for Redo; files are never touched. Both are refused (false)
    // when Enabled() says so: during a run until its end is delivered, and
    // while a snapshot is previewed.
    bool Undo();
    bool Redo();
    // The commands they would take back or do again ("Open 'cube.mrv1'");
    // empty when there is none.
    const std::string& UndoLabel() const { return undo_.UndoLabel(); }
    const std::string& RedoLabel() const { return undo_.RedoLabel(); }
    const UndoStack& UndoList() const { return undo_; }
    // The state differs from the one last opened or saved.
    bool Modified() const { return version_ != savedVersion_; }

    EnabledCommands Enabled() const;

private:
    // Tests set up odd states (a name without a file, a run flag) directly.
    friend struct DocumentTestAccess;
    // A command's stay between two steps of the worker (see the top).
    class Between;
    friend class Between;
    void UpdateRecording();
    // The listeners told of one frame of the worker's (steps, failures, end).
    void TellFrame(const RunFrame& f);

    // The one end of every sequence that puts a new state in place.
    void PutInPlace(const StateChange& change);
    void Notify(const std::function<void(DocumentListener&)>& f);
    void SetFileName(const std::string& name, const std::string& shown);
    void ShowFileName(const std::string& shown);
    // After the editor's OK: shown under the new name, counting from 0.
    void NewAccepted();
    void RememberInStartFile();
    void RecordingFailed(const std::string& why);
    // A new state file in place: the recording into the history of the
    // file before ends (during a run with the state between the two steps
    // as its last snapshot), and the listeners are told.
    void EndRecordingFor(const std::string& newFile);
    void LoadStartState(const std::string& startFile);
    // Go and "0" on or off as the commands that set them say.
    void SetCommands(bool go, bool null);
    // The start of a recorded run: StartRun or the rule.
    void StartRecordedRun();
    // The commentary of CurrentFileName to the listeners, if there is one.
    void LoadComment();

    // Puts the editor's values in, up to the first missing one.
    bool ApplyParameters(const ParameterEdit& p);

    SimState sim_;
    FigureState figure_;
    std::string currentFileName_, startLine_, startFile_, shownName_;
    TaonFileRecord record_;
    StepSwitches switches_;
    AskConflict askConflict_;
    std::vector<DocumentListener*> listeners_;
    std::unique_ptr<HistoryRecorder> recorder_;  // between runs; the worker holds it during one
    std::optional<RecordingInfo> recording_;
    std::unique_ptr<RunSession> session_;        // the worker, its holds and kept states
    RunOutcome* runOutcome_ = nullptr;  // Run's, while it steps on the calling thread
    std::unique_ptr<Preview> preview_;
    // Go and "0" are enabled by the commands that put a taon state in
    // place and disabled by Spiral; "0" also by the run control.
    bool goOn_ = false;
    bool nullOn_ = true;
    ConflictChoice unasked_ = ConflictChoice::Cancel;

    // ---- Undo (document_undo.cpp) ----
    // One undoable command: the state before it is taken when it begins;
    // Done (or the end of its scope, after a failure half way) puts it on
    // the Undo list if the command changed anything.
    class UndoStep;
    friend class UndoStep;
    DocumentSnapshot Capture() const;
    void PutBack(const DocumentSnapshot& s);
    bool Commit(const std::string& label, const DocumentSnapshot& before);
    void NewVersion();
    void MarkSaved();  // the state in place is the one in its file
    // A run is one command: the state at Go, a new version for every
    // state delivered, and the entry at its end (a command during the run
    // splits it). Its steps are counted by the run's own step count.
    void RunStarts();
    void StateMoved();
    void RunEnds();
    std::int64_t RunStepsTo(std::int32_t step) const;
    UndoStack undo_;
    std::optional<DocumentSnapshot> runBefore_;
    std::int64_t runStartStep_ = 0;
    // Every state gets a new version; the one last opened or saved is kept.
    std::uint64_t version_ = 0, savedVersion_ = 0, lastVersion_ = 0;
};

// The history named after the current state file (cube.mrv1 -> cube.mrvh),
// or an empty text in spiral mode or when the name has no .mrv1 ending.
std::string HistoryNameFor(const Document& d);
