// What the main window keeps below its Qt window: the controls under the
// layout's names (public), the document and dialogs it works with, the
// pieces and flags its handlers share, and the helpers that only set the
// controls and the listing from the document. TMainForm derives from it;
// the helpers are defined in the main_form_*.cpp of their concern.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QString>
#include <optional>

#include "app/document.h"
#include "view/view_state.h"
#include "ui/main_window/main_form_layout.h"

class DialogSeam;
class THelpWindow;
class THistoryWindow;
class TEditDlg;
class ListingModel;
class ViewWidget;

class MainFormParts : public MainFormLayout {
public:
    StepSwitches CurrentSwitches() const;  // as the mode buttons and switches show them

protected:
    MainFormParts(Document& doc, ViewState& view, DialogSeam& dialogs) : g_(doc), View_(view), dialogs_(dialogs) {}

    // The controls shown from the document (main_form_create/null/run/document.cpp).
    void ShowParameters();
    void SetNull00Caption(const QString& caption, std::optional<QColor> colour = std::nullopt);
    void SetRunLook(bool running);
    void ApplyCommands();  // the one place that turns commands on and off, from Enabled()
    void UpdateEditMenu();  // Undo and Redo named and on or off (main_form_edit.cpp)
    void ShowSwitches(const StepSwitches& sw);  // the mode buttons and switches show sw
    void UpdateRecordingStatus(bool now);       // main_form_analysis.cpp
    // The listing grid (main_form_listing.cpp).
    void FillListingNow();
    void ListAfterStep();   // the listing refilled when the grid's repaint is due
    void CatchUpListing();  // a listing left behind by a run refilled now
    void CopyListingSelection();
    void SetListingColumnWidth(int width);
    void DaonsTableDblClick();  // positions and velocities switched

    Document& g_;   // read here; changed only through its commands
    ViewState& View_;  // the camera, the window's own
    DialogSeam& dialogs_;
    TEditDlg* editDlg_ = nullptr;
    QWidget* client_ = nullptr;
    ViewWidget* view_ = nullptr;
    ListingModel* listing_ = nullptr;
    THelpWindow* helpWindow_ = nullptr;
    THistoryWindow* historyWindow_ = nullptr;
    QString commentSeen_;  // the memo's text at its last change
    QElapsedTimer recordingShown_;
    bool created_ = false, goCancelKind_ = false, closing_ = false;
    bool runHeld_ = false;  // a modal window holds the run
    // How often at most the window takes a run's steps (about the screen's pace).
    static constexpr int kRunDeliveryMs = 16;
    bool showingSwitches_ = false;  // ShowSwitches is setting the buttons
    bool listingBehind_ = false;    // the last steps of a run are not yet in the listing
    bool windowHooked_ = false, outerSized_ = false;
};
