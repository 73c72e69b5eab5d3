// The main window: a view and controller over the document (what it shows
// on the document's news: main_form_document.cpp). Handlers are split over
// main_form_*.cpp by concern, the shared pieces are in main_form_parts.h,
// and the controls (main_form_layout.h) keep the names of the layout:
//
//   File1 New1 Open1 Save1   "File": New (the editor), Open..., Save, Save As
//   Saveas1 N1 Exit1         ... (Saveas1), a separator (N1), Exit; beyond
//   OpenRecent1              the original: Open Recent, after Open
//   Edit0 Undo1 Redo1        "Edit" (beyond the original): Undo, Redo
//   View1 Images             "View"; its submenu "Show Images" holds
//   Daons1 Spiral1           "Taons" (the StartFile's state) and "Spiral"
//   ShowSpin                 "Spin": the timer keeps turning the view
//   ShowNumbersOfPoints      slot numbers beside the taons (Rovozivu mode)
//   MoveToCenter             the view back to the centre at scale 120
//   Manager1 Left1 ... Down1 hidden menu: pan by Ctrl+arrow keys
//   Help0 Help1 RusHelp      "Help": English (does nothing), Russian and
//   PolHelp About1           Polish help files, About
//   Bevel                    the view area's corner mark
//   Blockade                 check box: slots 20, 40, 60 held in place
//   Pan Panel1               the bottom panel; the controls at its right
//   PageControl DaonsTable   tabs: the listing of the 60 slots ...
//   Comment FName            ... the commentary memo; the file name box
//   Zazidovovi Rovozivu      the mode: "gravons" (groups) or taons (parity)
//   EditA1 ... EditD3        the ten parameters A1 B1 (PE), A2..D2 (PES1),
//                            A3..D3 (PES2); EditDT with DtLabel: dt
//   Edit1 Edit2 Edit3        the slot ranges of the groups (never read)
//   CheckBox1 2 3            "PE - out", "PES1-out", "PES2-out"
//   Cool ShowList            damping 0.99; listing refreshed each step
//   Null00                   "0": make null of velocity
//   LTime                    the step count (double click: live count)
//   DaoTeta DaoTeta1 DaoPsi  control pad: turn about x, y, z (two ways
//   DaoPsi1 DaoPhi DaoPhi1   each), stop turning (DaoStop), zoom in
//   DaoStop DaoForvard       (DaoForvard) and out (DaoBack)
//   DaoBack TrackBar         TrackBar: the pad's step ("Amplitude")
//   ShapeLime ShapeRed Go    run lights; Go (Stop during a run)
//   Timer                    300 ms: spin
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>

#include "ui/main_window/main_form_parts.h"
#include "view/trails.h"

class DocumentView;
struct Scene;

class TMainForm : public QMainWindow, public MainFormParts {
    Q_OBJECT
public:
    TMainForm(Document& doc, ViewState& view, DialogSeam& dialogs, QWidget* parent = nullptr);
    ~TMainForm() override;

    Document& document() { return g_; }
    ViewState& viewState() { return View_; }
    DialogSeam& dialogs() { return dialogs_; }
    ViewWidget* viewArea() const { return view_; }
    bool runUnderWay() const { return g_.Running(); }
    bool goHasCancelKind() const { return goCancelKind_; }
    bool previewing() const { return g_.Previewed() != nullptr; }
    const RecordingInfo* Recording() const { return g_.Recording(); }
    THelpWindow* HelpWindow() const { return helpWindow_; }
    THistoryWindow* HistoryWindow() const { return historyWindow_; }
    // A graph's double click: the History window shows the graph's history
    // (opened, or switched to it, when it shows another) and previews the
    // snapshot nearest to step; a graph of runs previews in the history shown.
    void PreviewGraphStep(const QString& history, std::int64_t step);
    Trails* ShownTrails();  // the trails to draw, or none when they are off

    bool ShowTime = false;        // the run shows StepCounter in LTime after each step
    bool CommentChanged = false;  // set by every change of the memo's text
    Trails ViewTrails;            // recorded after every step while Trails1 is checked
    int PictureScale = 1;         // 1, 2 or 4: the scale Save Picture As writes

