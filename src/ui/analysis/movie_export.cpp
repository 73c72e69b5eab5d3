// Frames of a history's snapshots, and the movie or folder they go into.
#include "ui/analysis/movie_export.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QDoubleSpinBox>
#include <QLocale>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>

#include "app/document.h"
#include "core/number_text.h"
#include "persist/atomic_write.h"
#include "persist/io_error.h"
#include "persist/state_file.h"
#include "ui/analysis/frames_folder.h"
#include "ui/analysis/history_playback.h"
#include "ui/analysis/export_history.h"
#include "ui/analysis/history_window.h"
#include "ui/canvas/qt_canvas.h"
#include "ui/canvas/scaled_canvas.h"
#include "ui/canvas/view_widget.h"
#include "ui/common/dialog_seam.h"
#include "ui/common/error_box_text.h"
#include "ui/help/help_window.h"
#include "view/projection.h"
#include "view/scene_drawing.h"

namespace {

// Paths go through the local 8-bit encoding because HistoryReader, CheckWritable, ReplacingFile
// and PathError take std::string paths.
std::string Local8(const QString& s) { return s.toLocal8Bit().toStdString(); }

// Each odd side grows by one and even sides stay, so 1367 x 769 becomes 1368 x 770. The added
// column or row stays black because DrawFrame fills the whole frame before it copies the picture
// in.
QSize EvenSize(QSize s) { return QSize(s.width() + s.width() % 2, s.height() + s.height() % 2); }

// A canvas that draws nothing: the projection alone, for the extent.
class NullCanvas : public Canvas {
public:
    // Every drawing call is dropped, so DrawTaons run on this canvas only fills the view's
    // ScreenX, ScreenY and ScreenOk, which PlanFrames reads for the extent.
    void SetPenColor(Rgb) override {}
    void SetBrushColor(Rgb) override {}
    void SetFontColor(Rgb) override {}
    void SetPixel(std::int64_t, std::int64_t, Rgb) override {}
    void FillRect(std::int64_t, std::int64_t, std::int64_t, std::int64_t) override {}
    void MoveTo(std::int64_t, std::int64_t) override {}
    void LineTo(std::int64_t, std::int64_t) override {}
    void TextOut(std::int64_t, std::int64_t, const std::string&) override {}
};

// An error for the user about the movie file: its name, then what failed.
QString ErrorAbout(const QString& output, const std::exception& e) {
    // A PathError that already names a file keeps its own text. Any other exception, or a
    // PathError with an empty path, is wrapped again with its message and the movie's path, so the
    // box names the output.
    if (const auto* named = dynamic_cast<const PathError*>(&e); named && !named->path.empty()) return ErrorBoxText(e);
    return ErrorBoxText(PathError(e.what(), Local8(output)));
}

// ffmpeg reads headerless frames of 4 bytes per pixel from its standard input ("-i -"). The "-s"
// size must be the plan's size, or the rows no longer line up with frames. "-y" lets it overwrite
// the temporary output.
QStringList FfmpegArguments(const MovieOptions& o, QSize size, const QString& out) {
    QStringList a = {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("rawvideo"),
                     QStringLiteral("-pix_fmt"), QStringLiteral("bgr0"), QStringLiteral("-s"),
                     QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), QStringLiteral("-r"),
                     QString::number(o.framesPerSecond), QStringLiteral("-i"), QStringLiteral("-")};
    // MP4 gets H.264 at CRF 18, anything else VP8 at 4 Mbit/s. Both convert to yuv420p, whose
    // chroma halving needs even sides, which is why every frame size goes through EvenSize.
    if (o.kind == MovieKind::Mp4)
        a << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-pix_fmt")
          << QStringLiteral("yuv420p") << QStringLiteral("-crf") << QStringLiteral("18") << QStringLiteral("-f")
          << QStringLiteral("mp4");
    else
        a << QStringLiteral("-c:v") << QStringLiteral("libvpx") << QStringLiteral("-pix_fmt")
          << QStringLiteral("yuv420p") << QStringLiteral("-b:v") << QStringLiteral("4M") << QStringLiteral("-f")
          << QStringLiteral("webm");
    // The output comes last, after the codec options; ExportMovie passes the temporary file here,
    // not the user's.
    a << out;
    return a;
}

}  // namespace

