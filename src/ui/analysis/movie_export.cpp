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
#include <QProcess>
#include <QProgressDialog>
#include <QSpinBox>
#include <QStandardPaths>
#include <QDoubleSpinBox>
#include <algorithm>

#include "app/document.h"
#include "history/history_switches.h"
#include "persist/state_file.h"
#include "ui/analysis/history_playback.h"
#include "ui/analysis/history_window.h"
#include "ui/canvas/qt_canvas.h"
#include "ui/canvas/scaled_canvas.h"
#include "ui/canvas/view_widget.h"
#include "ui/common/dialog_seam.h"
#include "view/scene_drawing.h"

namespace {

std::string Local8(const QString& s) { return s.toLocal8Bit().toStdString(); }

QSize EvenSize(QSize s) { return QSize(s.width() + s.width() % 2, s.height() + s.height() % 2); }

QStringList FfmpegArguments(const MovieOptions& o, QSize size, const QString& out) {
    QStringList a = {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("rawvideo"),
                     QStringLiteral("-pix_fmt"), QStringLiteral("bgr0"), QStringLiteral("-s"),
                     QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), QStringLiteral("-r"),
                     QString::number(o.framesPerSecond), QStringLiteral("-i"), QStringLiteral("-")};
    if (o.kind == MovieKind::Mp4)
        a << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-pix_fmt")
          << QStringLiteral("yuv420p") << QStringLiteral("-crf") << QStringLiteral("18") << QStringLiteral("-f")
          << QStringLiteral("mp4");
    else
        a << QStringLiteral("-c:v") << QStringLiteral("libvpx") << QStringLiteral("-pix_fmt")
          << QStringLiteral("yuv420p") << QStringLiteral("-b:v") << QStringLiteral("4M") << QStringLiteral("-f")
          << QStringLiteral("webm");
    a << out;
    return a;
}

}  // namespace

MovieView MovieViewOf(const QWidget& window, const ViewWidget& area, const ViewState& view) {
    MovieView mv;
    mv.picture = area.Picture().size();
    mv.area = ViewArea{window.frameGeometry().width(), area.height()};
    mv.view = view;
    mv.view.DeltaTeta = mv.view.DeltaPsi = mv.view.DeltaPhi = 0;
    mv.font = window.font();
    return mv;
}

QImage MovieFrame(const HistorySnapshot& snap, const MovieView& mv, int scale, Trails* trails) {
    SimState s;
    s.TaonCount = kMaxTaons;
    UnpackTaonRecord(s, snap.record);
    const bool rovozivu = SwitchesFromText(snap.info.switches).Rovozivu;
    ViewState view = mv.view;
    const QSize size = EvenSize(mv.picture * std::max(1, scale));
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::black);
    if (scale <= 1) {
        QtCanvas c(out, mv.font);
        DrawTaons(s, view, c, mv.area, rovozivu, trails, trails != nullptr);
    } else {
        // The scaled canvas covers the view at scale; the even margin stays black.
        QImage scaled(mv.picture * scale, QImage::Format_RGB32);
        scaled.fill(Qt::black);
        ScaledCanvas c(scaled, mv.font, scale);
        DrawTaons(s, view, c, mv.area, rovozivu, trails, trails != nullptr);
        if (scaled.size() == size) return scaled;
        for (int y = 0; y < scaled.height(); ++y)
            std::copy_n(reinterpret_cast<const QRgb*>(scaled.constScanLine(y)), scaled.width(),
                        reinterpret_cast<QRgb*>(out.scanLine(y)));
    }
    return out;
}

QString FindFfmpeg() { return QStandardPaths::findExecutable(QStringLiteral("ffmpeg")); }

