// The main window: the 3-D view above, the bottom panel with the listing,
// the commentary and the controls, the main menu. Its handlers are split
// over main_form_*.cpp by concern; the controls keep the names of the
// window layout and are public so that tests can reach them.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QColor>
#include <functional>
#include <memory>
#include <optional>

#include "core/sim_state.h"
#include "ui/common/global.h"
#include "view/trails.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QTableView;
class QTimer;
class QToolButton;
class DialogSeam;
class THelpWindow;
class THistoryWindow;
class HistoryRecorder;
struct TaonFileRecord;
class TEditDlg;
class ListingModel;
class RoundShape;
class ClickLabel;
class ViewWidget;
struct Scene;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    TMainForm(Global& global, DialogSeam& dialogs, QWidget* parent = nullptr);
    ~TMainForm() override;

    Global& global() { return g_; }
    DialogSeam& dialogs() { return dialogs_; }
    ViewWidget* viewArea() const { return view_; }
    bool runUnderWay() const { return !g_.Sim.StopFlag; }
    bool goHasCancelKind() const { return goCancelKind_; }

    // Menu.
    QMenu *File1, *View1, *Images, *Manager1, *Help0;
    QAction *New1, *Open1, *Save1, *Saveas1, *N1, *Exit1;
    QAction *Daons1, *Spiral1, *ShowSpin, *ShowNumbersOfPoints, *MoveToCenter;
    QAction *Left1, *Right1, *Up1, *Down1;
    QAction *Help1, *RusHelp, *PolHelp, *About1;

    // View area.
    QFrame* Bevel;
    QCheckBox* Blockade;

    // Bottom panel.
    QWidget *Pan, *Panel1;
    QTabWidget* PageControl;
    QTableView* DaonsTable;
    QPlainTextEdit* Comment;
    QLineEdit* FName;
    QRadioButton *Zazidovovi, *Rovozivu;

    // Controls of Panel1.
    QLineEdit *EditA1, *EditB1, *EditA2, *EditB2, *EditC2, *EditD2, *EditA3, *EditB3, *EditC3, *EditD3;
    QLineEdit *Edit1, *Edit2, *Edit3, *EditDT;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *Cool, *ShowList;
    QToolButton* Null00;
    ClickLabel* LTime;
    QLabel* DtLabel;
    QToolButton *DaoBack, *DaoForvard, *DaoPhi, *DaoPhi1, *DaoTeta, *DaoTeta1, *DaoPsi, *DaoPsi1, *DaoStop;
    RoundShape *ShapeLime, *ShapeRed;
    QPushButton* Go;
    QSlider* TrackBar;
    QTimer* Timer;

    // The run loop shows StepCounter in LTime after each step when set.
    bool ShowTime = false;

    // Creation (main_form_create.cpp).
    void FormCreate();
    void Exit1Click();

    // Paint, resize and camera (main_form_camera.cpp).
    void FormPaint();
    void FormResize();
    void FormMouseDown(int button, int x, int y);
    void FormMouseUp(int button, int x, int y);
    void DaoTetaClick();
    void DaoTeta1Click();
    void DaoPsiClick();
    void DaoPsi1Click();
    void DaoPhiClick();
    void DaoPhi1Click();
    void DaoStopClick();
    void DaoForvardClick();
    void DaoBackClick();
    void Left1Click();
    void Right1Click();
    void Up1Click();
    void Down1Click();
    void MoveToCenterClick();
    void TrackBarChange();
    void ShowSpinClick();
    void TimerTimer();
    void ShowNumbersOfPointsClick();

    // The listing grid (main_form_listing.cpp).
    void DaonsTableDblClick();
    // After a step of a run with the listing shown: the listing refilled
    // when the grid's repaint is due, else marked as behind the state.
    void ListAfterStep();
    // A listing left behind by the run's steps refilled now: when the run
    // ends, the listing is switched off or a modal window opens.
    void CatchUpListing();
    // The selected cells as tab-separated lines, onto the clipboard.
    void CopyListingSelection();
    // Every column, the fixed one included, to this width.
    void SetListingColumnWidth(int width);

    // Run control (main_form_run.cpp).
    void GoClick();
    void RunSteps(std::int32_t firstCount);
    void LTimeDblClick();

    // Figure commands (main_form_figures.cpp).
    void Spiral1Click();
    void Daons1Click();

    // File > New (main_form_new.cpp). SetEditDlg takes the editor dialog
    // from the program entry and connects the New item to New1Click.
    void SetEditDlg(TEditDlg* dlg);
    void New1Click();
    TEditDlg* EditDlg = nullptr;

    // File commands and the comment memo (main_form_file.cpp).
    bool CommentChanged = false;  // set by every change of the memo's text
    void Open1Click();
    // Open after its dialog: path becomes the current file and is loaded
    // (also for a file named on the command line or dropped on the window).
    void OpenStateFile(const QString& path);
    void Save1Click();
    void Saveas1Click();
    // The Save dialog of Save As; an empty text when cancelled.
    QString AskSaveAsName();
    // Makes path the current file, writes the state to it and remembers it
    // in the StartFile (Save As after its dialog).
    void SaveUnderNewName(const QString& path);
    void CommentChange();
    void CommentExit();

    // Parameter panel (main_form_panel.cpp) and null velocity (main_form_null.cpp).
    // The key filter of EditDT: the character, or Escape (27) to swallow it.
    static char16_t EditDTKeyPress(char16_t key);
    void EditDTExit();
    // EditDT's text into dt; false, with the error shown, when it is no number.
    bool TakeTimeStep();
    void Null00Click();
    // The caption of Null00 with its tool tip; its colour while enabled.
    void SetNull00Caption(const QString& caption, std::optional<QColor> colour = std::nullopt);

    // Help and About (main_form_help.cpp).
    void Help1Click();
    void RusHelpClick();
    void PolHelpClick();
    void About1Click();
    void ShowHelpFile(const QString& fileName);
    THelpWindow* HelpWindow() const { return helpWindow_; }

    // The Analysis menu (main_form_analysis.cpp): features beyond the
    // original program; its items come after the original menus' handlers.
    // New items go into Analysis1 (see BuildAnalysisMenu).
    QMenu* Analysis1 = nullptr;
    QAction* RecordHistory1 = nullptr;  // check item "Record History"
    QAction* History1 = nullptr;        // "History..."
    QLabel* HistoryStatus = nullptr;    // top right of the view while recording or previewing
    void RecordHistoryClick();
    void HistoryClick();
    THistoryWindow* HistoryWindow() const { return historyWindow_; }
    // The History window over the history file at path (open_files.cpp);
    // a file that cannot be read is reported and no window comes up.
    void ShowHistoryFile(const QString& path);
    // The open recording, or null.
    HistoryRecorder* Recorder() const { return recorder_.get(); }
    // The history preview: while set, the view, the listing, the mode
    // buttons and the switches show this snapshot instead of the live state,
    // and every command that changes or saves the live state is disabled.
    void BeginPreview(const SimState& s, const StepSwitches& sw, std::int64_t step);
    void EndPreview();
    bool previewing() const { return preview_ != nullptr; }
    // Makes a snapshot the current state: record, step counter and switches.
    void RestoreSnapshot(const TaonFileRecord& r, std::int32_t step, const StepSwitches& sw);

    // Graphs, pictures of the view and trails (main_form_graphs.cpp).
    QAction *Graphs1 = nullptr, *HistoryGraphs1 = nullptr, *SavePicture1 = nullptr, *Trails1 = nullptr;
    // "Export Movie..." of a history (movie_export.h); named for PNG frames
    // when the ffmpeg program is not found.
    QAction* ExportMovie1 = nullptr;
    QAction* TrailLength1 = nullptr;  // "Trail Length...": asks for the length
    QMenu* PictureScale1 = nullptr;
    Trails ViewTrails;        // recorded after every step while Trails1 is checked
    int PictureScale = 1;     // 1, 2 or 4: the scale Save Picture As writes
    void Graphs1Click();
    // A graphs window over every snapshot of the history open in the
    // History window, or of one chosen in a dialog.
    void HistoryGraphs1Click();
    void SavePicture1Click();
    void Trails1Click();
    void TrailLength1Click();
    void SetTrailLength(int length);
    // The trails to draw, or none when they are off.
    Trails* ShownTrails();
    // The view area as shown (scale 1), or drawn afresh at scale 2 or 4 with
    // the same projection (pixels as squares, lines as wide).
    QImage PictureAtScale(int scale);
    // A new state is in place (Open, New, Taons, Spiral, a restored
    // snapshot): the trails go, the graphs start afresh.
    void NewStateInPlace();

    // Shared helpers for the handlers.
    // Draws through the picture of the view area and shows the result once.
    void Draw(const std::function<void(Scene&)>& what);
    void RedrawViewNow();
    void DrawTaonsNow();
    // The drawing after a step of a run: the trails record the new pixels.
    void DrawTaonsAfterStep();
    void DrawSpiralNow();
    void FillListingNow();
    // dt and the ten parameters into their boxes, in number text.
    void ShowParameters();
    // CentreX, CentreY from the outer width and the top of Pan.
    void UpdateCentre();
    StepSwitches CurrentSwitches() const;
    // Runs a handler body; an error it raises is shown in the error box.
    void Guard(const std::function<void()>& body);

