// Export Movie: a short recorded run written as MP4 and WebM through ffmpeg
// (checked with ffprobe), as a folder of PNG frames, with trails, cancelled
// part-way, and with a missing program.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QComboBox>
#include <QDialog>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include "core/number_text.h"
#include "core/time_step.h"
#include "persist/state_file.h"
#include "history/history_recorder.h"
#include "support/sample_states.h"
#include "ui/analysis/history_window.h"
#include "ui/analysis/frames_folder.h"
#include "ui/analysis/movie_export.h"
#include "ui/canvas/qt_canvas.h"
#include "view/scene_drawing.h"
#include "ui_fixture.h"

namespace {

// Drives movie export end to end against a recorded history of six snapshots taken every four
// steps (0 to 20), which Setup writes into a fresh config home before building and showing a main
// window. Each test either builds MovieOptions through Setup::options and calls ExportMovie
// directly, or triggers the Export Movie menu item with dialog answers queued beforehand. Results
// are checked through ffprobe's codec, size and frame count for MP4 and WebM, through PNG frames
// compared with the window's own picture, and through folder listings for anything left behind.
// kSnapshots is the frame count a full-range export must give.
constexpr int kSnapshots = 6;

// The view as the main window shows it.
MovieView ViewOf(TMainForm& f) { return MovieViewOf(f, *f.viewArea(), f.viewState()); }

// A history of kSnapshots snapshots, every 4 steps.
void RecordMovers(const QString& path) { RecordHistory(path, Movers(), 4, 4 * (kSnapshots - 1)); }

// codec,width,height,frames of the first video stream, by ffprobe.
QString Probe(const QString& file) {
    // Runs ffprobe from the PATH; with csv=p=0 the result is one line such as "h264,642,480,6",
    // and -count_frames makes the last field the frames actually decoded rather than a header
    // value.
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
             QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
             QStringLiteral("stream=codec_name,width,height,nb_read_frames"), QStringLiteral("-of"),
             QStringLiteral("csv=p=0"), file});
    // On a timeout the text returned cannot equal any expected probe line, so the comparison fails
    // with a readable message instead of hanging.
    if (!p.waitForFinished(60000)) return QStringLiteral("ffprobe did not finish");
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Counts every pixel that is not exactly black, so anti-aliased edges count too; used to compare
// how much of a frame is drawn.
int NonBlack(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) != qRgb(0, 0, 0) ? 1 : 0;
    return n;
}

// Members are built in declaration order: home first, because history's path is taken from it, and
// the window last.
struct Setup {
    ConfigHome home;
    QString history = home.path(QStringLiteral("movers.mrvh"));
    Window w;
    Setup() {
        RecordMovers(history);
        StartWith(home, Movers());
        // The old form is destroyed before the new one is made, so only one main form exists at a
        // time, and the new one is built after the history and the state file are in place.
        w.form.reset();
        w.form = std::make_unique<TMainForm>(w.g, w.view, w.dialogs);
        w.show();
    }
    // Defaults to the whole history (steps 0 to 1000 covers 0 to 20), written under the config
    // home, with ffmpeg looked up on the PATH.
    MovieOptions options(MovieKind kind, const QString& name, int scale = 1) const {
        MovieOptions o;
        o.historyPath = history;
        o.firstStep = 0;
        o.lastStep = 1000;
        o.scale = scale;
        o.kind = kind;
        o.output = home.path(name);
        o.ffmpeg = QStringLiteral("ffmpeg");
        return o;
    }
};

}  // namespace

// Each private slot is a separate test case; each builds its own Setup, so no test sees files or
// window state left by another.
class MovieTest : public QObject {
    Q_OBJECT
private slots:
    void moviesHoldEveryFrameAtTheirSize();
    void framesAreTheViewAsShown();
    void cancelledOrFailedLeavesNoFile();
    void framesOfASizeEveryNthWithALabel();
    void theCameraFitsEverySnapshot();
    void theMovieGoesIntoPlaceSafely();
    void settingsAreRememberedAndFramesGoToAFolder();
    void oldFramesAreClearedOnlyWhenAsked();
};

