// The controls of the main window under the names of its layout, public so
// that the handlers and the tests reach them. What each name stands for is
// the table at the top of main_form.h. Built in main_form.cpp (the original
// menus and controls), main_form_analysis.cpp and main_form_graphs.cpp (the
// Analysis menu), main_form_edit.cpp and main_form_recent.cpp.
#pragma once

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
class ClickLabel;
class RoundShape;

struct MainFormLayout {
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

    // The Analysis menu: features beyond the original program.
    QMenu* Analysis1 = nullptr;
    QAction* RecordHistory1 = nullptr;  // check item "Record History"
    QAction* History1 = nullptr;        // "History..."
    QLabel* HistoryStatus = nullptr;    // top right of the view while recording or previewing
    QAction *Graphs1 = nullptr, *HistoryGraphs1 = nullptr, *SavePicture1 = nullptr, *Trails1 = nullptr;
    // "Export Movie..." of a history (movie_export.h); named for PNG frames
    // when the ffmpeg program is not found.
    QAction* ExportMovie1 = nullptr;
    QAction* TrailLength1 = nullptr;  // "Trail Length...": asks for the length
    QMenu* PictureScale1 = nullptr;

    // Beyond the original menus as well: "Edit" between "File" and "View"
    // with Undo and Redo (main_form_edit.cpp), "Open Recent" in "File"
    // (main_form_recent.cpp), and a note at the bottom left of the view
    // that goes after a few seconds.
    QMenu* Edit0 = nullptr;  // Edit1 is the range box of PE
    QAction *Undo1 = nullptr, *Redo1 = nullptr;
    QMenu* OpenRecent1 = nullptr;
    QLabel* StatusNote = nullptr;
};