    // The program entry hands over the editor, which New opens.
    void SetEditDlg(TEditDlg* dlg);
    // The key filter of EditDT: the character, or Escape (27) to swallow it.
    static char16_t EditDTKeyPress(char16_t key);
    // Commands the tests call as the user would.
    void Null00Click();
    // The run Go starts, on the document's worker; with a limit, it stops
    // by itself after that many steps.
    void StartRun(std::optional<std::int64_t> maxSteps = std::nullopt);
    void TimerTimer();
    void RedrawViewNow();
    // Files from outside the File menu (open_files.cpp): a state file opened
    // as File > Open opens it; the History window over a history file (one
    // that cannot be read is reported and no window comes up).
    void OpenStateFile(const QString& path);
    void ShowHistoryFile(const QString& path);
    // A snapshot becomes the live state (as the History window's Restore).
    void RestoreSnapshot(const TaonFileRecord& r, std::int32_t step, const StepSwitches& sw);
    // The view area as shown (scale 1), or drawn afresh at scale 2 or 4 with
    // the same projection (pixels as squares, lines as wide).
    QImage PictureAtScale(int scale);
    // Open Recent filled from the settings (as when the menu opens), and a
    // file put first in the list.
    void FillOpenRecent();
    void RememberRecentFile(const QString& path);
    // The note at the bottom left of the view, for `ms` milliseconds.
    void ShowStatusNote(const QString& text, int ms = 4000);
    // After New or Open: when they replaced a modified state, the note
    // says that Ctrl+Z brings it back.
    void ShowReplacedNote(bool wasModified, bool replaced);

signals:
    // After the steps of a run the window was told of, once it has drawn
    // the last of them.
    void StepDone();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Building (main_form.cpp, main_form_create.cpp).
    void BuildMenu();
    void BuildControls();
    void ApplyOuterSize();       // once the window system tells the frame
    QSize MinimumOuterSize();    // the smallest size at which nothing overlaps
    void LayoutClient();
    void FormCreate();
    void ConnectHandlers();
    void ConnectCameraHandlers();
    void ConnectFileHandlers();
    void ConnectPanelHandlers();
    void ConnectHelpHandlers();
    void ConnectSwitches();
    void BuildAnalysisMenu();
    void BuildEditMenu();    // main_form_edit.cpp
    void BuildOpenRecent();  // main_form_recent.cpp
    // Undo's or Redo's key, which goes to the menu rather than to the
    // focused control (the memo aside).
    bool IsEditMenuKey(const QKeySequence& key) const;
    void BuildGraphsItems();

    // Handlers named after their controls (main_form_*.cpp by concern).
    void FormPaint();
    void FormResize();
    void FormMouseDown(int button, int x, int y);
    void FormMouseUp(int button, int x, int y);
    void GoClick();
    void Daons1Click();
    void New1Click();
    void Open1Click();
    void Saveas1Click();
    void CommentChange();
    void CommentExit();
    void About1Click();
    void RecordHistoryClick();
    void HistoryClick();
    void Graphs1Click();
    void HistoryGraphs1Click();  // graphs over every snapshot of a history
    void SavePicture1Click();
    void Trails1Click();
    void TrailLength1Click();

    // Shared helpers (their files' top comments say more).
    QString AskSaveAsName();                    // the Save As dialog; empty when cancelled
    void SaveUnderNewName(const QString& path);  // Save As after its dialog
    bool TakeTimeStep();  // EditDT into dt; false, with the error shown, when no number
    void ShowHelpFile(const QString& fileName);
    void Draw(const std::function<void(Scene&)>& what);  // through the view's picture, shown once
    void UpdateCentre();  // CentreX, CentreY from the outer width and the top of Pan
    void Guard(const std::function<void()>& body);  // an error raised goes to the error box

    QTimer* statusNoteTimer_ = nullptr;
    bool geometryRestored_ = false;  // the size and place of the last session

    friend class DocumentView;  // the document's news shown (main_form_document.cpp)
    std::unique_ptr<DocumentView> documentView_;
};