// The area's width is the whole window frame's width while its height is the view widget's. The
// turning deltas are zeroed so the frames use the camera as it stands, without the view's turning.
MovieView MovieViewOf(const QWidget& window, const ViewWidget& area, const ViewState& view) {
    MovieView mv;
    mv.picture = area.Picture().size();
    mv.area = ViewArea{window.frameGeometry().width(), area.height()};
    mv.view = view;
    mv.view.DeltaTeta = mv.view.DeltaPsi = mv.view.DeltaPhi = 0;
    mv.font = window.font();
    return mv;
}

// An empty result makes ExportMovieClick offer only the folder of PNG frames.
QString FindFfmpeg() { return QStandardPaths::findExecutable(QStringLiteral("ffmpeg")); }

// Example: steps {10,20,30,40,50,60}, first 15, last 60, stride 2. k counts only the steps in
// range (the && stops before k++ otherwise), so 20, 40 and 60 are kept. A stride of 0 or less acts
// as 1, and the input order is kept.
std::vector<std::int64_t> MovieSteps(const std::vector<std::int64_t>& steps, std::int64_t first, std::int64_t last,
                                     int stride) {
    std::vector<std::int64_t> out;
    std::size_t k = 0;
    const std::size_t every = static_cast<std::size_t>(std::max(1, stride));
    for (std::int64_t s : steps)
        if (s >= first && s <= last && k++ % every == 0) out.push_back(s);
    return out;
}

