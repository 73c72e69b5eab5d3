// The view of the main window: pixels of the taons and numbers, the camera
// controls with buttons, keys and drags, the track bar, resizing, the spiral
// view's turn-once-per-drawing rules, the listing grid, and the window's
// canvas and cell drawing against the painter's and the style's own.
#include <QAbstractItemModel>
#include <QAction>
#include <QExposeEvent>
#include <QHeaderView>
#include <QSignalSpy>
#include <QWindow>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <limits>

#include "support/sample_states.h"
#include "ui/canvas/qt_canvas.h"
#include "ui/main_window/listing_delegate.h"
#include "ui/main_window/listing_model.h"
#include "support/document_access.h"
#include "ui_fixture.h"
#include "view/projection.h"
#include "view/rotation.h"

namespace {

const QColor kBlack(0, 0, 0), kYellow(255, 255, 0), kRed(255, 0, 0), kLime(0, 255, 0), kFuchsia(255, 0, 255);

// A StartFile naming a state file with the given taons.
SimState ThreeAxes() {
    SimState s;
    s.TaonCount = 60;
    SetTaon(s, 1, 1, 0, 0);
    SetTaon(s, 2, 0, 0, 1);
    SetTaon(s, 3, 0, 1, 0);
    return s;
}

bool AnyPixel(const QImage& img, QRect r, const QColor& c) {
    r &= img.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixelColor(x, y) == c) return true;
    return false;
}

// n / 2, an odd half going to the even neighbour.
int HalfEven(int n) { return n % 2 == 0 ? n / 2 : (n / 2) % 2 == 0 ? n / 2 : n / 2 + 1; }

QString Cell(TMainForm& f, int col, int row) { return f.DaonsTable->model()->index(row, col).data().toString(); }

void Activate(Window& w) {
    w.show();
    w.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
}

}  // namespace

class ViewTest : public QObject {
    Q_OBJECT
private slots:
    void taonPixelsNumbersAndMode();
    void pointsThatBlewUpAreNotDrawn();
    void buttonsKeysAndTrackBar();
    void mouseDrags();
    void resizeLaysOutTheBottomPanel();
    void spiralTurnsOncePerDrawing();
    void listingTextsAndVelocitySwitch();
    void listingRepaintsAreCoalescedButTheLastOneComes();
    void canvasPixelsMatchThePaintersPoints();
    void canvasTextMatchesThePaintersText();
    void clearsThatFollowTheMarksLeaveAWholeClear();
    void listingCellsLookAsTheStyleDrawsThem();
};

void ViewTest::taonPixelsNumbersAndMode() {
    ConfigHome home;
    StartWith(home, ThreeAxes());
    Window w;
    w.show();
    const int cx = w.view.CentreX, cy = w.view.CentreY;
    QCOMPARE(w.form->frameGeometry().width(), 703);
    QCOMPARE(cx, 352);
    // (1,0,0) 60 pixels right of the centre, (0,0,1) 60 below, (0,1,0) on it.
    for (auto [x, y] : {std::pair{cx + 60, cy}, {cx, cy + 60}, {cx, cy}}) {
        QCOMPARE(w.at(x, y), kYellow);
        QCOMPARE(w.at(x + 1, y + 1), kYellow);
        QCOMPARE(w.at(x + 2, y), kBlack);
        QCOMPARE(w.at(x, y + 2), kBlack);
        QCOMPARE(w.at(x - 1, y), kBlack);
    }
    QVERIFY(!AnyPixel(w.picture(), QRect(cx + 62, cy + 2, 12, 14), kYellow));

    // Numbers beside the points, F7.
    Activate(w);
    QTest::keyClick(w.form.get(), Qt::Key_F7);
    QVERIFY(w.view.ShowNumbers);
    QVERIFY(w.form->ShowNumbersOfPoints->isChecked());
    w.settle();
    QVERIFY(AnyPixel(w.picture(), QRect(cx + 62, cy + 2, 12, 14), kYellow));
    QCOMPARE(w.at(cx + 60, cy), kYellow);  // the square stays where it was

    // The mode is read at the next redraw only.
    w.form->Rovozivu->setChecked(true);
    w.settle();
    QCOMPARE(w.at(cx + 60, cy), kYellow);
    QTest::mouseClick(w.form->DaoStop, Qt::LeftButton);
    w.settle();
    QCOMPARE(w.at(cx + 60, cy), kRed);     // taon 1
    QCOMPARE(w.at(cx, cy + 61), kLime);    // taon 2
    QVERIFY(AnyPixel(w.picture(), QRect(cx + 62, cy + 2, 12, 14), kRed));
    QTest::keyClick(w.form.get(), Qt::Key_F7);
    QVERIFY(!w.view.ShowNumbers);
    w.settle();
    QVERIFY(!AnyPixel(w.picture(), QRect(cx + 62, cy + 2, 12, 14), kRed));
}

