// Analysis > Export Web Page...: a range of a history's snapshots (every
// one, or every Nth) as one self-contained web page that plays them in a
// browser (analysis/web_page.h), with the same choices as the movie: the
// range, the stride, the camera (as in the view or fitted to the
// snapshots), trails and the label. Written through the safe replace with
// a progress dialog that can be cancelled; a page strided to stay small
// says so in an information box.
#pragma once

#include <functional>

#include "view/trails.h"
#include "view/view_state.h"

class DialogSeam;
class QWidget;
class THistoryWindow;

// What the command takes from the window that asks.
struct WebPageExportContext {
    QWidget* parent = nullptr;
    DialogSeam* dialogs = nullptr;
    std::function<ViewState()> view;  // the main view's camera when the page is written
    bool trails = false;
    int trailLength = kDefaultTrailLength;
};

// Asks for the choices and the file (of the History window's history, else
// of one chosen) and writes the page.
void ExportWebPageClick(const WebPageExportContext& c, THistoryWindow* window);