FramePlan PlanFrames(const MovieOptions& o, const MovieView& mv, const std::vector<std::int64_t>& steps,
                     const std::function<ReadSnapshot(std::int64_t step)>& snapshot) {
    FramePlan plan;
    plan.font = mv.font;
    plan.label = o.label;
    plan.view = mv.view;
    if (o.frameSize.isEmpty()) {
        // The view's own picture, at the picture scale.
        plan.canvasScale = std::max(1, o.scale);
        plan.picture = mv.picture;
        plan.area = mv.area;
        // Example: a 641 x 481 picture at scale 2 gives 1282 x 962; at scale 1 it gives 642 x 482.
        plan.size = EvenSize(mv.picture * plan.canvasScale);
    } else {
        // A frame of its own size: a view pixel is a whole number of frame
        // pixels, one per 360 pixels of the frame's shorter side (points
        // and text grow with the frame), at most 4.
        plan.size = EvenSize(o.frameSize);
        const int shorter = std::min(plan.size.width(), plan.size.height());
        // Example: 1920 x 1080 gives 1080 / 360 = 3, so the picture is 640 x 360. 720 x 720 gives
        // 2. 3840 x 2160 gives 6, clamped to 4. 100 x 100 rounds to 0 and is raised to 1.
        plan.canvasScale = std::clamp(static_cast<int>(std::lround(shorter / 360.0)), 1, 4);
        // Integer division can leave up to canvasScale - 1 frame pixels at the right and bottom
        // undrawn; they stay black.
        plan.picture = QSize(plan.size.width() / plan.canvasScale, plan.size.height() / plan.canvasScale);
        plan.area = ViewArea{plan.picture.width(), plan.picture.height()};
        // The camera's centre is set for the new area; the fit-all pass below pans around this
        // centre.
        SetViewCentre(plan.view, plan.area.outerWidth, plan.area.panTop);
        // As in the view: what the view shows, enlarged to fill the frame.
        const Ext80 fx = static_cast<Ext80>(plan.picture.width()) / std::max(1, mv.picture.width());
        const Ext80 fy = static_cast<Ext80>(plan.picture.height()) / std::max(1, mv.picture.height());
        const Ext80 f = std::min(fx, fy);
        plan.view.Scale = mv.view.Scale * f;
        plan.view.ShiftX = mv.view.ShiftX * f;
        plan.view.ShiftY = mv.view.ShiftY * f;
    }
    // With the camera as in the view, no snapshot is read here.
    if (o.camera != MovieCamera::FitAll) return plan;

    // Fitted to all snapshots: where the points of every snapshot fall with
    // the view's turn and scale and no pan, then the scale and pan that put
    // that extent in the middle of the frame with a tenth to spare.
    NullCanvas none;
    // any tells whether a point has been seen yet, so the first visible point sets all four bounds
    // instead of comparing with the starting zeros.
    bool any = false;
    std::int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (std::int64_t step : steps) {
        // Each step of the movie is read here once, and again when its frame is drawn.
        const ReadSnapshot snap = snapshot(step);
        SimState s;
        s.TaonCount = kMaxTaons;
        UnpackTaonRecord(s, snap.record);
        ViewState v = plan.view;
        // The pan is cleared so the extent is measured with no pan. ScreenOk is cleared so only
        // points placed by this drawing count.
        v.ShiftX = v.ShiftY = 0;
        v.ScreenOk.fill(false);
        DrawTaons(s, v, none, plan.area, false);
        // Points are indexed from 1 to TaonCount, both included.
        for (int i = 1; i <= s.TaonCount; ++i) {
            if (!s.Present[static_cast<std::size_t>(i)] || !v.ScreenOk[static_cast<std::size_t>(i)]) continue;
            const std::int64_t x = v.ScreenX[static_cast<std::size_t>(i)], y = v.ScreenY[static_cast<std::size_t>(i)];
            x0 = any ? std::min(x0, x) : x;
            x1 = any ? std::max(x1, x) : x;
            y0 = any ? std::min(y0, y) : y;
            y1 = any ? std::max(y1, y) : y;
            any = true;
        }
    }
    // When no snapshot has a visible point, the plan keeps the scale and pan found above.
    if (!any) return plan;
    const Ext80 spanX = static_cast<Ext80>(x1 - x0), spanY = static_cast<Ext80>(y1 - y0);
    Ext80 f = 1;
    // When every point falls on one spot, f stays 1 and only the pan below centres it. When only
    // one span is zero, its factor is 1e30, so the minimum takes the other one.
    if (spanX > 0 || spanY > 0) {
        const Ext80 room = 0.9L;
        // Example: area 640 x 360, spans 400 and 100: fx = 0.9 * 640 / 400 = 1.44 and fy = 0.9 *
        // 360 / 100 = 3.24, so f is 1.44 and the width decides.
        const Ext80 fx = spanX > 0 ? room * plan.area.outerWidth / spanX : Ext80(1e30L);
        const Ext80 fy = spanY > 0 ? room * plan.area.panTop / spanY : Ext80(1e30L);
        f = std::min(fx, fy);
    }
    plan.view.Scale = plan.view.Scale * f;
    // The extent's middle, measured from the centre and scaled by f, is negated into the pan.
    // Example: x0 100, x1 500, CentreX 320, f 1.44: the middle is 300, so ShiftX = -(1.44 * -20) =
    // 28.8.
    plan.view.ShiftX = -(f * (static_cast<Ext80>(x0 + x1) / 2 - plan.view.CentreX));
    plan.view.ShiftY = -(f * (static_cast<Ext80>(y0 + y1) / 2 - plan.view.CentreY));
    return plan;
}

// The time is the step times the snapshot's own dt, so it comes from the record and not from the
// current state.
QString FrameLabel(const ReadSnapshot& snap, MovieLabel label) {
    if (label == MovieLabel::None) return {};
    QString text = QStringLiteral("step %1").arg(snap.info.step);
    if (label == MovieLabel::StepAndTime) {
        SimState s;
        s.TaonCount = kMaxTaons;
        UnpackTaonRecord(s, snap.record);
        const Ext80 t = static_cast<Ext80>(snap.info.step) * s.dt;
        // The user's locale gives the decimal point; a separator of more than one character falls
        // back to '.'.
        const QString sep = QLocale().decimalPoint();
        text += QStringLiteral("   t = ") +
                QString::fromStdString(FloatToText(t, sep.size() == 1 ? sep.at(0).toLatin1() : '.'));
    }
    return text;
}

