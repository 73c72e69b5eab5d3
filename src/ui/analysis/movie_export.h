// Export Movie: the view over a range of a history's snapshots, one frame
// per snapshot, drawn as the main window's view draws them (at 1x, 2x or 4x,
// with trails building up over the frames when asked), and written as an
// MP4 (H.264) or WebM (VP8) movie by the ffmpeg program, which is run with
// an argument list and fed the frames on its input; or, without ffmpeg, as
// a folder of numbered PNG frames. A movie is written beside its name and
// renamed into place when whole, so a cancelled or failed export leaves no
// partial file. Frame sizes are made even (black added at the right or
// bottom), as the movie formats need.
#pragma once

#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>

#include "history/history_file.h"
#include "view/trails.h"
#include "view/view_area.h"
#include "view/view_state.h"

class DialogSeam;
class QWidget;
class THistoryWindow;
class ViewWidget;

// What fixes the frames' pictures: the view as the main window shows it.
struct MovieView {
    QSize picture;  // the view area's picture at 1x
    ViewArea area;
    ViewState view;
    QFont font;
};

// The view as shown by a window (its frame's width and font) whose view
// area is given, with the turning stopped.
MovieView MovieViewOf(const QWidget& window, const ViewWidget& area, const ViewState& view);

enum class MovieKind { Mp4, WebM, Frames };

struct MovieOptions {
    QString historyPath;
    std::int64_t firstStep = 0, lastStep = 0;  // the snapshots in between, both included
    int scale = 1;                             // 1, 2 or 4
    bool trails = false;
    int trailLength = kDefaultTrailLength;
    int framesPerSecond = 10;
    MovieKind kind = MovieKind::Mp4;
    QString output;  // the movie file, or the folder of frames
    QString ffmpeg;  // the program (Mp4 and WebM)
};

struct MovieResult {
    bool ok = false;
    bool cancelled = false;
    int frames = 0;
    QString error;  // for the user, when neither ok nor cancelled
};

// The frame of one snapshot; trails (when given) take its positions first.
QImage MovieFrame(const HistorySnapshot& snap, const MovieView& mv, int scale, Trails* trails);

// Writes the movie. progress(done, total) is called before each frame and
// at the end; it returns false to cancel.
MovieResult ExportMovie(const MovieOptions& o, const MovieView& mv,
                        const std::function<bool(int done, int total)>& progress);

// The ffmpeg program on the PATH, or an empty text.
QString FindFfmpeg();

// What the command takes from the window that asks: the dialogs' parent,
// the dialog seam, the view as it stands when the frames are drawn, and the
// picture scale and trails the window uses (the dialog's first choices).
struct MovieExportContext {
    QWidget* parent = nullptr;
    DialogSeam* dialogs = nullptr;
    std::function<MovieView()> view;
    int pictureScale = 1;
    bool trails = false;
    int trailLength = kDefaultTrailLength;
};

// The Analysis menu's command: asks for the range, scale, trails, speed and
// file (of the History window's history, else of one chosen), and writes
// with a progress dialog that can be cancelled.
void ExportMovieClick(const MovieExportContext& c, THistoryWindow* window);