// Three cases: MP4 at scale 1, WebM at scale 2 (VP8) and MP4 at scale 4, each checked against
// ffprobe's report.
void MovieTest::moviesHoldEveryFrameAtTheirSize() {
    Setup s;
    const QSize picture = ViewOf(*s.w.form).picture;
    const struct {
        MovieKind kind;
        const char* name;
        int scale;
        const char* codec;
    } cases[] = {{MovieKind::Mp4, "run.mp4", 1, "h264"}, {MovieKind::WebM, "run.webm", 2, "vp8"},
                 {MovieKind::Mp4, "run4.mp4", 4, "h264"}};
    for (const auto& c : cases) {
        const MovieOptions o = s.options(c.kind, QString::fromLatin1(c.name), c.scale);
        QList<int> calls;
        // The progress callback returns true to keep going; the last call must report all six
        // frames done.
        const MovieResult r = ExportMovie(o, ViewOf(*s.w.form), [&](int done, int) {
            calls << done;
            return true;
        });
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.frames, kSnapshots);
        QCOMPARE(calls.last(), kSnapshots);
        // The encoder needs even sizes, so an odd side is rounded up by one, e.g. a 641 x 481
        // picture gives 642 x 482.
        const QSize size = picture * c.scale;
        const QString expected = QStringLiteral("%1,%2,%3,%4")
                                     .arg(QString::fromLatin1(c.codec))
                                     .arg(size.width() + size.width() % 2)
                                     .arg(size.height() + size.height() % 2)
                                     .arg(kSnapshots);
        QCOMPARE(Probe(o.output), expected);
        // Hidden files are included so a leftover temporary named with a leading dot would also be
        // caught.
        QCOMPARE(QDir(s.home.path(QString())).entryList(QStringList{QStringLiteral("*.part")}, QDir::Hidden | QDir::Files),
                 QStringList());
    }
}

void MovieTest::framesAreTheViewAsShown() {
    Setup s;
    TMainForm& f = *s.w.form;
    MovieOptions o = s.options(MovieKind::Frames, QStringLiteral("frames"));
    o.firstStep = 4;  // a range: steps 4 to 16, four snapshots
    o.lastStep = 17;
    // Frames need no ffmpeg, so an empty program path shows that the PNG route never starts it.
    o.ffmpeg.clear();
    QVERIFY(ExportMovie(o, ViewOf(f), nullptr).ok);
    const QStringList names = QDir(o.output).entryList(QDir::Files, QDir::Name);
    QCOMPARE(names, (QStringList{QStringLiteral("frame_00001.png"), QStringLiteral("frame_00002.png"),
                                 QStringLiteral("frame_00003.png"), QStringLiteral("frame_00004.png")}));

    // Each frame is the picture the main window shows while previewing its
    // snapshot (the even size adds black at the edge, if any).
    s.w.dialogs.openAnswers << s.history;
    // Opening History asks for a file; the queued open answer supplies the recorded history, so
    // the window opens without a real dialog.
    f.History1->trigger();
    THistoryWindow* hw = f.HistoryWindow();
    QVERIFY(hw && hw->HasFile());
    for (int i = 0; i < names.size(); ++i) {
        // Frame i belongs to step 4(i+1), i.e. 4, 8, 12, 16, matching the range 4 to 17.
        hw->SelectStep(4 * (i + 1));
        QVERIFY(f.previewing());
        const QImage frame(QDir(o.output).filePath(names[i]));
        const QImage shown = s.w.picture().convertToFormat(QImage::Format_RGB32);
        // Only the top-left part the size of the shown picture is compared, since the frame may
        // carry an extra black row or column for even size.
        QCOMPARE(frame.convertToFormat(QImage::Format_RGB32).copy(QRect(QPoint(0, 0), shown.size())), shown);
    }
    hw->close();

    // With trails, the last frame shows the paths taken: more lit pixels,
    // and the plain frame's pixels among them.
    MovieOptions withTrails = o;
    withTrails.output = s.home.path(QStringLiteral("trails"));
    withTrails.trails = true;
    // Same range and names, so the last frame of each export is the same step 16 and can be
    // compared directly.
    QVERIFY(ExportMovie(withTrails, ViewOf(f), nullptr).ok);
    const QImage plain(QDir(o.output).filePath(names.last())),
        trails(QDir(withTrails.output).filePath(names.last()));
    // The margin of 20 pixels keeps small drawing differences from passing as trails.
    QVERIFY2(NonBlack(trails) > NonBlack(plain) + 20, qPrintable(QStringLiteral("%1 %2").arg(NonBlack(trails)).arg(NonBlack(plain))));
}