QImage DrawFrame(const ReadSnapshot& snap, const FramePlan& plan, Trails* trails) {
    SimState s;
    s.TaonCount = kMaxTaons;
    UnpackTaonRecord(s, snap.record);
    const bool rovozivu = snap.Switches().Rovozivu;
    // The view is copied because drawing writes screen positions into it, and the plan must stay
    // the same for every frame.
    ViewState view = plan.view;
    QImage out(plan.size, QImage::Format_RGB32);
    out.fill(Qt::black);
    // The picture is canvasScale times the view picture, which can be smaller than the frame after
    // the integer division and the evening of the size.
    QImage picture(plan.picture * plan.canvasScale, QImage::Format_RGB32);
    picture.fill(Qt::black);
    // At scale 1 the drawing goes straight onto the picture; otherwise ScaledCanvas draws each
    // view pixel as canvasScale frame pixels.
    if (plan.canvasScale <= 1) {
        QtCanvas c(picture, plan.font);
        DrawTaons(s, view, c, plan.area, rovozivu, trails, trails != nullptr);
    } else {
        ScaledCanvas c(picture, plan.font, plan.canvasScale);
        DrawTaons(s, view, c, plan.area, rovozivu, trails, trails != nullptr);
    }
    // Only the overlap is copied, row by row, so any padding stays black. Both images are
    // Format_RGB32, so pixels copy as whole QRgb values.
    const int w = std::min(picture.width(), out.width()), h = std::min(picture.height(), out.height());
    for (int y = 0; y < h; ++y)
        std::copy_n(reinterpret_cast<const QRgb*>(picture.constScanLine(y)), w, reinterpret_cast<QRgb*>(out.scanLine(y)));
    const QString label = FrameLabel(snap, plan.label);
    if (!label.isEmpty()) {
        QPainter p(&out);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        QFont f = plan.font;
        // The label is a thirtieth of the frame's height and at least 11 pixels: 1080 gives 36,
        // 360 gives 12.
        f.setPixelSize(std::max(11, out.height() / 30));
        p.setFont(f);
        p.setPen(Qt::white);
        const int margin = f.pixelSize() / 2;
        p.drawText(QRect(margin, margin, out.width() - 2 * margin, out.height() - 2 * margin),
                   Qt::AlignLeft | Qt::AlignTop, label);
    }
    return out;
}

