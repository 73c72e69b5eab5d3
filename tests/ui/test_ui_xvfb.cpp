// The real program on a real X server: starts morvane1 with a fresh
// configuration folder, grabs the screen and looks for the spiral figure,
// red and white lines on the black view area. The server's root window is
// white, so black comes from the program.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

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

}  // namespace

class XvfbSmoke : public QObject {
    Q_OBJECT
private slots:
    void spiralLinesOnBlackViewArea();
};

void XvfbSmoke::spiralLinesOnBlackViewArea() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) QSKIP("needs an X server (run under xvfb-run)");
    QTemporaryDir xdg;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), xdg.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(MORVANE1_PROGRAM), {});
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

    program.terminate();
    if (!program.waitForFinished(5000)) {
        program.kill();
        program.waitForFinished(5000);
    }
}

QTEST_MAIN(XvfbSmoke)
#include "test_ui_xvfb.moc"