void MovieTest::cancelledOrFailedLeavesNoFile() {
    Setup s;
    const MovieView mv = ViewOf(*s.w.form);
    // Cancelled after two frames.
    MovieOptions o = s.options(MovieKind::Mp4, QStringLiteral("cut.mp4"));
    // The callback returns false once done reaches 2, which must end the export as cancelled, not
    // as a success or a plain failure.
    const MovieResult r = ExportMovie(o, mv, [](int done, int) { return done < 2; });
    QVERIFY(r.cancelled && !r.ok);
    // A program that is not there; a range without snapshots.
    MovieOptions missing = s.options(MovieKind::WebM, QStringLiteral("none.webm"));
    // A path inside the config home that names no file, so starting the process fails.
    missing.ffmpeg = s.home.path(QStringLiteral("no-such-ffmpeg"));
    const MovieResult m = ExportMovie(missing, mv, nullptr);
    QVERIFY(!m.ok && !m.cancelled);
    QVERIFY2(m.error.contains(QStringLiteral("could not be started")), qPrintable(m.error));
    MovieOptions empty = s.options(MovieKind::Mp4, QStringLiteral("empty.mp4"));
    // Snapshots lie at 0 and 4, so steps 1 to 3 hold none and the export must refuse before
    // writing anything.
    empty.firstStep = 1;
    empty.lastStep = 3;
    QVERIFY(ExportMovie(empty, mv, nullptr).error.contains(QStringLiteral("No snapshots")));
    // Nothing was left behind, not even a partial file.
    QCOMPARE(QDir(s.home.path(QString())).entryList({QStringLiteral("*.mp4*"), QStringLiteral("*.webm*"),
                                                      QStringLiteral(".*part")},
                                                     QDir::Files | QDir::Hidden),
             QStringList());
    // Without ffmpeg on the PATH, the menu item says it writes frames.
    QCOMPARE(s.w.form->ExportMovie1->text(), QStringLiteral("Export Movie..."));
    // The menu text is fixed when a main form is built, so PATH is swapped to a folder without
    // ffmpeg only around the construction of a second form and restored right after, before
    // anything else looks it up.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", s.home.path(QString()).toLocal8Bit());
    TMainForm without(s.w.g, s.w.view, s.w.dialogs);
    qputenv("PATH", path);
    QCOMPARE(without.ExportMovie1->text(), QStringLiteral("Export Movie Frames (ffmpeg not found)..."));
}

namespace {

// White (or nearly) pixels in the frame's top-left corner, where the label
// goes.
int WhiteInCorner(const QImage& img) {
    int n = 0;
    // Looks at the top eighth and left third of the frame, the area the label occupies; lightness
    // above 200 counts as white.
    for (int y = 0; y < img.height() / 8; ++y)
        for (int x = 0; x < img.width() / 3; ++x) n += img.pixelColor(x, y).lightness() > 200;
    return n;
}

}  // namespace

void MovieTest::framesOfASizeEveryNthWithALabel() {
    Setup s;
    const MovieView mv = ViewOf(*s.w.form);
    // Every 2nd of the six snapshots (steps 0, 8, 16) at 640 x 360, labelled.
    MovieOptions o = s.options(MovieKind::Mp4, QStringLiteral("sized.mp4"));
    o.frameSize = QSize(640, 360);
    // Stride 2 over the six snapshots keeps steps 0, 8 and 16, hence three frames; 640 x 360 is
    // already even, so ffprobe must report it exactly.
    o.stride = 2;
    o.label = MovieLabel::StepAndTime;
    o.framesPerSecond = 25;
    const MovieResult r = ExportMovie(o, mv, nullptr);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.frames, 3);
    QCOMPARE(Probe(o.output), QStringLiteral("h264,640,360,3"));

    MovieOptions frames = o;
    frames.kind = MovieKind::Frames;
    frames.output = s.home.path(QStringLiteral("sized"));
    QVERIFY(ExportMovie(frames, mv, nullptr).ok);
    const QStringList names = QDir(frames.output).entryList(QDir::Files, QDir::Name);
    QCOMPARE(names.size(), 3);
    MovieOptions plainOptions = frames;
    plainOptions.label = MovieLabel::None;
    plainOptions.output = s.home.path(QStringLiteral("plain"));
    QVERIFY(ExportMovie(plainOptions, mv, nullptr).ok);
    // The labelled frames must have more than 20 white pixels in the corner and the unlabelled
    // ones none, so the white comes only from the label.
    for (const QString& n : names) {
        const QImage labelled(QDir(frames.output).filePath(n)), plain(QDir(plainOptions.output).filePath(n));
        QCOMPARE(labelled.size(), QSize(640, 360));
        QVERIFY2(WhiteInCorner(labelled) > 20 && WhiteInCorner(plain) == 0,
                 qPrintable(QStringLiteral("%1: %2 %3").arg(n).arg(WhiteInCorner(labelled)).arg(WhiteInCorner(plain))));
    }
    // The label's text: the step, and the time as step x dt.
    HistoryFile file(s.history.toStdString(), HistoryFile::Mode::Read);
    // Step 8 is one of the recorded snapshots; unpacking its record gives the dt used to build the
    // expected time text.
    const HistorySnapshot snap = file.Read(8);
    SimState st;
    // The count is set to the maximum so unpacking can fill any slot the record holds.
    st.TaonCount = kMaxTaons;
    UnpackTaonRecord(st, snap.record);
    QVERIFY(st.dt > 0);
    QCOMPARE(FrameLabel(snap, MovieLabel::Step), QStringLiteral("step 8"));
    // The time text must be built the same way FrameLabel builds it, with FloatToText and '.' as
    // the decimal mark, so 8 times dt matches character for character.
    QVERIFY2(FrameLabel(snap, MovieLabel::StepAndTime)
                 .endsWith(QStringLiteral("t = ") + QString::fromStdString(FloatToText(8 * st.dt, '.'))),
             qPrintable(FrameLabel(snap, MovieLabel::StepAndTime)));
    // Of the steps inside 4 to 20 (4, 8, 12, 16, 20), every 2nd counting from the first is kept:
    // 4, 12, 20.
    QCOMPARE(MovieSteps({0, 4, 8, 12, 16, 20}, 4, 20, 2), (std::vector<std::int64_t>{4, 12, 20}));
}