MovieResult ExportMovie(const MovieOptions& o, const MovieView& mv,
                        const std::function<bool(int done, int total)>& progress) {
    MovieResult r;
    std::vector<std::int64_t> steps;
    std::unique_ptr<HistoryReader> file;
    FramePlan plan;
    // Opening, choosing the steps and planning share one try, so a read failure in any of them
    // becomes the user's error text. Planning runs only when some step is left.
    try {
        file = std::make_unique<HistoryReader>(Local8(o.historyPath));
        steps = MovieSteps(file->Steps(), o.firstStep, o.lastStep, o.stride);
        if (!steps.empty())
            plan = PlanFrames(o, mv, steps, [&file](std::int64_t step) { return file->Read(step); });
    } catch (const std::exception& e) {
        r.error = ErrorBoxText(e);
        return r;
    }
    if (steps.empty()) {
        r.error = QStringLiteral("No snapshots between steps %1 and %2.").arg(o.firstStep).arg(o.lastStep);
        return r;
    }
    r.frameSize = plan.size;
    const int total = static_cast<int>(steps.size());
    // The trails live for the whole export and each DrawFrame adds to them, so the frames must be
    // drawn in step order. Their length is at least 2.
    Trails trails;
    SetTrailLength(trails, std::max(2, o.trailLength));
    Trails* t = o.trails ? &trails : nullptr;

    if (o.kind == MovieKind::Frames) {
        if (!QDir().mkpath(o.output)) {
            r.error = QStringLiteral("The folder %1 could not be made.").arg(o.output);
            return r;
        }
        // Numbers have at least 5 digits, more when the count needs them (123456 frames give 6),
        // so the names sort in frame order: frame_00001.png.
        const int digits = std::max(5, static_cast<int>(QString::number(total).size()));
        for (int i = 0; i < total; ++i) {
            // Cancelling stops before the next frame; the frames already written stay in the
            // folder and are counted in r.frames.
            if (progress && !progress(i, total)) {
                r.cancelled = true;
                return r;
            }
            try {
                const QImage frame = DrawFrame(file->Read(steps[static_cast<std::size_t>(i)]), plan, t);
                const QString name = QDir(o.output).filePath(
                    QStringLiteral("frame_%1.png").arg(i + 1, digits, 10, QLatin1Char('0')));
                if (!WriteFrame(frame, name, &r.error)) return r;
            } catch (const std::exception& e) {
                r.error = ErrorBoxText(e);
                return r;
            }
            ++r.frames;
        }
        // The final call's return value is ignored, since everything is written by then.
        if (progress) progress(total, total);
        r.ok = true;
        return r;
    }

    // The movie's folder must take it before any frame is drawn.
    try {
        // An unwritable target fails here, before ffmpeg is started or any frame is drawn.
        CheckWritable(Local8(o.output));
    } catch (const std::exception& e) {
        r.error = ErrorAbout(o.output, e);
        return r;
    }
    // ffmpeg writes into a temporary folder of the system; the whole movie
    // then goes into place through the safe replace.
    QTemporaryDir work;
    // The temporary folder and its contents go away when work leaves scope, whichever return is
    // taken.
    if (!work.isValid()) {
        r.error = QStringLiteral("%1: no temporary folder for the movie (%2).").arg(o.output, work.errorString());
        return r;
    }
    const QString partial =
        work.filePath(o.kind == MovieKind::WebM ? QStringLiteral("movie.webm") : QStringLiteral("movie.mp4"));
    QProcess ff;
    ff.setProcessChannelMode(QProcess::SeparateChannels);
    // ffmpeg is started from an argument list, with no shell in between, and gets up to 10 s to
    // start.
    ff.start(o.ffmpeg, FfmpegArguments(o, plan.size, partial));
    if (!ff.waitForStarted(10000)) {
        r.error = QStringLiteral("The program %1 could not be started: %2").arg(o.ffmpeg, ff.errorString());
        return r;
    }
    // fail stops ffmpeg if it still runs, waits up to 5 s, puts the movie's path in place of the
    // temporary one in the message, and returns a copy of r, so callers write return fail(...).
    auto fail = [&](QString why) {
        ff.kill();
        ff.waitForFinished(5000);
        r.error = why.replace(partial, o.output);  // never the temporary's name
        return r;
    };
    for (int i = 0; i < total; ++i) {
        if (progress && !progress(i, total)) {
            // A cancel goes through fail with an empty message, then sets cancelled, so the caller
            // shows nothing.
            fail(QString());
            r.cancelled = true;
            return r;
        }
        QImage frame;
        try {
            frame = DrawFrame(file->Read(steps[static_cast<std::size_t>(i)]), plan, t);
        } catch (const std::exception& e) {
            return fail(ErrorBoxText(e));
        }
        // Each row is width x 4 bytes; the frame has the plan's size, which is the size given to
        // ffmpeg with "-s".
        for (int y = 0; y < frame.height(); ++y)
            ff.write(reinterpret_cast<const char*>(frame.constScanLine(y)), qsizetype{frame.width()} * 4);
        // Waiting until QProcess's buffer is empty keeps about one frame in memory. An ffmpeg that
        // stops reading for 30 s ends the export, with its error output added.
        while (ff.bytesToWrite() > 0)
            if (!ff.waitForBytesWritten(30000))
                return fail(QStringLiteral("ffmpeg stopped taking frames: ") +
                            QString::fromLocal8Bit(ff.readAllStandardError()).trimmed());
        ++r.frames;
    }
    // Closing its input tells ffmpeg the frames are over. It then gets 2 minutes to finish, and a
    // crash or a nonzero exit code fails the export.
    ff.closeWriteChannel();
    if (!ff.waitForFinished(120000) || ff.exitStatus() != QProcess::NormalExit || ff.exitCode() != 0)
        return fail(QStringLiteral("ffmpeg could not write the movie: ") +
                    QString::fromLocal8Bit(ff.readAllStandardError()).trimmed());
    try {
        QFile in(partial);
        if (!in.open(QIODevice::ReadOnly)) return fail(QStringLiteral("%1: the movie made could not be read.").arg(o.output));
        ReplacingFile out(Local8(o.output));
        while (!in.atEnd()) {
            // The movie is copied in pieces of 1 MiB. An empty read before the end counts as a
            // failure, so the loop cannot spin forever.
            const QByteArray piece = in.read(1 << 20);
            if (piece.isEmpty()) return fail(QStringLiteral("%1: the movie made could not be read.").arg(o.output));
            out.Write(std::string_view(piece.constData(), static_cast<std::size_t>(piece.size())));
        }
        // Only Commit puts the movie in place; every return before it leaves the target untouched.
        out.Commit();
    } catch (const std::exception& e) {
        return fail(ErrorAbout(o.output, e));
    }
    if (progress) progress(total, total);
    r.ok = true;
    return r;
}

