// The figure commands "Spiral" and "Taons": what they build, what they draw,
// the StartFile fallbacks and their messages.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "core/number_text.h"
#include "support/sample_states.h"
#include "support/document_access.h"
#include "ui_fixture.h"

namespace {

// Arguments come as column then row, but the model's index takes row first; the text is the cell's
// display data as shown in the listing.
QString Cell(TMainForm& f, int col, int row) { return f.DaonsTable->model()->index(row, col).data().toString(); }

// Counts every pixel whose colour equals c exactly, so anti-aliased or blended pixels of a nearby
// shade are not counted.
int CountColour(const QImage& img, const QColor& c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == c) ++n;
    return n;
}

const QColor kYellow(255, 255, 0), kRed(255, 0, 0);

}  // namespace

class FiguresTest : public QObject {
    Q_OBJECT
private slots:
    void spiralThenTaonsReloadsTheFile();
    void taonsWithEmptyStartFileBuildsTheSquare();
    void taonsWithMissingStateFileBuildsTheSquareSilently();
    void taonsWithoutStartFileSaysSo();
    void taonsWithBrokenStateFileReportsAndKeepsTheState();
};

void FiguresTest::spiralThenTaonsReloadsTheFile() {
    ConfigHome home;
    const QString file = home.path(QStringLiteral("lattice.mrv1"));
    // The StartFile names this state file, so the window opens with these taons rather than the
    // spiral.
    WriteState(file, LatticeState(0.001L));
    home.writeStartFile(file.toLocal8Bit());
    Window w;
    w.show();
    TMainForm& f = *w.form;
    // A deep copy, so the later comparison is against the picture as it was before the spiral was
    // drawn.
    const QImage taons = w.picture().copy();
    QVERIFY(CountColour(taons, kYellow) >= 16);

    // Kept to show that drawing the spiral leaves the simulated positions alone and only the shown
    // ones change.
    const Ext80 x7 = w.g.Sim().PosX[7];
    f.Spiral1->trigger();
    QVERIFY(w.g.SpiralMode());
    QVERIFY(!f.Go->isEnabled());
    QVERIFY(!f.Null00->isEnabled());
    // Lets the pending repaint run before the picture is inspected.
    w.settle();
    QCOMPARE(CountColour(w.picture(), kYellow), 0);
    QVERIFY(CountColour(w.picture(), kRed) > 100);
    QCOMPARE(w.g.Sim().PosX[7], x7);            // the taons survive
    QVERIFY(w.g.Sim().ShownX[7] != x7);         // their shown points hold the figure
    QCOMPARE(f.FName->text(), file);

    // Changes in memory are not what "Taons" brings back: the file is.
    Setup(w.g).Sim().PosX[7] = 99;
    // F5 runs the Taons command, which re-reads the StartFile's state file; the overwritten
    // PosX[7] = 99 must come back as x7.
    QTest::keyClick(&f, Qt::Key_F5);
    QVERIFY(!w.g.SpiralMode());
    QVERIFY(f.Go->isEnabled());
    QVERIFY(f.Null00->isEnabled());
    QCOMPARE(w.g.Sim().PosX[7], x7);
    QCOMPARE(w.g.Sim().ShownX[7], x7);
    // Column 1 of row 7 lists that taon's X, written with a point as separator.
    QCOMPARE(Cell(f, 1, 7), QString::fromStdString(FloatToText(x7, '.')));
    w.settle();
    // The reloaded state must draw pixel for pixel what the start-up drew.
    QCOMPARE(w.picture(), taons);
    QVERIFY(w.dialogs.infos.isEmpty());
}