void MovieTest::theCameraFitsEverySnapshot() {
    Setup s;
    MovieView mv = ViewOf(*s.w.form);
    // Forty times the main window's zoom pushes the movers off the picture, so AsView must lose
    // some of them.
    mv.view.Scale = mv.view.Scale * 40;  // zoomed in: the movers leave the view
    HistoryFile file(s.history.toStdString(), HistoryFile::Mode::Read);
    const std::vector<std::int64_t> steps = file.Steps();
    auto read = [&file](std::int64_t step) { return file.Read(step); };
    // How many of the snapshots' points fall outside the frame of a plan.
    auto outside = [&](const FramePlan& plan) {
        int n = 0;
        for (std::int64_t step : steps) {
            // Each snapshot is drawn into a picture of the plan's size; the ViewState is copied
            // per step because DrawTaons writes screen positions into it.
            SimState st;
            st.TaonCount = kMaxTaons;
            UnpackTaonRecord(st, file.Read(step).record);
            ViewState v = plan.view;
            QImage img(plan.picture, QImage::Format_RGB32);
            QtCanvas c(img, plan.font);
            DrawTaons(st, v, c, plan.area, false);
            // Slots run from 1 to kMaxTaons; a present taon counts as outside if it has no screen
            // position or its position falls off the picture.
            for (int i = 1; i <= kMaxTaons; ++i)
                if (st.Present[i] && (!v.ScreenOk[i] || v.ScreenX[i] < 0 || v.ScreenX[i] >= plan.picture.width() ||
                                      v.ScreenY[i] < 0 || v.ScreenY[i] >= plan.picture.height()))
                    ++n;
        }
        return n;
    };
    // An empty size keeps the view's own picture size; the other two test a wide and a square
    // frame.
    for (QSize size : {QSize(), QSize(1280, 720), QSize(720, 720)}) {
        MovieOptions o;
        o.frameSize = size;
        o.camera = MovieCamera::AsView;
        // FitAll must bring every point of every snapshot inside the frame while keeping a
        // requested frame size unchanged.
        QVERIFY(outside(PlanFrames(o, mv, steps, read)) > 0);
        o.camera = MovieCamera::FitAll;
        const FramePlan fitted = PlanFrames(o, mv, steps, read);
        QCOMPARE(outside(fitted), 0);
        if (!size.isEmpty()) QCOMPARE(fitted.size, size);
    }
}