void ExportMovieClick(const MovieExportContext& c, THistoryWindow* window) {
    DialogSeam& dialogs = *c.dialogs;
    QWidget* const parent = c.parent;
    const std::optional<ExportHistory> source =
        ChooseExportHistory(dialogs, parent, window, QStringLiteral("Export Movie of History"));
    if (!source) return;
    const QString path = source->path;
    const std::vector<std::int64_t>& steps = source->steps;
    const QString ffmpeg = FindFfmpeg();
    // The choices of the last export, remembered.
    QSettings settings(QStringLiteral("Morvane1"), QStringLiteral("Analysis"));
    settings.beginGroup(QStringLiteral("Movie"));

    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("ExportMovieDialog"));
    dlg.setWindowTitle(QStringLiteral("Export Movie"));
    const SharedExportBoxes boxes = MakeSharedExportBoxes(
        &dlg, steps, settings, QStringLiteral("fitted to all the movie's snapshots"), 0, 0, c.trails);
    // The first size, an empty QSize, means the view's picture. The last, with negative sides,
    // means the width and height boxes are used instead.
    const struct {
        const char* label;
        QSize size;
    } kSizes[] = {{"the view's picture", QSize()},       {"1920 x 1080", QSize(1920, 1080)},
                  {"1280 x 720", QSize(1280, 720)},       {"1080 x 1080 (square)", QSize(1080, 1080)},
                  {"720 x 720 (square)", QSize(720, 720)}, {"other size:", QSize(-1, -1)}};
    auto* size = new QComboBox(&dlg);
    size->setObjectName(QStringLiteral("FrameSize"));
    for (const auto& k : kSizes) size->addItem(QString::fromLatin1(k.label));
    // A saved index is clamped to the list, so a stale value still picks an entry.
    size->setCurrentIndex(std::clamp(settings.value(QStringLiteral("size"), 0).toInt(), 0, size->count() - 1));
    auto* width = new QSpinBox(&dlg);
    auto* height = new QSpinBox(&dlg);
    width->setObjectName(QStringLiteral("FrameWidth"));
    height->setObjectName(QStringLiteral("FrameHeight"));
    for (QSpinBox* b : {width, height}) {
        b->setRange(16, 7680);
        b->setSuffix(QStringLiteral(" px"));
    }
    width->setValue(settings.value(QStringLiteral("width"), 1600).toInt());
    height->setValue(settings.value(QStringLiteral("height"), 900).toInt());
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(size);
    sizeRow->addWidget(width);
    sizeRow->addWidget(height);
    auto* scale = new QComboBox(&dlg);
    scale->setObjectName(QStringLiteral("PictureScale"));
    scale->addItems({QStringLiteral("1x"), QStringLiteral("2x"), QStringLiteral("4x")});
    // The window's picture scale maps 4 to index 2, 2 to 1 and anything else to 0; 1 << index
    // turns the index back into 1, 2 or 4.
    scale->setCurrentIndex(c.pictureScale == 4 ? 2 : c.pictureScale == 2 ? 1 : 0);
    // The width and height boxes serve only "other size". The picture scale serves only the view's
    // picture, because for a fixed frame PlanFrames works out its own canvasScale. Running it once
    // makes the first state match the saved choice.
    auto showSize = [=] {
        const bool other = size->currentIndex() == size->count() - 1;
        width->setEnabled(other);
        height->setEnabled(other);
        scale->setEnabled(size->currentIndex() == 0);
    };
    QObject::connect(size, &QComboBox::currentIndexChanged, &dlg, showSize);
    showSize();
    auto* fps = new QSpinBox(&dlg);
    fps->setObjectName(QStringLiteral("FramesPerSecond"));
    fps->setRange(1, 120);
    fps->setValue(window ? std::clamp(static_cast<int>(window->Playback->Speed->value() + 0.5), 1, 120)
                         : settings.value(QStringLiteral("fps"), 10).toInt());
    if (settings.contains(QStringLiteral("fps"))) fps->setValue(settings.value(QStringLiteral("fps")).toInt());
    fps->setSuffix(QStringLiteral(" frames per second"));
    auto* kind = new QComboBox(&dlg);
    kind->setObjectName(QStringLiteral("Kind"));
    // Without ffmpeg the list has one entry, and the kind is then forced to Frames whatever its
    // index.
    if (ffmpeg.isEmpty()) {
        kind->addItem(QStringLiteral("Folder of PNG frames (ffmpeg not found)"));
    } else {
        kind->addItems({QStringLiteral("MP4 (H.264)"), QStringLiteral("WebM (VP8)"),
                        QStringLiteral("Folder of PNG frames")});
        kind->setCurrentIndex(std::clamp(settings.value(QStringLiteral("kind"), 0).toInt(), 0, 2));
    }
    auto* layout = new QFormLayout(&dlg);
    boxes.AddStepRows(layout);
    layout->addRow(QStringLiteral("Frame size:"), sizeRow);
    layout->addRow(QStringLiteral("Picture scale:"), scale);
    boxes.AddLookRows(layout);
    layout->addRow(QStringLiteral("Speed:"), fps);
    layout->addRow(QStringLiteral("Write:"), kind);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    // Help (and F1) over the dialog, which blocks only the main window.
    buttons->addButton(AddAnalysisHelp(&dlg, QStringLiteral("movies")), QDialogButtonBox::HelpRole);
    dlg.setWindowModality(Qt::WindowModal);
    layout->addRow(buttons);
    // Tab through the boxes in the order they stand.
    const std::vector<QWidget*> order{boxes.stride, size,         width,       height, scale,
                                      boxes.camera, boxes.trails, boxes.label, fps,    kind};
    // Each box is tabbed to from the one before it, in the order of the list.
    for (std::size_t i = 0; i + 1 < order.size(); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    // A cancelled dialog stores nothing.
    if (dlg.exec() != QDialog::Accepted) return;
    boxes.Remember(settings);
    settings.setValue(QStringLiteral("size"), size->currentIndex());
    settings.setValue(QStringLiteral("width"), width->value());
    settings.setValue(QStringLiteral("height"), height->value());
    settings.setValue(QStringLiteral("fps"), fps->value());
    // The kind is stored only when all three choices were offered, so a run without ffmpeg keeps
    // the saved movie kind.
    if (!ffmpeg.isEmpty()) settings.setValue(QStringLiteral("kind"), kind->currentIndex());

    MovieOptions o;
    o.historyPath = path;
    o.firstStep = boxes.FirstStep();
    o.lastStep = boxes.LastStep();
    o.stride = boxes.stride->value();
    o.scale = 1 << scale->currentIndex();
    const QSize chosen = kSizes[size->currentIndex()].size;
    o.frameSize = chosen.width() < 0 ? QSize(width->value(), height->value()) : chosen;
    // Camera index 1 means fitted to all. The label's index is cast straight to MovieLabel, so the
    // box lists its entries in the enum's order.
    o.camera = boxes.camera->currentIndex() == 1 ? MovieCamera::FitAll : MovieCamera::AsView;
    o.label = static_cast<MovieLabel>(boxes.label->currentIndex());
    o.trails = boxes.trails->isChecked();
    o.trailLength = c.trailLength;
    o.framesPerSecond = fps->value();
    o.ffmpeg = ffmpeg;
    o.kind = ffmpeg.isEmpty() || kind->currentIndex() == 2 ? MovieKind::Frames
             : kind->currentIndex() == 1                  ? MovieKind::WebM
                                                          : MovieKind::Mp4;
    // The last folder used, or else the history file's folder.
    const QString lastFolder = settings.value(QStringLiteral("folder"), QFileInfo(path).absolutePath()).toString();
    if (o.kind == MovieKind::Frames) {
        o.output = dialogs.getFolder(parent, QStringLiteral("Folder for the Frames"), lastFolder);
    } else {
        FileDialogRequest r;
        if (o.kind == MovieKind::WebM)
            r = {QStringLiteral("Export Movie"), QStringLiteral("WebM movies (*.webm)"), QStringLiteral("webm"), lastFolder};
        else
            r = {QStringLiteral("Export Movie"), QStringLiteral("MP4 movies (*.mp4)"), QStringLiteral("mp4"), lastFolder};
        o.output = dialogs.getSaveFileName(parent, r);
    }
    // An empty answer means the file or folder dialog was cancelled.
    if (o.output.isEmpty()) return;
    // Frames go into an empty folder: older frames are cleared when the
    // user agrees, anything else is left alone and the export not made.
    if (o.kind == MovieKind::Frames) {
        // The folder's entries are counted as earlier movie frames and others.
        const FolderContents in = LookInFolder(o.output);
        const QString shown = QDir::toNativeSeparators(o.output);
        if (in.others > 0) {
            dialogs.showError(parent, QStringLiteral("The folder %1 holds %2 other than movie frames. The frames go "
                                                     "into an empty folder: choose or make another one.")
                                          .arg(shown, in.others == 1 ? QStringLiteral("1 entry")
                                                                     : QStringLiteral("%1 entries").arg(in.others)));
            return;
        }
        if (in.frames > 0) {
            const QString text = QStringLiteral("The folder %1 holds %2 of an earlier export. Remove them and write the "
                                                "new frames?")
                                     .arg(shown, in.frames == 1 ? QStringLiteral("1 frame")
                                                                : QStringLiteral("%1 frames").arg(in.frames));
            if (dialogs.askChoice(parent, text, {QStringLiteral("Remove Old Frames"), QStringLiteral("Cancel")}) != 0)
                return;
            QString error;
            if (!ClearFrames(o.output, &error)) {
                dialogs.showError(parent, error);
                return;
            }
        }
    }
    // For frames the folder itself is stored; for a movie, the folder it is written into.
    settings.setValue(QStringLiteral("folder"),
                      o.kind == MovieKind::Frames ? o.output : QFileInfo(o.output).absolutePath());

    // The range starts as 0 to 1, and the callback sets the maximum to the frame count each time.
    // The dialog appears only when the export takes longer than 300 ms.
    QProgressDialog progress(QStringLiteral("Writing the movie..."), QStringLiteral("Cancel"), 0, 1, parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    const MovieResult res = ExportMovie(o, c.view(), [&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
        return !progress.wasCanceled();
    });
    // The progress dialog is closed before any message box is shown.
    progress.reset();
    // A cancelled export shows nothing. A folder of frames reports the frames written and the
    // files the folder now holds.
    if (!res.ok && !res.cancelled) dialogs.showError(parent, res.error);
    else if (res.ok && o.kind == MovieKind::Frames)
        dialogs.showInfo(parent, QStringLiteral("%1 frames of %2 x %3 pixels written to %4; the folder holds %5 files.")
                                     .arg(res.frames)
                                     .arg(res.frameSize.width())
                                     .arg(res.frameSize.height())
                                     .arg(QDir::toNativeSeparators(o.output))
                                     .arg(LookInFolder(o.output).Total()));
}