MovieResult ExportMovie(const MovieOptions& o, const MovieView& mv,
                        const std::function<bool(int done, int total)>& progress) {
    MovieResult r;
    std::vector<std::int64_t> steps;
    std::unique_ptr<HistoryFile> file;
    try {
        file = Document::OpenHistory(Local8(o.historyPath));
        for (std::int64_t s : file->Steps())
            if (s >= o.firstStep && s <= o.lastStep) steps.push_back(s);
    } catch (const std::exception& e) {
        r.error = QString::fromLocal8Bit(e.what());
        return r;
    }
    if (steps.empty()) {
        r.error = QStringLiteral("No snapshots between steps %1 and %2.").arg(o.firstStep).arg(o.lastStep);
        return r;
    }
    const int total = static_cast<int>(steps.size());
    Trails trails;
    SetTrailLength(trails, std::max(2, o.trailLength));
    Trails* t = o.trails ? &trails : nullptr;
    const QSize size = EvenSize(mv.picture * std::max(1, o.scale));

    if (o.kind == MovieKind::Frames) {
        if (!QDir().mkpath(o.output)) {
            r.error = QStringLiteral("The folder %1 could not be made.").arg(o.output);
            return r;
        }
        const int digits = std::max(5, static_cast<int>(QString::number(total).size()));
        for (int i = 0; i < total; ++i) {
            if (progress && !progress(i, total)) {
                r.cancelled = true;
                return r;
            }
            try {
                const QImage frame = MovieFrame(file->Read(steps[static_cast<std::size_t>(i)]), mv, o.scale, t);
                const QString name = QDir(o.output).filePath(
                    QStringLiteral("frame_%1.png").arg(i + 1, digits, 10, QLatin1Char('0')));
                if (!frame.save(name, "PNG")) {
                    r.error = QStringLiteral("The frame %1 could not be written.").arg(name);
                    return r;
                }
            } catch (const std::exception& e) {
                r.error = QString::fromLocal8Bit(e.what());
                return r;
            }
            ++r.frames;
        }
        if (progress) progress(total, total);
        r.ok = true;
        return r;
    }

    // The movie goes to a name beside the chosen one and is renamed when whole.
    const QFileInfo target(o.output);
    const QString partial = target.dir().filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".part"));
    QProcess ff;
    ff.setProcessChannelMode(QProcess::SeparateChannels);
    ff.start(o.ffmpeg, FfmpegArguments(o, size, partial));
    if (!ff.waitForStarted(10000)) {
        r.error = QStringLiteral("The program %1 could not be started: %2").arg(o.ffmpeg, ff.errorString());
        return r;
    }
    auto fail = [&](const QString& why) {
        ff.kill();
        ff.waitForFinished(5000);
        QFile::remove(partial);
        r.error = why;
        return r;
    };
    for (int i = 0; i < total; ++i) {
        if (progress && !progress(i, total)) {
            fail(QString());
            r.cancelled = true;
            return r;
        }
        QImage frame;
        try {
            frame = MovieFrame(file->Read(steps[static_cast<std::size_t>(i)]), mv, o.scale, t);
        } catch (const std::exception& e) {
            return fail(QString::fromLocal8Bit(e.what()));
        }
        for (int y = 0; y < frame.height(); ++y)
            ff.write(reinterpret_cast<const char*>(frame.constScanLine(y)), qsizetype{frame.width()} * 4);
        while (ff.bytesToWrite() > 0)
            if (!ff.waitForBytesWritten(30000))
                return fail(QStringLiteral("ffmpeg stopped taking frames: ") +
                            QString::fromLocal8Bit(ff.readAllStandardError()).trimmed());
        ++r.frames;
    }
    ff.closeWriteChannel();
    if (!ff.waitForFinished(120000) || ff.exitStatus() != QProcess::NormalExit || ff.exitCode() != 0)
        return fail(QStringLiteral("ffmpeg could not write the movie: ") +
                    QString::fromLocal8Bit(ff.readAllStandardError()).trimmed());
    if (QFile::exists(o.output) && !QFile::remove(o.output)) return fail(QStringLiteral("%1 could not be replaced.").arg(o.output));
    if (!QFile::rename(partial, o.output)) return fail(QStringLiteral("%1 could not be written.").arg(o.output));
    if (progress) progress(total, total);
    r.ok = true;
    return r;
}