signals:
    // After every step of a run, before events are let through.
    void StepDone();
    // When a run has ended (Stop, a fault, or the window closing).
    void RunEnded();
    // Open, New, Taons, Spiral or a restored snapshot replaced the state.
    void StateReplaced();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildMenu();
    void BuildControls();
    // The initial outer size, once the window system tells the frame.
    void ApplyOuterSize();
    // The smallest size at which nothing on the window overlaps.
    QSize MinimumOuterSize();
    void ConnectHandlers();
    void LayoutClient();
    void LoadStartState();
    void LoadComment();
    void SetRunLook(bool running);
    void ConnectFileHandlers();
    void ConnectPanelHandlers();
    void ConnectHelpHandlers();
    void BuildAnalysisMenu();
    void RecordingRunStarts();
    void RecordingAfterStep(std::int32_t step, const StepSwitches& sw);
    void RecordingRunEnds(const StepSwitches& lastSw);
    void StopRecording(const QString& message);
    void UpdateRecordingStatus(bool now);
    void BuildGraphsItems();

    Global& g_;
    DialogSeam& dialogs_;
    QWidget* client_ = nullptr;
    ViewWidget* view_ = nullptr;
    ListingModel* listing_ = nullptr;
    bool created_ = false;
    bool goCancelKind_ = false;
    bool closing_ = false;
    QString commentSeen_;  // the memo's text at its last change
    THelpWindow* helpWindow_ = nullptr;
    std::unique_ptr<HistoryRecorder> recorder_;
    QElapsedTimer recordingShown_;
    std::unique_ptr<SimState> preview_;
    bool previewRovozivu_ = false;
    std::int64_t previewStep_ = 0;
    // What the preview covers: the enabled commands and the switches of the
    // live state, given back when it ends.
    struct LiveControls {
        bool go = false, null = false;
        StepSwitches switches;
    } live_;
    // The one place that enables or disables the commands a preview locks.
    void ApplyPreviewLock();
    void ShowSwitches(const StepSwitches& sw);
    THistoryWindow* historyWindow_ = nullptr;
    bool listingBehind_ = false;  // the last steps of a run are not yet in the listing
    bool windowHooked_ = false;
    bool outerSized_ = false;  // the outer size has been applied, frame included
};