void ViewTest::pointsThatBlewUpAreNotDrawn() {
    ConfigHome home;
    SimState s = ThreeAxes();
    SetTaon(s, 4, std::numeric_limits<Ext80>::quiet_NaN(), 0, 0);
    SetTaon(s, 5, 1e30L, 0, -1e30L);
    SetTaon(s, 6, std::numeric_limits<Ext80>::infinity(), 0, 0);
    SetTaon(s, 7, 3e7L, 0, 0);  // about 1.8e9 pixels: fits, lies far outside
    StartWith(home, s);
    Window w;
    w.show();
    QCOMPARE(w.at(w.view.CentreX + 60, w.view.CentreY), kYellow);
    QVERIFY(!w.view.ScreenOk[4]);
    QVERIFY(!w.view.ScreenOk[5]);
    QVERIFY(w.view.ScreenOk[7]);
    QTest::keyClick(w.form.get(), Qt::Key_F7);  // numbers of far points too
    QTest::mouseClick(w.form->DaoForvard, Qt::LeftButton);
    w.settle();
    QCOMPARE(Cell(*w.form, 1, 4), QStringLiteral("NAN"));
    QCOMPARE(Cell(*w.form, 1, 6), QStringLiteral("INF"));
}

void ViewTest::buttonsKeysAndTrackBar() {
    ConfigHome home;
    StartWith(home, ThreeAxes());
    Window w;
    Activate(w);
    TMainForm& f = *w.form;
    ViewState& v = w.view;

    QTest::mouseClick(f.DaoBack, Qt::LeftButton);
    QCOMPARE(v.Scale, 111.0L);
    QTest::mouseClick(f.DaoForvard, Qt::LeftButton);
    QCOMPARE(v.Scale, 120.0L);

    QTest::keyClick(&f, Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(&f, Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(&f, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(v.ShiftX, -10.0L);
    QCOMPARE(v.ShiftY, 5.0L);
    w.settle();
    QCOMPARE(w.at(v.CentreX + 50, v.CentreY + 5), kYellow);
    QTest::keyClick(&f, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(&f, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(v.ShiftX, -5.0L);
    QCOMPARE(v.ShiftY, 0.0L);
    // The pan keys come before the edit box's own use of Ctrl+arrows.
    f.EditDT->setFocus();
    QTest::keyClick(f.EditDT, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(v.ShiftX, 0.0L);
    QTest::keyClick(f.EditDT, Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(v.ShiftX, -5.0L);

    QTest::mouseClick(f.DaoTeta1, Qt::LeftButton);
    QCOMPARE(v.ViewTeta, 0.01L);
    QTest::mouseClick(f.DaoPhi, Qt::LeftButton);
    QCOMPARE(v.ViewPhi, 0.01L);
    QTest::mouseClick(f.DaoPsi, Qt::LeftButton);
    QCOMPARE(v.ViewPsi, -0.01L);
    QTest::mouseClick(f.DaoTeta, Qt::LeftButton);
    QTest::mouseClick(f.DaoPhi1, Qt::LeftButton);
    QTest::mouseClick(f.DaoPsi1, Qt::LeftButton);
    QVERIFY(qAbs(double(v.ViewTeta)) < 1e-18 && qAbs(double(v.ViewPhi)) < 1e-18 && qAbs(double(v.ViewPsi)) < 1e-18);
    QCOMPARE(v.DeltaTeta + v.DeltaPsi + v.DeltaPhi, 0.0L);

    v.Scale = 7;
    QTest::keyClick(&f, Qt::Key_F8);
    QCOMPARE(v.Scale, 120.0L);
    QCOMPARE(v.ShiftX, 0.0L);
    w.settle();
    QCOMPARE(w.at(v.CentreX + 60, v.CentreY), kYellow);

    // The track bar sets the steps and draws nothing.
    const QImage before = w.picture().copy();
    f.TrackBar->setValue(9);
    w.settle();
    QCOMPARE(v.AngleStep, 1.0L);
    QCOMPARE(v.ZoomStep, 30.0L);
    QCOMPARE(w.picture(), before);
    f.TrackBar->setValue(0);
    QCOMPARE(v.AngleStep, 0.0005L);
    QCOMPARE(v.ZoomStep, 0.5L);
    v.Scale = 4;
    QTest::mouseClick(f.DaoBack, Qt::LeftButton);
    QCOMPARE(v.Scale, 8.0L);  // below 9 steps: divided by the step

    // F6 toggles the spin flag without drawing.
    QTest::keyClick(&f, Qt::Key_F6);
    QVERIFY(v.SpinOn);
    QTest::keyClick(&f, Qt::Key_F6);
    QVERIFY(!v.SpinOn);
}

void ViewTest::mouseDrags() {
    ConfigHome home;
    StartWith(home, ThreeAxes());
    Window w;
    w.show();
    ViewState& v = w.view;
    QWidget* area = w.form->viewArea();
    QTest::mousePress(area, Qt::RightButton, {}, QPoint(300, 50));
    QTest::mouseRelease(area, Qt::RightButton, {}, QPoint(300, 60));  // 10 pixels down
    QCOMPARE(v.Scale, 90.0L);
    QCOMPARE(v.ViewPsi, 0.0L);
    w.settle();
    QCOMPARE(w.at(v.CentreX + 45, v.CentreY), kYellow);

    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(300, 50));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(310, 47));
    QCOMPARE(v.ViewPhi, -10 * 0.01L);
    QCOMPARE(v.ViewTeta, -3 * 0.01L);
    QCOMPARE(v.DeltaPhi, 0.0L);

    QTest::mousePress(area, Qt::MiddleButton, {}, QPoint(100, 100));
    QTest::mouseRelease(area, Qt::MiddleButton, {}, QPoint(100, 102));
    QCOMPARE(v.ViewTeta, -3 * 0.01L + 2 * 0.01L);

    const Ext80 scale = v.Scale;
    QTest::mousePress(area, Qt::RightButton, {}, QPoint(20, 20));
    QTest::mouseRelease(area, Qt::RightButton, {}, QPoint(20, 20));
    QCOMPARE(v.Scale, scale);
}

void ViewTest::resizeLaysOutTheBottomPanel() {
    ConfigHome home;
    Window w;
    w.show();
    TMainForm& f = *w.form;
    f.resize(903, 531);
    w.settle();
    const int L = f.Panel1->x();
    QCOMPARE(L, f.width() - 270);
    QCOMPARE(f.FName->width(), L - 2);
    QCOMPARE(f.PageControl->width(), L - 5);
    QCOMPARE(f.DaonsTable->width(), L - 7);
    QCOMPARE(f.Comment->width(), L - 2);
    QCOMPARE(f.Comment->height(), f.PageControl->height() - 29);
    QCOMPARE(f.DaonsTable->horizontalHeader()->defaultSectionSize(), (L - 35) / 6);
    QCOMPARE(f.DaonsTable->verticalHeader()->width(), (L - 35) / 6);  // the fixed column
    QCOMPARE(w.view.CentreX, HalfEven(f.frameGeometry().width()));
    QCOMPARE(w.view.CentreY, HalfEven(f.Pan->y()));
    QCOMPARE(f.viewArea()->height(), f.Pan->y());
    QCOMPARE(w.picture().size(), f.viewArea()->size());
}

void ViewTest::spiralTurnsOncePerDrawing() {
    ConfigHome home;
    Window w;
    Activate(w);
    TMainForm& f = *w.form;
    f.Timer->stop();  // ticks are run by hand below
    const SimState& s = w.g.Sim();
    QVERIFY(w.g.SpiralMode());
    auto points = [&] {
        std::array<Turned, 20> p{};
        for (int k = 1; k <= 19; ++k) p[k] = {s.ShownX[k], s.ShownY[k], s.ShownZ[k]};
        return p;
    };
    auto turned = [](std::array<Turned, 20> p, Ext80 teta, Ext80 psi, Ext80 phi) {
        const Matrix3 m = RotationMatrix(teta, psi, phi);
        for (int k = 1; k <= 19; ++k) p[k] = Turn(m, p[k].u, p[k].v, p[k].w);
        return p;
    };
    auto same = [](const std::array<Turned, 20>& a, const std::array<Turned, 20>& b) {
        for (int k = 1; k <= 19; ++k)
            if (a[k].u != b[k].u || a[k].v != b[k].v || a[k].w != b[k].w) return false;
        return true;
    };

    // Zero increments: paints draw the same figure.
    auto p0 = points();
    f.viewArea()->repaint();
    QVERIFY(same(points(), p0));
    const QImage still = w.picture().copy();
    QVERIFY(AnyPixel(still, still.rect(), kRed));
    QVERIFY(AnyPixel(still, still.rect(), QColor(255, 255, 255)));

    // Spin on, a drag of one pixel down leaves DeltaTeta standing; the drag
    // draws (turns) once.
    QTest::keyClick(&f, Qt::Key_F6);
    QVERIFY(w.view.SpinOn);
    QTest::mousePress(f.viewArea(), Qt::LeftButton, {}, QPoint(200, 100));
    QTest::mouseRelease(f.viewArea(), Qt::LeftButton, {}, QPoint(200, 101));
    QCOMPARE(w.view.DeltaTeta, 0.01L);
    auto expect = turned(p0, 0.01L, 0, 0);
    QVERIFY(same(points(), expect));
    w.settle();  // showing that drawing turns nothing more
    QVERIFY(same(points(), expect));

    // A timer tick turns once; a paint the window system asks for turns once.
    f.TimerTimer();
    w.settle();
    expect = turned(expect, 0.01L, 0, 0);
    QVERIFY(same(points(), expect));
    f.viewArea()->repaint();
    expect = turned(expect, 0.01L, 0, 0);
    QVERIFY(same(points(), expect));

    // Uncovering the window is a paint the window system asks for.
    {
        QExposeEvent uncover(QRegion(f.rect()));
        QCoreApplication::sendEvent(f.windowHandle(), &uncover);
        w.settle();
    }
    expect = turned(expect, 0.01L, 0, 0);
    QVERIFY(same(points(), expect));

    // A zoom turns once by the standing increment too.
    QTest::mouseClick(f.DaoForvard, Qt::LeftButton);
    w.settle();
    expect = turned(expect, 0.01L, 0, 0);
    QVERIFY(same(points(), expect));

    // A rotation button turns once by the standing increment plus its step,
    // then clears its own axis only.
    w.view.DeltaPsi = 0.02L;
    QTest::mouseClick(f.DaoTeta1, Qt::LeftButton);
    w.settle();
    expect = turned(expect, 0.02L, 0.02L, 0);
    QVERIFY(same(points(), expect));
    QCOMPARE(w.view.DeltaTeta, 0.0L);
    QCOMPARE(w.view.DeltaPsi, 0.02L);

    // Stop clears all and the figure stands still.
    QTest::mouseClick(f.DaoStop, Qt::LeftButton);
    QCOMPARE(w.view.DeltaPsi, 0.0L);
    const auto stopped = points();
    f.TimerTimer();
    f.viewArea()->repaint();
    QVERIFY(same(points(), stopped));

    // Numbers in lime on the point pixels.
    QTest::keyClick(&f, Qt::Key_F7);
    w.settle();
    QVERIFY(AnyPixel(w.picture(), QRect(w.view.ScreenX[1], w.view.ScreenY[1], 8, 12), kLime));

    // With spin off a drag leaves nothing standing.
    QTest::keyClick(&f, Qt::Key_F6);
    QTest::mousePress(f.viewArea(), Qt::LeftButton, {}, QPoint(200, 100));
    QTest::mouseRelease(f.viewArea(), Qt::LeftButton, {}, QPoint(205, 101));
    QCOMPARE(w.view.DeltaTeta, 0.0L);
    QCOMPARE(w.view.DeltaPhi, 0.0L);
}

void ViewTest::listingTextsAndVelocitySwitch() {
    ConfigHome home;
    SimState s = ThreeAxes();
    SetTaon(s, 9, 1.5L, -0.25L, 0.00001L, 0.0001L, 1e15L, -2);
    StartWith(home, s);
    Window w;
    w.show();
    TMainForm& f = *w.form;
    QCOMPARE(Cell(f, 1, 0), QStringLiteral("X"));
    QCOMPARE(Cell(f, 1, 9), QStringLiteral("1.5"));
    QCOMPARE(Cell(f, 2, 9), QStringLiteral("-0.25"));
    QCOMPARE(Cell(f, 3, 9), QStringLiteral("1E-5"));
    QCOMPARE(Cell(f, 1, 10), QString());
    QCOMPARE(Cell(f, 0, 10), QStringLiteral("10"));

    QWidget* vp = f.DaonsTable->viewport();
    const QRect cell = f.DaonsTable->visualRect(f.DaonsTable->model()->index(2, 1));
    QTest::mouseDClick(vp, Qt::LeftButton, {}, cell.center());
    QVERIFY(w.view.ListVelocities);
    QCOMPARE(Cell(f, 1, 0), QStringLiteral("u(x)"));
    QCOMPARE(Cell(f, 3, 0), QStringLiteral("u(z)"));
    QCOMPARE(Cell(f, 1, 9), QStringLiteral("0.0001"));
    QCOMPARE(Cell(f, 2, 9), QStringLiteral("1E15"));
    QCOMPARE(Cell(f, 3, 9), QStringLiteral("-2"));
    QTest::mouseDClick(vp, Qt::LeftButton, {}, cell.center());
    QCOMPARE(Cell(f, 1, 0), QStringLiteral("X"));
    QCOMPARE(Cell(f, 1, 9), QStringLiteral("1.5"));

    // Row 0 and column 0 are fixed: they stay in view, as the table's
    // headers, while the values scroll; a double click on them switches too.
    QTableView* t = f.DaonsTable;
    t->scrollToBottom();
    w.settle();
    QVERIFY(t->horizontalHeader()->isVisible() && t->verticalHeader()->isVisible());
    QVERIFY(t->isRowHidden(0) && t->isColumnHidden(0));
    QCOMPARE(t->verticalHeader()->width(), t->horizontalHeader()->defaultSectionSize());
    QCOMPARE(t->model()->headerData(60, Qt::Vertical).toString(), QStringLiteral("60"));
    QHeaderView* across = t->horizontalHeader();
    const struct {
        QWidget* part;
        QPoint at;
        const char* header;
    } fixedCells[] = {
        {across->viewport(), QPoint(across->sectionViewportPosition(1) + 5, 5), "u(x)"},
        {t->verticalHeader()->viewport(), QPoint(5, t->verticalHeader()->sectionViewportPosition(60) + 5), "X"},
    };
    for (const auto& c : fixedCells) {
        QTest::mouseDClick(c.part, Qt::LeftButton, {}, c.at);
        QCOMPARE(t->model()->headerData(1, Qt::Horizontal).toString(), QString::fromLatin1(c.header));
        QCOMPARE(Cell(f, 1, 0), QString::fromLatin1(c.header));
    }

    // A paint in taon view refills the listing; a resize does not.
    Setup(w.g).Sim().PosX[9] = 7;
    f.resize(f.width() + 10, f.height());
    f.viewArea()->repaint();
    QCOMPARE(Cell(f, 1, 9), QStringLiteral("7"));
    Setup(w.g).Sim().PosX[9] = 8;
    f.resize(f.width() + 10, f.height());
    QCOMPARE(Cell(f, 1, 9), QStringLiteral("7"));
}

void ViewTest::listingRepaintsAreCoalescedButTheLastOneComes() {
    ListingModel m;
    QSignalSpy spy(&m, &QAbstractItemModel::dataChanged);
    for (int k = 0; k < 50; ++k) {
        m.Cells().At(1, 1) = std::to_string(k);
        m.Changed();
    }
    QCOMPARE(spy.count(), 1);                                  // one repaint now
    QCOMPARE(m.index(1, 1).data().toString(), QStringLiteral("49"));  // the cells are current
    QTRY_COMPARE(spy.count(), 2);                              // and one for the last change
    QTest::qWait(50);
    QCOMPARE(spy.count(), 2);
}

void ViewTest::canvasPixelsMatchThePaintersPoints() {
    // The window's 32-bit picture takes pixels and whole-picture fills
    // straight into its memory; a 24-bit one goes through the painter.
    // Clears, outlined fills, pixels under and over them, lines, and pixels
    // on the edges and outside must come out the same.
    const QFont font;
    auto drawOn = [&](QImage::Format format) {
        QImage img(40, 30, format);
        img.fill(Qt::white);
        QtCanvas c(img, font);
        c.SetPenColor(colour::Black);
        c.SetBrushColor(colour::Black);
        c.FillRect(-3, -3, 50, 50);  // the whole picture
        c.SetPenColor(colour::Yellow);
        c.FillRect(0, 0, 40, 30);  // the whole picture, outlined in yellow
        c.SetPixel(0, 0, colour::Red);
        c.SetPixel(39, 29, colour::Lime);
        c.SetPixel(40, 5, colour::Yellow);  // outside: ignored
        c.SetPixel(-1, 5, colour::Yellow);
        c.SetPixel(12, 12, Rgb{1, 2, 3});
        c.SetPenColor(colour::White);
        c.SetBrushColor(colour::Maroon);
        c.FillRect(10, 10, 20, 20);  // covers (12, 12)
        c.SetPixel(15, 15, colour::Aqua);  // on top of the fill
        c.MoveTo(0, 25);
        c.LineTo(30, 25);
        c.SetPixel(5, 25, colour::Fuchsia);  // on top of the line
        return img.convertToFormat(QImage::Format_RGB32);
    };
    const QImage direct = drawOn(QImage::Format_RGB32);
    QCOMPARE(direct, drawOn(QImage::Format_RGB888));
    QCOMPARE(direct.pixelColor(0, 0), kRed);
    QCOMPARE(direct.pixelColor(15, 15), QColor(0, 255, 255));
    QCOMPARE(direct.pixelColor(12, 12), QColor(128, 0, 0));
    QCOMPARE(direct.pixelColor(5, 25), kFuchsia);
    QCOMPARE(direct.pixelColor(20, 0), kYellow);
    QCOMPARE(direct.pixelColor(39, 10), kYellow);
    QCOMPARE(direct.pixelColor(20, 5), kBlack);
}

void ViewTest::canvasTextMatchesThePaintersText() {
    // Texts are laid out once and drawn again from that layout; every
    // drawing must give the pixels of the painter's own text in its box:
    // the slot numbers, in the window's font and a larger one, twice each.
    for (const QFont& font : {QFont(), QFont(QStringLiteral("Serif"), 15, QFont::Bold)}) {
        QImage canvasDrawn(400, 300, QImage::Format_RGB32), painterDrawn = canvasDrawn;
        canvasDrawn.fill(Qt::black);
        painterDrawn.fill(Qt::black);
        for (int round = 0; round < 2; ++round) {
            QtCanvas c(canvasDrawn, font);
            QPainter p(&painterDrawn);
            p.setFont(font);
            for (int i = 1; i <= kMaxTaons; ++i) {
                const int x = (i % 10) * 37 + round * 3, y = (i / 10) * 40 + round * 5;
                const Rgb col = i % 3 == 0 ? colour::Yellow : i % 3 == 1 ? colour::Fuchsia : colour::Aqua;
                c.SetBrushColor(colour::Maroon);
                c.SetFontColor(col);
                c.TextOut(x, y, std::to_string(i));
                const QString t = QString::number(i);
                const QFontMetrics fm(font);
                const QRect box(x, y, fm.horizontalAdvance(t), fm.height());
                p.fillRect(box, QColor(128, 0, 0));
                p.setPen(QColor(col.r, col.g, col.b));
                p.drawText(box, Qt::AlignLeft | Qt::AlignTop, t);
            }
        }
        QCOMPARE(canvasDrawn, painterDrawn);
        QVERIFY(AnyPixel(canvasDrawn, canvasDrawn.rect(), kYellow));
    }
}

void ViewTest::clearsThatFollowTheMarksLeaveAWholeClear() {
    // Frames as a run draws them: a clear of the whole picture, then one
    // kind of drawing that moves from frame to frame. The marked picture's
    // clear covers only what was drawn since the last one; after every frame
    // it must equal a picture cleared whole each time. Frame 3 clears in
    // white (everything is filled), frame 5 starts from a pixel written
    // behind the marks' back (marks given up).
    const QFont font;
    using Draw = std::function<void(QtCanvas&, int)>;
    const std::pair<const char*, Draw> kinds[] = {
        {"pixels", [](QtCanvas& c, int d) { c.SetPixel(5 + d, 5 + d / 2, colour::Red); }},
        {"text",
         [](QtCanvas& c, int d) {
             c.SetFontColor(colour::Yellow);
             c.TextOut(10 + d, 30, std::to_string(d * 11));
         }},
        {"line",
         [](QtCanvas& c, int d) {
             c.SetPenColor(colour::Aqua);
             c.MoveTo(-20, 60 - d);
             c.LineTo(40 + d, 75);
         }},
        {"box",
         [](QtCanvas& c, int d) {
             c.SetPenColor(colour::White);
             c.SetBrushColor(colour::Maroon);
             c.FillRect(60 - d, 10, 70 - d, 20);
         }},
    };
    for (const auto& [name, draw] : kinds) {
        QImage marked(120, 80, QImage::Format_RGB32), whole(120, 80, QImage::Format_RGB32);
        marked.fill(Qt::black);
        whole.fill(Qt::black);
        CanvasMarks marks;
        for (int frame = 0; frame < 8; ++frame) {
            if (frame == 5) {
                marked.setPixel(100, 70, qRgb(9, 9, 9));
                whole.setPixel(100, 70, qRgb(9, 9, 9));
                marks.uniform = false;
            }
            const Rgb back = frame == 3 ? colour::White : colour::Black;
            for (QImage* img : {&marked, &whole}) {
                QtCanvas c(*img, font, img == &marked ? &marks : nullptr);
                c.SetPenColor(back);
                c.SetBrushColor(back);
                c.FillRect(0, 0, 130, 80);
                draw(c, frame * 7);
            }
            QVERIFY2(marked == whole, qPrintable(QStringLiteral("%1, frame %2").arg(name).arg(frame)));
        }
        QVERIFY(marks.uniform);
        QVERIFY(!marks.drawn.isEmpty() && marks.drawn.width() < marked.width());
    }
}

void ViewTest::listingCellsLookAsTheStyleDrawsThem() {
    // The listing draws its cells' texts itself; they must come out as the
    // style's own drawing: long numbers cut at the edge, negative ones, an
    // empty slot, a selected block, the focused cell, and all of it again
    // while the window is inactive.
    ConfigHome home;
    SimState s = LatticeState();
    for (int k = 1; k <= 6; ++k) SetTaon(s, k, -80.0L / 9 * k, 1.0L / 3, 1e-7L * k);
    s.Present[4] = false;
    StartWith(home, s);
    Window w;
    Activate(w);
    QTableView* t = w.form->DaonsTable;
    QAbstractItemDelegate* own = t->itemDelegate();
    QStyledItemDelegate styles;
    // A cell whose text is cut at its edge ends in the cut mark instead of
    // the style's last columns: those columns (and the gap before the mark)
    // are taken from the style's drawing before comparing. Every other pixel
    // must be the style's.
    bool sawCut = false;
    auto bothLookAlike = [&](const char* what) {
        QImage drawn = t->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        t->setItemDelegate(&styles);
        const QImage styled = t->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        t->setItemDelegate(own);
        const QFontMetrics fm(t->font());
        for (int row = 0; row < t->model()->rowCount(); ++row)
            for (int col = 0; col < t->model()->columnCount(); ++col) {
                const QModelIndex i = t->model()->index(row, col);
                const QRect r = t->visualRect(i).intersected(drawn.rect());
                if (r.isEmpty() || r.right() != t->visualRect(i).right()) continue;
                bool marked = false;
                for (int y = r.top(); y <= r.bottom() && !marked; ++y)
                    for (int x = r.right() + 1 - kCutMarkWidth; x <= r.right(); ++x)
                        marked = marked || drawn.pixelColor(x, y) == kCutMarkColour;
                // Whatever is longer than its cell is marked (the focus frame
                // may cover the focused cell's edge).
                QVERIFY2(marked || i == t->currentIndex() || fm.horizontalAdvance(i.data().toString()) <= r.width(),
                         qPrintable(QStringLiteral("%1: no mark on row %2 col %3").arg(what).arg(row).arg(col)));
                if (!marked && fm.horizontalAdvance(i.data().toString()) <= r.width()) continue;
                sawCut = true;
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.right() - kCutMarkWidth; x <= r.right(); ++x)
                        drawn.setPixel(x, y, styled.pixel(x, y));
            }
        QPoint first(-1, -1);
        for (int y = 0; y < drawn.height() && first.x() < 0; ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (drawn.pixel(x, y) != styled.pixel(x, y)) {
                    first = QPoint(x, y);
                    break;
                }
        QVERIFY2(drawn == styled, qPrintable(QStringLiteral("%1: first difference at %2,%3 (cell %4,%5)")
                                                 .arg(what).arg(first.x()).arg(first.y())
                                                 .arg(t->indexAt(first).row()).arg(t->indexAt(first).column())));
    };
    bothLookAlike("plain cells");
    t->setFocus();
    t->selectionModel()->select(QItemSelection(t->model()->index(2, 1), t->model()->index(3, 2)),
                                QItemSelectionModel::ClearAndSelect);
    t->selectionModel()->setCurrentIndex(t->model()->index(3, 2), QItemSelectionModel::NoUpdate);
    QVERIFY(t->hasFocus());
    bothLookAlike("selected and focused");
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!w.form->isActiveWindow());
    bothLookAlike("inactive window");
    QVERIFY(sawCut);  // the long numbers were among the cells
}

QTEST_MAIN(ViewTest)
#include "test_ui_view.moc"