void ExportMovieClick(const MovieExportContext& c, THistoryWindow* window) {
    DialogSeam& dialogs = *c.dialogs;
    QWidget* const parent = c.parent;
    QString path = window && window->HasFile() ? window->FilePath() : QString();
    if (path.isEmpty()) {
        FileDialogRequest r{QStringLiteral("Export Movie of History"), QStringLiteral("Morvane1 history (*.mrvh)"),
                            QStringLiteral("mrvh"), QString()};
        path = dialogs.getOpenFileName(parent, r);
        if (path.isEmpty()) return;
    }
    std::vector<std::int64_t> steps;
    try {
        steps = Document::OpenHistory(Local8(path))->Steps();
    } catch (const std::exception& e) {
        dialogs.showError(parent, QString::fromLocal8Bit(e.what()));
        return;
    }
    if (steps.empty()) {
        dialogs.showError(parent, QStringLiteral("The history %1 holds no snapshots.").arg(path));
        return;
    }
    const QString ffmpeg = FindFfmpeg();

    QDialog dlg(parent);
    dlg.setWindowTitle(QStringLiteral("Export Movie"));
    auto* first = new QSpinBox(&dlg);
    auto* last = new QSpinBox(&dlg);
    for (QSpinBox* b : {first, last}) b->setRange(static_cast<int>(steps.front()), static_cast<int>(steps.back()));
    first->setValue(static_cast<int>(steps.front()));
    last->setValue(static_cast<int>(steps.back()));
    auto* scale = new QComboBox(&dlg);
    scale->addItems({QStringLiteral("1x"), QStringLiteral("2x"), QStringLiteral("4x")});
    scale->setCurrentIndex(c.pictureScale == 4 ? 2 : c.pictureScale == 2 ? 1 : 0);
    auto* trails = new QCheckBox(QStringLiteral("Trails"), &dlg);
    trails->setChecked(c.trails);
    auto* fps = new QSpinBox(&dlg);
    fps->setRange(1, 60);
    fps->setValue(window ? std::clamp(static_cast<int>(window->Playback->Speed->value() + 0.5), 1, 60) : 10);
    fps->setSuffix(QStringLiteral(" snapshots per second"));
    auto* kind = new QComboBox(&dlg);
    if (ffmpeg.isEmpty()) {
        kind->addItem(QStringLiteral("Folder of PNG frames (ffmpeg not found)"));
    } else {
        kind->addItems({QStringLiteral("MP4 (H.264)"), QStringLiteral("WebM (VP8)"),
                        QStringLiteral("Folder of PNG frames")});
    }
    auto* layout = new QFormLayout(&dlg);
    layout->addRow(QStringLiteral("From step:"), first);
    layout->addRow(QStringLiteral("To step:"), last);
    layout->addRow(QStringLiteral("Picture scale:"), scale);
    layout->addRow(QString(), trails);
    layout->addRow(QStringLiteral("Speed:"), fps);
    layout->addRow(QStringLiteral("Write:"), kind);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    layout->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted) return;

    MovieOptions o;
    o.historyPath = path;
    o.firstStep = std::min(first->value(), last->value());
    o.lastStep = std::max(first->value(), last->value());
    o.scale = 1 << scale->currentIndex();
    o.trails = trails->isChecked();
    o.trailLength = c.trailLength;
    o.framesPerSecond = fps->value();
    o.ffmpeg = ffmpeg;
    o.kind = ffmpeg.isEmpty() || kind->currentIndex() == 2 ? MovieKind::Frames
             : kind->currentIndex() == 1                  ? MovieKind::WebM
                                                          : MovieKind::Mp4;
    FileDialogRequest r;
    if (o.kind == MovieKind::Frames) {
        r = {QStringLiteral("Folder for the Frames"), QString(), QString(), QFileInfo(path).absolutePath()};
    } else if (o.kind == MovieKind::WebM) {
        r = {QStringLiteral("Export Movie"), QStringLiteral("WebM movies (*.webm)"), QStringLiteral("webm"), QString()};
    } else {
        r = {QStringLiteral("Export Movie"), QStringLiteral("MP4 movies (*.mp4)"), QStringLiteral("mp4"), QString()};
    }
    o.output = dialogs.getSaveFileName(parent, r);
    if (o.output.isEmpty()) return;

    QProgressDialog progress(QStringLiteral("Writing the movie..."), QStringLiteral("Cancel"), 0, 1, parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    const MovieResult res = ExportMovie(o, c.view(), [&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
        return !progress.wasCanceled();
    });
    progress.reset();
    if (!res.ok && !res.cancelled) dialogs.showError(parent, res.error);
}