void MovieTest::theMovieGoesIntoPlaceSafely() {
    Setup s;
    const MovieView mv = ViewOf(*s.w.form);
    // A folder that is not there: the error names the movie, no temporary.
    MovieOptions o = s.options(MovieKind::Mp4, QStringLiteral("missing/run.mp4"));
    MovieResult r = ExportMovie(o, mv, nullptr);
    // The error must start with the movie's path and ": ", mention no temporary, and hold no more
    // slashes than that path, so no second path appears in it.
    QVERIFY(!r.ok && !r.cancelled);
    // No other path in it: the movie's alone.
    QVERIFY2(r.error.startsWith(o.output + QStringLiteral(": ")) && !r.error.contains(QStringLiteral("part")) &&
                 r.error.count(QLatin1Char('/')) == o.output.count(QLatin1Char('/')),
             qPrintable(r.error));
    // A folder at the name is left alone.
    QVERIFY(QDir().mkpath(s.home.path(QStringLiteral("dir.mp4"))));
    // A folder already named like the movie must make the export fail and stay a folder.
    r = ExportMovie(s.options(MovieKind::Mp4, QStringLiteral("dir.mp4")), mv, nullptr);
    QVERIFY(!r.ok);
    QVERIFY2(r.error.startsWith(s.home.path(QStringLiteral("dir.mp4"))), qPrintable(r.error));
    QVERIFY(QFileInfo(s.home.path(QStringLiteral("dir.mp4"))).isDir());
    // An old movie is replaced whole; nothing else is left in the folder.
    const QString old = s.home.path(QStringLiteral("old.mp4"));
    {
        QFile f(old);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("an old movie");
    }
    const QStringList before = QDir(s.home.path(QString())).entryList(QDir::Files | QDir::Hidden);
    r = ExportMovie(s.options(MovieKind::Mp4, QStringLiteral("old.mp4")), mv, nullptr);
    QVERIFY2(r.ok, qPrintable(r.error));
    // The fourth field of the probe is the frame count, so the old text file was replaced by a
    // full six-frame movie.
    QCOMPARE(Probe(old).section(QLatin1Char(','), 3), QString::number(kSnapshots));
    // The listing after matches the one before, old.mp4 included, so the replacement left no
    // temporary or extra file.
    QCOMPARE(QDir(s.home.path(QString())).entryList(QDir::Files | QDir::Hidden), before);
}

void MovieTest::settingsAreRememberedAndFramesGoToAFolder() {
    Setup s;
    TMainForm& f = *s.w.form;
    const QString folder = s.home.path(QStringLiteral("chosen"));
    QVERIFY(QDir().mkpath(folder));
    // The dialog answered: every 2nd snapshot, 1280 x 720, frames.
    QTimer::singleShot(0, [] {
        // Posted before the trigger, this runs once the modal dialog's event loop starts, and sets
        // the controls by object name.
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(d);
        d->findChild<QSpinBox*>(QStringLiteral("Stride"))->setValue(2);
        d->findChild<QComboBox*>(QStringLiteral("FrameSize"))->setCurrentIndex(2);
        d->findChild<QComboBox*>(QStringLiteral("Camera"))->setCurrentIndex(1);
        d->findChild<QComboBox*>(QStringLiteral("Label"))->setCurrentIndex(1);
        QComboBox* kind = d->findChild<QComboBox*>(QStringLiteral("Kind"));
        kind->setCurrentIndex(kind->count() - 1);
        d->accept();
    });
    s.w.dialogs.openAnswers << s.history;
    s.w.dialogs.folderAnswers << folder;
    // The history and folder answers are taken from the queues in that order, after the dialog is
    // accepted.
    f.ExportMovie1->trigger();
    QCOMPARE(s.w.dialogs.errors, QStringList());
    // Stride 2 over six snapshots gives three frame files in the chosen folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 3);
    QCOMPARE(QImage(QDir(folder).filePath(QStringLiteral("frame_00001.png"))).size(), QSize(1280, 720));
    // The end says how many frames went where.
    QCOMPARE(s.w.dialogs.infos.size(), 1);
    QVERIFY2(s.w.dialogs.infos.front().contains(QStringLiteral("3 frames")) &&
                 s.w.dialogs.infos.front().contains(folder),
             qPrintable(s.w.dialogs.infos.front()));

    // The next export starts from the same choices.
    QList<int> seen;
    // The second dialog is only read and then rejected, so nothing is exported and only the
    // remembered choices are checked.
    QTimer::singleShot(0, [&seen] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(d);
        seen << d->findChild<QSpinBox*>(QStringLiteral("Stride"))->value()
             << d->findChild<QComboBox*>(QStringLiteral("FrameSize"))->currentIndex()
             << d->findChild<QComboBox*>(QStringLiteral("Camera"))->currentIndex()
             << d->findChild<QComboBox*>(QStringLiteral("Label"))->currentIndex();
        d->reject();
    });
    s.w.dialogs.openAnswers << s.history;
    f.ExportMovie1->trigger();
    // Stride, frame size, camera and label indices as the first dialog left them.
    QCOMPARE(seen, (QList<int>{2, 2, 1, 1}));
}

