// The real program on a real X server: starts morvane1 with a fresh
// configuration folder, grabs the screen and looks for the spiral figure,
// red and white lines on the black view area (the server's root window is
// white, so black comes from the program). Then, under a window manager,
// with a 60-taon state loaded at start: the outer size, frame included,
// the listing's leading digits and Go's green tick. And a state file named
// on the command line shows as that file loaded at start does.
// MORVANE1_PROGRAM in the environment names another program to start (the
// installed one).
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include "persist/state_file.h"
#include "support/sample_states.h"

namespace {

QString ProgramPath() {
    const QString other = qEnvironmentVariable("MORVANE1_PROGRAM");
    return other.isEmpty() ? QStringLiteral(MORVANE1_PROGRAM) : other;
}

// Starts the real program on the X server, with its own configuration folder.
void StartProgram(QProcess& program, const QString& configHome, const QStringList& args = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(ProgramPath(), args);
}

QImage Grab() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32); }

QRect RedBox(const QImage& img, int* count) {
    QRect box;
    *count = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == qRgb(255, 0, 0)) {
                box |= QRect(x, y, 1, 1);
                ++*count;
            }
    return box;
}

QString Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(5000)) return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

int Field(const QString& text, const QString& label) {
    const QRegularExpression re(QRegularExpression::escape(label) + QStringLiteral(":\\s*(-?\\d+)"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The program's window as the window manager placed it: client area in
// screen coordinates and the frame's left, right, top and bottom widths.
struct Placed {
    QRect client;
    int frame[4] = {0, 0, 0, 0};
    bool found = false;
    QSize outer() const { return client.size() + QSize(frame[0] + frame[1], frame[2] + frame[3]); }
};

Placed FindWindow(const QString& title) {
    Placed w;
    const QString info = Run(QStringLiteral("xwininfo"), {QStringLiteral("-name"), title});
    const QRegularExpression idRe(QStringLiteral("Window id: (0x[0-9a-f]+)"));
    const auto id = idRe.match(info);
    if (!id.hasMatch()) return w;
    w.client = QRect(Field(info, QStringLiteral("Absolute upper-left X")), Field(info, QStringLiteral("Absolute upper-left Y")),
                     Field(info, QStringLiteral("Width")), Field(info, QStringLiteral("Height")));
    const QString extents = Run(QStringLiteral("xprop"), {QStringLiteral("-id"), id.captured(1), QStringLiteral("_NET_FRAME_EXTENTS")});
    const QRegularExpression numbers(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"));
    const auto m = numbers.match(extents);
    if (m.hasMatch())
        for (int i = 0; i < 4; ++i) w.frame[i] = m.captured(i + 1).toInt();
    w.found = true;
    return w;
}

bool Dark(QRgb c) { return qGray(c) < 170; }  // text and its smoothed edges, not grid lines

// Connected dark shapes in a region: how many are tall (glyphs of digits)
// and how many are dots (decimal points, or the dots of an ellipsis).
void CountShapes(const QImage& img, const QRect& r, int* tall, int* dots) {
    *tall = *dots = 0;
    QVector<char> seen(r.width() * r.height(), 0);
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const int at = (y - r.top()) * r.width() + (x - r.left());
            if (seen[at] || !Dark(img.pixel(x, y))) continue;
            QRect box;
            QVector<QPoint> todo{QPoint(x, y)};
            seen[at] = 1;
            while (!todo.isEmpty()) {
                const QPoint p = todo.takeLast();
                box |= QRect(p, QSize(1, 1));
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (!r.contains(q)) continue;
                    const int qi = (q.y() - r.top()) * r.width() + (q.x() - r.left());
                    if (seen[qi] || !Dark(img.pixel(q))) continue;
                    seen[qi] = 1;
                    todo << q;
                }
            }
            if (box.height() >= 5) ++*tall;
            else if (box.height() <= 2 && box.width() <= 3) ++*dots;
        }
}

void Stop(QProcess& p) {
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

}  // namespace

class XvfbSmoke : public QObject {
    Q_OBJECT
private slots:
    void spiralLinesOnBlackViewArea();
    void loadedStateUnderAWindowManager();
    void fileArgumentShowsAsLoadedAtStart();
};

void XvfbSmoke::spiralLinesOnBlackViewArea() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) QSKIP("needs an X server (run under xvfb-run)");
    QTemporaryDir xdg;
    QProcess program;
    StartProgram(program, xdg.path());
    QVERIFY(program.waitForStarted());

    QImage shot;
    int reds = 0;
    QRect box;
    QTRY_VERIFY_WITH_TIMEOUT((shot = Grab(), box = RedBox(shot, &reds), reds > 100), 20000);
    if (!qEnvironmentVariableIsEmpty("MORVANE1_SHOT")) shot.save(qEnvironmentVariable("MORVANE1_SHOT"));

    int white = 0, black = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb c = shot.pixel(x, y);
            if (c == qRgb(255, 255, 255)) ++white;
            if (c == qRgb(0, 0, 0)) ++black;
        }
    const int area = box.width() * box.height();
    QVERIFY2(white >= 10, qPrintable(QStringLiteral("white line pixels: %1").arg(white)));
    QVERIFY2(black * 10 >= area * 6, qPrintable(QStringLiteral("black %1 of %2").arg(black).arg(area)));
    // The view area around the figure is black too.
    QCOMPARE(shot.pixel(box.left() - 5, box.center().y()), qRgb(0, 0, 0));
    QCOMPARE(shot.pixel(box.right() + 5, box.center().y()), qRgb(0, 0, 0));
    QVERIFY(QFile::exists(xdg.path() + QStringLiteral("/Morvane1/Start.mv1")));

    Stop(program);
}

