// Export Movie: the view over a range of a history's snapshots (every one,
// or every Nth), drawn as the main window's view draws them, and written as
// an MP4 (H.264) or WebM (VP8) movie by the ffmpeg program, which is run
// with an argument list and fed the frames on its input; or, without
// ffmpeg, as a folder of numbered PNG frames. Frames are the view's picture
// (at 1x, 2x or 4x) or of a size asked for (1920 x 1080, square, ...), with
// the camera as in the view or fitted to the extent of all the movie's
// snapshots, so that nothing leaves the frame; trails build up over the
// frames when asked; a label may show the step (and the time step x dt).
// ffmpeg writes into a temporary folder of the system; the movie then goes
// into place through the safe replace, so a cancelled or failed export
// leaves the old file (or none) and no partial file, and errors name the
// movie, never a temporary. Frame sizes are made even (black added at the
// right or bottom), as the movie formats need.
#pragma once

#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>

#include "app/history_reader.h"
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
enum class MovieCamera { AsView, FitAll };
enum class MovieLabel { None, Step, StepAndTime };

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
    QSize frameSize;  // empty: the view's picture at `scale`
    MovieCamera camera = MovieCamera::AsView;
    int stride = 1;  // every stride-th snapshot of the range, from its first
    MovieLabel label = MovieLabel::None;
};

// How every frame of one movie is drawn.
struct FramePlan {
    QSize size;           // the frame (even)
    QSize picture;        // the view drawn, in view pixels
    int canvasScale = 1;  // frame pixels per view pixel
    ViewArea area;        // the view drawn, in view pixels
    ViewState view;       // the camera
    QFont font;
    MovieLabel label = MovieLabel::None;
};

// The steps a movie shows: those of steps between first and last, every
// stride-th from the first of them.
std::vector<std::int64_t> MovieSteps(const std::vector<std::int64_t>& steps, std::int64_t first, std::int64_t last,
                                     int stride);

// The plan of a movie's frames. With the camera fitted to all snapshots,
// each of them is read through `snapshot` (its steps given) to find the
// extent of the points.
FramePlan PlanFrames(const MovieOptions& o, const MovieView& mv, const std::vector<std::int64_t>& steps,
                     const std::function<ReadSnapshot(std::int64_t step)>& snapshot);

// One frame by a plan; trails (when given) take its positions first.
QImage DrawFrame(const ReadSnapshot& snap, const FramePlan& plan, Trails* trails);

// The label of a snapshot's frame: "step 120", or "step 120   t = 0.12".
QString FrameLabel(const ReadSnapshot& snap, MovieLabel label);

struct MovieResult {
    bool ok = false;
    bool cancelled = false;
    int frames = 0;
    QString error;  // for the user, when neither ok nor cancelled
    QSize frameSize;
};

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
