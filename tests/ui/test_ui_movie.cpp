// Export Movie: a short recorded run written as MP4 and WebM through ffmpeg
// (checked with ffprobe), as a folder of PNG frames, with trails, cancelled
// part-way, and with a missing program.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSlider>

#include "core/time_step.h"
#include "history/history_recorder.h"
#include "support/sample_states.h"
#include "ui/analysis/history_window.h"
#include "ui/analysis/movie_export.h"
#include "ui_fixture.h"

namespace {

constexpr int kSnapshots = 6;

// The view as the main window shows it.
MovieView ViewOf(TMainForm& f) { return MovieViewOf(f, *f.viewArea(), f.viewState()); }

// A history of kSnapshots snapshots, every 4 steps.
void RecordMovers(const QString& path) {
    SimState s = Movers();
    HistoryRecorder rec(path.toStdString(), 4);
    TaonFileRecord buf;
    rec.Start(0, s, StepSwitches{}, StartRule::Refuse, buf);
    for (int k = 1; k <= 4 * (kSnapshots - 1); ++k) {
        TimeStep(s, StepSwitches{}, 1);
        s.StepCounter = k;
        rec.AfterStep(k, s, StepSwitches{}, buf);
    }
    rec.Flush();
}

// codec,width,height,frames of the first video stream, by ffprobe.
QString Probe(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
             QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
             QStringLiteral("stream=codec_name,width,height,nb_read_frames"), QStringLiteral("-of"),
             QStringLiteral("csv=p=0"), file});
    if (!p.waitForFinished(60000)) return QStringLiteral("ffprobe did not finish");
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

int NonBlack(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) != qRgb(0, 0, 0) ? 1 : 0;
    return n;
}

struct Setup {
    ConfigHome home;
    QString history = home.path(QStringLiteral("movers.mrvh"));
    Window w;
    Setup() {
        RecordMovers(history);
        StartWith(home, Movers());
        w.form.reset();
        w.form = std::make_unique<TMainForm>(w.g, w.view, w.dialogs);
        w.show();
    }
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

class MovieTest : public QObject {
    Q_OBJECT
private slots:
    void moviesHoldEveryFrameAtTheirSize();
    void framesAreTheViewAsShown();
    void cancelledOrFailedLeavesNoFile();
};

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
        const MovieResult r = ExportMovie(o, ViewOf(*s.w.form), [&](int done, int) {
            calls << done;
            return true;
        });
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.frames, kSnapshots);
        QCOMPARE(calls.last(), kSnapshots);
        const QSize size = picture * c.scale;
        const QString expected = QStringLiteral("%1,%2,%3,%4")
                                     .arg(QString::fromLatin1(c.codec))
                                     .arg(size.width() + size.width() % 2)
                                     .arg(size.height() + size.height() % 2)
                                     .arg(kSnapshots);
        QCOMPARE(Probe(o.output), expected);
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
    o.ffmpeg.clear();
    QVERIFY(ExportMovie(o, ViewOf(f), nullptr).ok);
    const QStringList names = QDir(o.output).entryList(QDir::Files, QDir::Name);
    QCOMPARE(names, (QStringList{QStringLiteral("frame_00001.png"), QStringLiteral("frame_00002.png"),
                                 QStringLiteral("frame_00003.png"), QStringLiteral("frame_00004.png")}));

    // Each frame is the picture the main window shows while previewing its
    // snapshot (the even size adds black at the edge, if any).
    s.w.dialogs.openAnswers << s.history;
    f.History1->trigger();
    THistoryWindow* hw = f.HistoryWindow();
    QVERIFY(hw && hw->HasFile());
    for (int i = 0; i < names.size(); ++i) {
        hw->SelectStep(4 * (i + 1));
        QVERIFY(f.previewing());
        const QImage frame(QDir(o.output).filePath(names[i]));
        const QImage shown = s.w.picture().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(frame.convertToFormat(QImage::Format_RGB32).copy(QRect(QPoint(0, 0), shown.size())), shown);
    }
    hw->close();

    // With trails, the last frame shows the paths taken: more lit pixels,
    // and the plain frame's pixels among them.
    MovieOptions withTrails = o;
    withTrails.output = s.home.path(QStringLiteral("trails"));
    withTrails.trails = true;
    QVERIFY(ExportMovie(withTrails, ViewOf(f), nullptr).ok);
    const QImage plain(QDir(o.output).filePath(names.last())),
        trails(QDir(withTrails.output).filePath(names.last()));
    QVERIFY2(NonBlack(trails) > NonBlack(plain) + 20, qPrintable(QStringLiteral("%1 %2").arg(NonBlack(trails)).arg(NonBlack(plain))));
}

void MovieTest::cancelledOrFailedLeavesNoFile() {
    Setup s;
    const MovieView mv = ViewOf(*s.w.form);
    // Cancelled after two frames.
    MovieOptions o = s.options(MovieKind::Mp4, QStringLiteral("cut.mp4"));
    const MovieResult r = ExportMovie(o, mv, [](int done, int) { return done < 2; });
    QVERIFY(r.cancelled && !r.ok);
    // A program that is not there; a range without snapshots.
    MovieOptions missing = s.options(MovieKind::WebM, QStringLiteral("none.webm"));
    missing.ffmpeg = s.home.path(QStringLiteral("no-such-ffmpeg"));
    const MovieResult m = ExportMovie(missing, mv, nullptr);
    QVERIFY(!m.ok && !m.cancelled);
    QVERIFY2(m.error.contains(QStringLiteral("could not be started")), qPrintable(m.error));
    MovieOptions empty = s.options(MovieKind::Mp4, QStringLiteral("empty.mp4"));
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
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", s.home.path(QString()).toLocal8Bit());
    TMainForm without(s.w.g, s.w.view, s.w.dialogs);
    qputenv("PATH", path);
    QCOMPARE(without.ExportMovie1->text(), QStringLiteral("Export Movie Frames (ffmpeg not found)..."));
}

QTEST_MAIN(MovieTest)
#include "test_ui_movie.moc"