void XvfbSmoke::loadedStateUnderAWindowManager() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) QSKIP("needs an X server (run under xvfb-run)");
    const QString wm = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (wm.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
        QSKIP("needs openbox and xwininfo (apt-get install openbox x11-utils)");
    QProcess manager;
    manager.start(wm, {});
    QVERIFY(manager.waitForStarted());
    QThread::msleep(1500);  // the manager takes the screen over

    QTemporaryDir xdg;
    const QString state = xdg.path() + QStringLiteral("/sixty.mrv1");
    // Every x of the listing a long number: 8.88888888888889 and on.
    SimState s = LatticeState(0.0001L);
    for (int k = 1; k <= 60; ++k) SetTaon(s, k, 80.0L / 9 + k / 1000.0L, s.PosY[k], s.PosZ[k]);
    TaonFileRecord record;
    PackTaonRecord(s, record);
    WriteStateFile(state.toStdString(), record);
    QVERIFY(QDir().mkpath(xdg.path() + QStringLiteral("/Morvane1")));
    QFile start(xdg.path() + QStringLiteral("/Morvane1/Start.mv1"));
    QVERIFY(start.open(QIODevice::WriteOnly));
    start.write(state.toLocal8Bit());
    start.close();

    QProcess program;
    StartProgram(program, xdg.path());
    QVERIFY(program.waitForStarted());

    // The outer size, frame included, is the window's initial size.
    Placed w;
    QTRY_VERIFY_WITH_TIMEOUT((w = FindWindow(QStringLiteral(" << Morvane1 >>")), w.found && w.frame[2] > 0 &&
                                                                              w.outer() == QSize(703, 431)),
                             10000);
    QThread::msleep(500);
    const QImage shot = Grab();
    if (!qEnvironmentVariableIsEmpty("MORVANE1_SHOT")) shot.save(qEnvironmentVariable("MORVANE1_SHOT") + ".wm.png");

    // The listing's value cells show leading digits, "8.888...", clipped at
    // the cell's edge: many tall digit shapes and few dots (decimal points,
    // the cut edges of digits), where shortened texts would show "8...."
    // with more dots than digits.
    const int L = w.client.width() - 270, panTop = w.client.height() - 192;
    const int column = (L - 35) / 6;
    const QRect values(w.client.left() + column + 8, w.client.top() + panTop + 8 + 45, L - column - 24, 70);
    int tall = 0, dots = 0;
    CountShapes(shot, values, &tall, &dots);
    if (!qEnvironmentVariableIsEmpty("MORVANE1_SHOT")) shot.copy(values).save(qEnvironmentVariable("MORVANE1_SHOT") + ".listing.png");
    QVERIFY2(tall >= 40 && tall >= 2 * dots, qPrintable(QStringLiteral("digits %1, dots %2").arg(tall).arg(dots)));

    // Go carries the program's green tick.
    const QRect go(w.client.left() + L + 88, w.client.top() + panTop + 160, 73, 25);
    int green = 0;
    for (int y = go.top(); y <= go.bottom(); ++y)
        for (int x = go.left(); x <= go.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            green += c.green() > 100 && c.green() - c.red() > 60 && c.green() - c.blue() > 60;
        }
    QVERIFY2(green >= 10, qPrintable(QString::number(green)));

    Stop(program);
    Stop(manager);
}