void FiguresTest::taonsWithEmptyStartFileBuildsTheSquare() {
    ConfigHome home;
    Window w;  // no StartFile: created empty, spiral shown
    w.show();
    TMainForm& f = *w.form;
    w.form->Daons1->trigger();
    // With no StartFile, the Taons command falls back to the built-in square, whose name becomes
    // both the shown and the current file name.
    QCOMPARE(f.FName->text(), QStringLiteral("This is a stabil structur of taons"));
    QCOMPARE(w.g.CurrentFileName(), std::string("This is a stabil structur of taons"));
    QVERIFY(f.Go->isEnabled());
    w.settle();
    QCOMPARE(CountColour(w.picture(), kYellow), 16);  // the square's four taons
    QCOMPARE(Cell(f, 1, 1), QStringLiteral("0.212"));
    // Only the square's slots are filled, so row 5 of the listing stays empty.
    QCOMPARE(Cell(f, 1, 5), QString());
    QCOMPARE(f.EditA1->text(), QStringLiteral("0"));  // the boxes are left as they were
    QVERIFY(w.dialogs.infos.isEmpty());
}

void FiguresTest::taonsWithMissingStateFileBuildsTheSquareSilently() {
    ConfigHome home;
    // An empty StartFile at start-up; it is rewritten after the window exists, so the Taons
    // command reads it when triggered, not when the window was built.
    home.writeStartFile("");
    Window w;
    w.show();
    const QString missing = home.path(QStringLiteral("gone.mrv1"));
    home.writeStartFile(missing.toLocal8Bit());
    w.form->Daons1->trigger();
    QCOMPARE(w.form->FName->text(), missing);
    QVERIFY(w.dialogs.infos.isEmpty() && w.dialogs.errors.isEmpty());
    // Slots 1 to 4 hold the square's taons although the named file does not exist and no box was
    // shown.
    for (int k = 1; k <= 4; ++k) QVERIFY(w.g.Sim().Present[k]);
    QCOMPARE(w.g.Sim().B1, 2.718L);
    // The repaint that follows draws the square and refills the listing.
    w.settle();
    QCOMPARE(CountColour(w.picture(), kYellow), 16);
    QCOMPARE(Cell(*w.form, 2, 2), QStringLiteral("0.212"));
}

void FiguresTest::taonsWithoutStartFileSaysSo() {
    ConfigHome home;
    Window w;
    w.show();
    // Removed after start-up, so only the command itself finds it missing.
    QVERIFY(QFile::remove(home.startFile()));
    // Snapshot of the whole state, compared afterwards to show the failed command changed nothing.
    const SimState before = w.g.Sim();
    w.form->Daons1->trigger();
    QCOMPARE(w.dialogs.infos, QStringList{QStringLiteral("The start File not found.")});
    QVERIFY(!w.g.SpiralMode());
    QVERIFY(w.form->Go->isEnabled());
    QVERIFY(w.form->Null00->isEnabled());
    QCOMPARE(w.g.Sim().ShownX[3], before.ShownX[3]);
    QCOMPARE(w.form->FName->text(), QStringLiteral("File Name"));
}

void FiguresTest::taonsWithBrokenStateFileReportsAndKeepsTheState() {
    ConfigHome home;
    Window w;
    w.show();
    const QString shortFile = home.path(QStringLiteral("short.mrv1"));
    {
        QFile f(shortFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Fewer bytes than one full record, so reading it runs past the end.
        f.write(QByteArray(3783, '\x01'));
    }
    home.writeStartFile(shortFile.toLocal8Bit());
    const SimState before = w.g.Sim();
    w.form->Daons1->trigger();
    // The error names the file, then a colon, then the reason.
    QCOMPARE(w.dialogs.errors, QStringList{shortFile + QStringLiteral(": Read beyond end of file")});
    QCOMPARE(w.g.Sim().A1, before.A1);
    QCOMPARE(w.g.Sim().ShownX[2], before.ShownX[2]);
    // Every one of the 60 slots keeps its presence flag.
    for (int k = 1; k <= 60; ++k) QCOMPARE(w.g.Sim().Present[k], before.Present[k]);
}

QTEST_MAIN(FiguresTest)
#include "test_ui_figures.moc"