namespace {

// Answers the Export Movie dialog: frames, as the last export had it.
void AcceptFramesDialog() {
    // Only the kind is changed, so every other setting comes from what the last export remembered;
    // it must be called before the trigger, which blocks in the modal dialog.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(d);
        QComboBox* kind = d->findChild<QComboBox*>(QStringLiteral("Kind"));
        // Frames is the last entry of the kind list.
        kind->setCurrentIndex(kind->count() - 1);
        d->accept();
    });
}

// Writes a small file so it exists with content; used both for fake old frames and for an
// unrelated file.
void Touch(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old");
}

}  // namespace

// Forty files frame_00001.png to frame_00040.png stand for a longer earlier export.
void MovieTest::oldFramesAreClearedOnlyWhenAsked() {
    Setup s;
    TMainForm& f = *s.w.form;
    const QString folder = s.home.path(QStringLiteral("frames"));
    QVERIFY(QDir().mkpath(folder));
    // Frames of an earlier, longer export: 40 of them.
    for (int i = 1; i <= 40; ++i) Touch(QDir(folder).filePath(QStringLiteral("frame_%1.png").arg(i, 5, 10, QLatin1Char('0'))));
    // Asked, and cancelled: nothing touched.
    AcceptFramesDialog();
    s.w.dialogs.openAnswers << s.history;
    s.w.dialogs.folderAnswers << folder;
    f.ExportMovie1->trigger();
    // No choice answer is queued, so the question about the 40 existing frames is declined and the
    // folder must stay as it was, with no success message.
    QCOMPARE(s.w.dialogs.choices.size(), 1);
    QVERIFY2(s.w.dialogs.choices.last().contains(QStringLiteral("40 frames")), qPrintable(s.w.dialogs.choices.last()));
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 40);
    QVERIFY(s.w.dialogs.infos.isEmpty());
    // Asked, and cleared: only the new frames, and the message counts the
    // files the folder holds.
    AcceptFramesDialog();
    s.w.dialogs.openAnswers << s.history;
    s.w.dialogs.folderAnswers << folder;
    // Answer 0 agrees to clear the folder before writing.
    s.w.dialogs.choiceAnswers << 0;
    f.ExportMovie1->trigger();
    QCOMPARE(s.w.dialogs.errors, QStringList());
    const int written = static_cast<int>(QDir(folder).entryList(QDir::Files).size());
    // Fewer than 40 files remain, so the old frames were removed rather than partly overwritten.
    QVERIFY(written > 0 && written < 40);
    QCOMPARE(s.w.dialogs.infos.size(), 1);
    QVERIFY2(s.w.dialogs.infos.last().contains(QStringLiteral("%1 frames").arg(written)) &&
                 s.w.dialogs.infos.last().contains(QStringLiteral("holds %1 files").arg(written)),
             qPrintable(s.w.dialogs.infos.last()));
    QImage first(QDir(folder).filePath(QStringLiteral("frame_00001.png")));
    QVERIFY(!first.isNull());
    // A folder with anything else in it is refused, its files untouched.
    Touch(QDir(folder).filePath(QStringLiteral("notes.txt")));
    AcceptFramesDialog();
    s.w.dialogs.openAnswers << s.history;
    s.w.dialogs.folderAnswers << folder;
    f.ExportMovie1->trigger();
    QCOMPARE(s.w.dialogs.errors.size(), 1);
    QVERIFY2(s.w.dialogs.errors.last().contains(folder) && s.w.dialogs.errors.last().contains(QStringLiteral("empty folder")),
             qPrintable(s.w.dialogs.errors.last()));
    // The refused export left the new frames and notes.txt in place: written plus one files.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), written + 1);
    // A frame that cannot be written: its path and the reason.
    QString error;
    const QString nowhere = s.home.path(QStringLiteral("no such folder/frame_00001.png"));
    // The folder does not exist, so writing fails; the error must name the path and give a reason
    // of more than 30 characters after it.
    QVERIFY(!WriteFrame(first, nowhere, &error));
    QVERIFY2(error.contains(nowhere) && error.contains(QStringLiteral(": ")) && error.size() > nowhere.size() + 30,
             qPrintable(error));
}

// Creates the application, runs every private slot of MovieTest and exits with the test result;
// the moc include supplies the Q_OBJECT code for a class defined in this file.
QTEST_MAIN(MovieTest)
#include "test_ui_movie.moc"