// `morvane1 FILE.mrv1` with a fresh configuration: the window shows what a
// start with that file in the StartFile shows (its name, its values in the
// boxes and the listing, its taons in the view), and the StartFile then
// names it.
void XvfbSmoke::fileArgumentShowsAsLoadedAtStart() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) QSKIP("needs an X server (run under xvfb-run)");
    if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
        QSKIP("needs xwininfo (apt-get install x11-utils)");
    QTemporaryDir files;
    const QString state = files.path() + QStringLiteral("/given.mrv1");
    SimState s = LatticeState(0.0625L);
    s.A1 = 3.5L;
    TaonFileRecord record;
    PackTaonRecord(s, record);
    WriteStateFile(state.toStdString(), record);

    // The client area once it is up and has not changed for half a second.
    const auto settledWindow = [](QImage* out) {
        Placed w;
        QTRY_VERIFY_WITH_TIMEOUT((w = FindWindow(QStringLiteral(" << Morvane1 >>")), w.found && w.client.width() > 0), 20000);
        QImage last;
        for (int k = 0; k < 40; ++k) {
            QThread::msleep(250);
            const QImage now = Grab().copy(w.client);
            if (now == last) break;
            last = now;
        }
        *out = last;
    };

    QTemporaryDir startHome;
    QVERIFY(QDir().mkpath(startHome.path() + QStringLiteral("/Morvane1")));
    QFile start(startHome.path() + QStringLiteral("/Morvane1/Start.mv1"));
    QVERIFY(start.open(QIODevice::WriteOnly));
    start.write(state.toLocal8Bit());
    start.close();
    QProcess byStartFile;
    StartProgram(byStartFile, startHome.path());
    QVERIFY(byStartFile.waitForStarted());
    QImage expected;
    settledWindow(&expected);
    Stop(byStartFile);
    QVERIFY(!expected.isNull());

    QTemporaryDir freshHome;
    QProcess byArgument;
    StartProgram(byArgument, freshHome.path(), {state});
    QVERIFY(byArgument.waitForStarted());
    QImage shown;
    // A blinking text cursor may differ between two grabs: a few tries.
    for (int k = 0; k < 8 && shown != expected; ++k) settledWindow(&shown);
    if (!qEnvironmentVariableIsEmpty("MORVANE1_SHOT")) shown.save(qEnvironmentVariable("MORVANE1_SHOT") + ".given.png");
    QCOMPARE(shown.size(), expected.size());
    QVERIFY2(shown == expected, "the window with the file given differs from the one with it in the StartFile");
    QFile remembered(freshHome.path() + QStringLiteral("/Morvane1/Start.mv1"));
    QVERIFY(remembered.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLocal8Bit(remembered.readAll()), state);
    Stop(byArgument);
}

QTEST_MAIN(XvfbSmoke)
#include "test_ui_xvfb.moc"
