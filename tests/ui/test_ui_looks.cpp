// What the main window and the editor look like at their normal sizes: the
// listing's cells clipped (never shortened with an ellipsis), their tool
// tips, copying and column widths; number boxes showing the start of their
// texts; captions, colours, glyphs and sizes of the panel's controls.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include "support/sample_states.h"
#include "ui/editor/edit_dlg.h"
#include "ui/main_window/listing_delegate.h"
#include "ui/main_window/small_widgets.h"
#include "support/document_access.h"
#include "ui_fixture.h"

namespace {

// 60 taons whose values need all 15 digits: 1/3, -2/9 and 8/9 with an
// offset by slot.
SimState LongTextState() {
    SimState s = LatticeState(0.0001L);
    for (int k = 1; k <= 60; ++k) SetTaon(s, k, k + 1.0L / 3, -2.0L / 9 - k, 8.0L / 9 + k, 1.0L / 7, 0, 0);
    SetTaon(s, 1, 8.0L / 9, -8.0L / 9, 88.0L / 9);
    SetTaon(s, 2, 0.8L, -0.8L, 9.7L);
    s.Present[3] = 0;
    s.C3 = -0.000123L;
    s.A1 = 3.14159265358979L;
    return s;
}

bool Ink(QColor c, QColor background) {
    return qAbs(c.lightness() - background.lightness()) > 80;
}

// The rightmost column of an image region holding text ink; -1 if none.
int LastInk(const QImage& img, const QRect& r, QColor background) {
    for (int x = r.right(); x >= r.left(); --x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (Ink(img.pixelColor(x, y), background)) return x;
    return -1;
}

bool SameRegion(const QImage& a, const QImage& b, const QRect& r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

// The box shows its text from the start: its left part looks as it does
// with only the first two characters in it.
bool ShowsStart(QLineEdit* e) {
    const QString text = e->text();
    const QImage shown = e->grab().toImage();
    e->setText(text.left(2));
    e->setCursorPosition(0);
    const QImage start = e->grab().toImage();
    e->setText(text);
    e->setCursorPosition(0);
    return SameRegion(shown, start, QRect(0, 0, 12, e->height()));
}

// The box shows the whole of its text: the ink ends inside the text area,
// short of the edge where a longer text is cut.
bool ShowsAll(QLineEdit* e) {
    const QImage img = e->grab().toImage();
    const int last = LastInk(img, QRect(3, 3, e->width() - 6, e->height() - 6), e->palette().color(QPalette::Base));
    return ShowsStart(e) && last >= 0 && last <= e->width() - 5;
}

}  // namespace

class LooksTest : public QObject {
    Q_OBJECT
private slots:
    void listingCellsAreClippedNeverElided();
    void listingToolTipsCopyAndColumnWidths();
    void listingMarksATextCutAtTheCellEdge();
    void numberBoxesShowTheStartOfTheirTexts();
    void editorBoxesShowTheStartOfTheirTexts();
    void timeCaptionIsNavyBoldTenPoints();
    void coolShowsItsIndicatorOnBlack();
    void null00CaptionFitsAndLooksDisabledWhenDisabled();
    void goShowsItsOwnGlyphs();
    void panelControlsDoNotOverlap();
    void narrowestWindowKeepsThePanelApart();
    void messageBoxesLeaveRoomForTheirTitle();
};

void LooksTest::listingCellsAreClippedNeverElided() {
    ConfigHome home;
    StartWith(home, LongTextState());
    Window w;
    w.show();
    TMainForm& f = *w.form;
    QCOMPARE(f.frameGeometry().size(), QSize(703, 431));  // the outer size, frame included
    QTableView* t = f.DaonsTable;
    t->clearSelection();
    t->setCurrentIndex(QModelIndex());
    t->setFocus();
    w.settle();
    const QImage grid = t->viewport()->grab().toImage();
    const QColor base = t->palette().color(QPalette::Base);
    const QFontMetrics fm(t->font());
    for (int col = 1; col <= 3; ++col) {
        const QRect longCell = t->visualRect(t->model()->index(1, col));
        const QRect shortCell = t->visualRect(t->model()->index(2, col));
        const QString shortText = t->model()->index(2, col).data().toString();
        const QString longText = t->model()->index(1, col).data().toString();
        QVERIFY2(fm.horizontalAdvance(longText) > longCell.width(), qPrintable(longText));
        QVERIFY(longText.startsWith(shortText.left(3)));
        // The leading characters look as in the cell whose text fits.
        const int lead = fm.horizontalAdvance(shortText.left(3));
        const QImage a = grid.copy(longCell), b = grid.copy(shortCell);
        QVERIFY2(SameRegion(a, b, QRect(0, 0, lead, a.height())), qPrintable(longText));
        // The digits run on up to the cell's edge: no ellipsis ends the text
        // short of it.
        const int last = LastInk(a, QRect(0, 2, a.width() - 1, a.height() - 4), base);
        QVERIFY2(last >= a.width() - 5, qPrintable(QStringLiteral("%1: ink ends at %2 of %3")
                                                       .arg(longText).arg(last).arg(a.width())));
    }
}

void LooksTest::listingToolTipsCopyAndColumnWidths() {
    ConfigHome home;
    StartWith(home, LongTextState());
    Window w;
    w.show();
    TMainForm& f = *w.form;
    QTableView* t = f.DaonsTable;
    QAbstractItemModel* m = t->model();
    // The full text of a value cell as its tool tip; none for empty cells.
    QCOMPARE(m->index(1, 1).data(Qt::ToolTipRole).toString(), m->index(1, 1).data().toString());
    QCOMPARE(m->index(1, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("0.888888888888889"));
    QVERIFY(m->index(3, 1).data(Qt::ToolTipRole).isNull());

    // Ctrl+C copies the selected block as tab-separated lines; the cells
    // stay as they were.
    t->setFocus();
    t->selectionModel()->select(QItemSelection(m->index(1, 2), m->index(2, 3)), QItemSelectionModel::ClearAndSelect);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(t, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             m->index(1, 2).data().toString() + '\t' + m->index(1, 3).data().toString() + '\n' +
                 m->index(2, 2).data().toString() + '\t' + m->index(2, 3).data().toString() + '\n');
    QCOMPARE(m->index(1, 2).data().toString(), QStringLiteral("-0.888888888888889"));

    // A column dragged wider by its edge; the next resize of the window
    // sets every column to the rule again.
    QHeaderView* h = t->horizontalHeader();
    const int before = h->sectionSize(1);
    QCOMPARE(before, (f.Panel1->x() - 35) / 6);
    const int edge = h->sectionViewportPosition(1) + h->sectionSize(1) - 1;
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, QPoint(edge, 5));
    QTest::mouseMove(h->viewport(), QPoint(edge + 60, 5));
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, QPoint(edge + 60, 5));
    QVERIFY2(h->sectionSize(1) > before + 30, qPrintable(QString::number(h->sectionSize(1))));
    f.resize(f.width() + 20, f.height());
    w.settle();
    const int rule = (f.Panel1->x() - 35) / 6;
    for (int c = 1; c <= 3; ++c) QCOMPARE(h->sectionSize(c), rule);
    QCOMPARE(t->verticalHeader()->width(), rule);
}

void LooksTest::listingMarksATextCutAtTheCellEdge() {
    ConfigHome home;
    StartWith(home, LongTextState());
    Window w;
    w.show();
    TMainForm& f = *w.form;
    QTableView* t = f.DaonsTable;
    QAbstractItemModel* m = t->model();
    t->selectionModel()->select(m->index(1, 2), QItemSelectionModel::ClearAndSelect);  // marked when selected too
    w.settle();
    const QImage grid = t->viewport()->grab().toImage();
    const QFontMetrics fm(t->font());
    // Rows 1 and 4 hold texts longer than a cell, row 2 short ones.
    int cut = 0, whole = 0;
    for (int row : {1, 2, 4}) {
        for (int col = 1; col <= 3; ++col) {
            const QString text = m->index(row, col).data().toString();
            const QImage cell = grid.copy(t->visualRect(m->index(row, col)));
            const bool fits = fm.horizontalAdvance(text) + 4 <= cell.width();
            const bool tooLong = fm.horizontalAdvance(text) > cell.width();
            QVERIFY2(fits || tooLong, qPrintable(text));  // no case on the edge
            int marked = 0, markRows = 0;
            for (int y = 0; y < cell.height(); ++y) {
                bool inRow = false;
                for (int x = cell.width() - kCutMarkWidth; x < cell.width(); ++x)
                    if (cell.pixelColor(x, y) == kCutMarkColour) inRow = true, ++marked;
                markRows += inRow ? 1 : 0;
            }
            const QString where = QStringLiteral("row %1 col %2: %3").arg(row).arg(col).arg(text);
            if (tooLong) {
                ++cut;
                // A bar as tall as most of a line of digits, whole across its width.
                QVERIFY2(markRows >= fm.ascent() - 2 && marked == markRows * kCutMarkWidth, qPrintable(where));
                // The tool tip keeps the whole text.
                QCOMPARE(m->index(row, col).data(Qt::ToolTipRole).toString(), text);
            } else {
                ++whole;
                QVERIFY2(marked == 0, qPrintable(where));
            }
        }
    }
    QVERIFY(cut > 0 && whole > 0);  // both kinds were looked at
}

void LooksTest::numberBoxesShowTheStartOfTheirTexts() {
    ConfigHome home;
    const QString longName = QStringLiteral("a-rather-long-folder-name-for-the-states/") + QStringLiteral("x").repeated(40);
    QDir().mkpath(home.path(longName.section('/', 0, 0)));
    StartWith(home, LongTextState(), longName + QStringLiteral(".mrv1"));
    Window w;
    w.show();
    TMainForm& f = *w.form;
    QCOMPARE(f.EditC3->text(), QStringLiteral("-0.000123"));
    QCOMPARE(f.EditA1->text(), QStringLiteral("3.14159265358979"));
    for (QLineEdit* e : {f.EditDT, f.EditA1, f.EditB1, f.EditA2, f.EditB2, f.EditC2, f.EditD2, f.EditA3, f.EditB3,
                         f.EditC3, f.EditD3, f.FName})
        QVERIFY2(ShowsStart(e), qPrintable(e->objectName() + ": " + e->text()));
    // The time step box shows a usual step whole.
    QVERIFY2(ShowsAll(f.EditDT), qPrintable(f.EditDT->text()));
    QCOMPARE(f.EditDT->size(), QSize(41, 21));
}

void LooksTest::editorBoxesShowTheStartOfTheirTexts() {
    ConfigHome home;
    Window w;
    ScriptedDialogs dialogs;
    TEditDlg dlg(w.g, dialogs, w.form.get());
    Setup(w.g).Sim() = LongTextState();
    Setup(w.g).SpiralMode() = false;
    Setup(w.g).CurrentFileName() = home.path(QStringLiteral("a-rather-long-folder-name/and-a-long-file-name-too.mrv1")).toStdString();
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.DaonsTable->setCurrentCell(4, 1);
    w.settle();
    QCOMPARE(dlg.EditX->text(), QStringLiteral("4.33333333333333"));
    dlg.EditCalPart1[0]->setText(QStringLiteral("1"));
    dlg.EditCalPart2[0]->setText(QStringLiteral("5"));
    dlg.Calculate[0]->click();
    QVERIFY(dlg.EditResult[0]->text().size() > 15);
    for (QLineEdit* e : {dlg.EditX, dlg.EditY, dlg.EditZ, dlg.EditV, dlg.EditU, dlg.EditW, dlg.EditDT, dlg.EditA1,
                         dlg.EditB1, dlg.EditA2, dlg.EditB2, dlg.EditC2, dlg.EditD2, dlg.EditA3, dlg.EditB3, dlg.EditC3,
                         dlg.EditD3, dlg.EditFileName, dlg.EditResult[0]})
        QVERIFY2(ShowsStart(e), qPrintable(e->objectName() + ": " + e->text()));

    // The editor's table clips its cells like the listing: the digits run
    // on up to the cell's edge.
    QTableWidget* t = dlg.DaonsTable;
    t->setCurrentCell(9, 1);
    w.settle();
    const QImage grid = t->viewport()->grab().toImage();
    for (int col = 1; col <= 3; ++col) {
        const QRect cell = t->visualItemRect(t->item(4, col));
        const QImage a = grid.copy(cell);
        QVERIFY2(QFontMetrics(t->font()).horizontalAdvance(t->item(4, col)->text()) > cell.width(),
                 qPrintable(t->item(4, col)->text()));
        const int last = LastInk(a, QRect(0, 2, a.width() - 1, a.height() - 4), t->palette().color(QPalette::Base));
        QVERIFY2(last >= a.width() - 5, qPrintable(QStringLiteral("%1: ink ends at %2 of %3")
                                                       .arg(t->item(4, col)->text()).arg(last).arg(a.width())));
    }
}

void LooksTest::timeCaptionIsNavyBoldTenPoints() {
    ConfigHome home;
    Window w;
    w.show();
    QLabel* caption = nullptr;
    for (QLabel* l : w.form->Panel1->findChildren<QLabel*>())
        if (l->text() == QStringLiteral("Time:")) caption = l;
    QVERIFY(caption);
    QVERIFY(caption->font().bold());
    QCOMPARE(caption->font().pointSize(), 10);
    const QImage img = caption->grab().toImage();
    int navy = 0, grey = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.lightness() > 110) continue;  // background and the lightest edges
            if (c.blue() - c.red() > 60 && c.blue() - c.green() > 60) ++navy;
            else ++grey;
        }
    QVERIFY2(navy > 30 && grey == 0, qPrintable(QStringLiteral("navy %1, other dark %2").arg(navy).arg(grey)));
}

void LooksTest::coolShowsItsIndicatorOnBlack() {
    ConfigHome home;
    Window w;
    w.show();
    QCheckBox* cool = w.form->Cool;
    QVERIFY(!cool->isChecked());
    QStyleOptionButton opt;
    opt.initFrom(cool);
    opt.text = cool->text();
    const QRect box = cool->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, cool);
    const QRect label = cool->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, cool);
    const QImage img = cool->grab().toImage();
    auto light = [&](const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += img.pixelColor(x, y).lightness() > 200;
        return n;
    };
    // The face is black, the caption white, and the unchecked indicator has
    // a light square around its middle.
    QCOMPARE(img.pixelColor(cool->width() - 1, 0), QColor(Qt::black));
    QVERIFY(light(label) > 10);
    QVERIFY2(light(box) >= 2 * box.width(), qPrintable(QString::number(light(box))));
    // Disabled (Cool during a preview), it looks disabled: no white caption
    // and no white box left.
    cool->setEnabled(false);
    const QImage off = cool->grab().toImage();
    int lit = 0;
    for (int y = 0; y < off.height(); ++y)
        for (int x = 0; x < off.width(); ++x) lit += off.pixelColor(x, y).lightness() > 200;
    QVERIFY2(lit == 0, qPrintable(QString::number(lit)));
}

void LooksTest::null00CaptionFitsAndLooksDisabledWhenDisabled() {
    ConfigHome home;
    StartWith(home, LongTextState());
    Window w;
    w.show();
    TMainForm& f = *w.form;
    f.Null00->click();  // the save dialog is cancelled
    QCOMPARE(f.Null00->text(), QStringLiteral("Yes Null"));
    QVERIFY(f.Null00->toolTip().contains(QStringLiteral("Yes Null")));
    QVERIFY(f.Null00->toolTip().contains(QStringLiteral("Make null of velocity")));
    auto maroonInk = [](const QImage& img) {
        QRect ink;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.red() > 60 && c.red() - c.green() > 40 && c.red() - c.blue() > 40) ink |= QRect(x, y, 1, 1);
            }
        return ink;
    };
    const QImage enabled = f.Null00->grab().toImage();
    const QRect ink = maroonInk(enabled);
    // The whole caption inside the button, not cut at its sides.
    QVERIFY2(ink.width() >= 12 && ink.left() >= 2 && ink.right() <= enabled.width() - 3,
             qPrintable(QStringLiteral("ink %1..%2 of %3").arg(ink.left()).arg(ink.right()).arg(enabled.width())));
    f.Null00->setEnabled(false);
    const QImage disabled = f.Null00->grab().toImage();
    QVERIFY2(maroonInk(disabled).isEmpty(), "the disabled caption keeps the enabled colour");
    QVERIFY(disabled != enabled);
}

void LooksTest::goShowsItsOwnGlyphs() {
    ConfigHome home;
    StartWith(home, LatticeState(0.0001L));
    Window w;
    w.show();
    TMainForm& f = *w.form;
    auto count = [](const QIcon& icon, auto&& test) {
        const QImage img = icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                n += c.alpha() > 128 && test(c);
            }
        return n;
    };
    auto green = [](const QColor& c) { return c.green() > 100 && c.green() - c.red() > 60 && c.green() - c.blue() > 60; };
    auto red = [](const QColor& c) { return c.red() > 100 && c.red() - c.green() > 60 && c.red() - c.blue() > 60; };
    auto other = [&](const QColor& c) { return !green(c) && !red(c); };
    const QIcon ok = f.Go->icon();
    QVERIFY(count(ok, green) >= 15);
    QCOMPARE(count(ok, red), 0);
    QVERIFY2(count(ok, other) <= 4, qPrintable(QString::number(count(ok, other))));
    f.Go->click();
    const QIcon cancel = f.Go->icon();
    const bool cancelSeen = count(cancel, red) >= 15 && count(cancel, green) == 0 && count(cancel, other) <= 4;
    f.Go->click();
    QVERIFY(WaitForRunEnd(f));
    QVERIFY(cancelSeen);
}

// Every control of the parameter panel keeps to its own place: no two
// overlap, and every caption fits the control that shows it.
void LooksTest::panelControlsDoNotOverlap() {
    ConfigHome home;
    StartWith(home, LongTextState());
    Window w;
    w.show();
    TMainForm& f = *w.form;
    f.LTime->setText(QStringLiteral("1234567"));
    QList<QWidget*> parts;
    for (QWidget* c : f.Panel1->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (c->isVisible()) parts << c;
    QVERIFY(parts.size() > 40);
    auto name = [](QWidget* c) {
        if (auto* l = qobject_cast<QLabel*>(c)) return QStringLiteral("label ") + l->text();
        return c->objectName();
    };
    // The place a control's content takes: a label's text, a check box's
    // indicator and caption.
    auto taken = [](QWidget* c) {
        if (auto* l = qobject_cast<QLabel*>(c))
            return QRect(l->pos(), QSize(l->fontMetrics().horizontalAdvance(l->text()), l->fontMetrics().height()));
        return c->geometry();
    };
    for (QWidget* c : parts) {
        if (auto* b = qobject_cast<QCheckBox*>(c))
            QVERIFY2(b->sizeHint().width() <= b->width(), qPrintable(name(c)));
        if (auto* e = qobject_cast<QLineEdit*>(c); e && e->isReadOnly() == false && (e == f.Edit1 || e == f.Edit2 || e == f.Edit3))
            QVERIFY2(ShowsAll(e), qPrintable(name(c) + ": " + e->text()));
        for (QWidget* d : parts) {
            if (c == d) continue;
            const QRect overlap = taken(c) & d->geometry();
            // Design places that meet along one pixel row or column.
            const bool edge = overlap.width() <= 1 || overlap.height() <= 1;
            QVERIFY2(overlap.isEmpty() || (edge && !qobject_cast<QLabel*>(c)),
                     qPrintable(name(c) + " overlaps " + name(d) + QStringLiteral(" %1,%2 %3x%4 / %5,%6 %7x%8").arg(taken(c).x()).arg(taken(c).y()).arg(taken(c).width()).arg(taken(c).height()).arg(d->x()).arg(d->y()).arg(d->width()).arg(d->height())));
        }
    }
}

void LooksTest::narrowestWindowKeepsThePanelApart() {
    ConfigHome home;
    StartWith(home, LongTextState());
    Window w;
    w.show();
    TMainForm& f = *w.form;
    f.resize(500, 100);
    w.settle();
    QVERIFY(f.width() > 500);
    QVERIFY(f.height() > 100);
    QVERIFY(f.minimumWidth() <= 703 && f.minimumHeight() <= 431);
    auto inPan = [&](QWidget* c) { return QRect(c->mapTo(f.Pan, QPoint(0, 0)), c->size()); };
    const QRect tabs = inPan(f.PageControl->findChild<QTabBar*>());
    const QRect zaz = inPan(f.Zazidovovi), rov = inPan(f.Rovozivu), panel = f.Panel1->geometry();
    QVERIFY(tabs.left() + f.PageControl->tabBar()->sizeHint().width() < zaz.left());
    QVERIFY(zaz.right() < rov.left());
    QVERIFY2(rov.right() < panel.left(), qPrintable(QStringLiteral("%1 %2").arg(rov.right()).arg(panel.left())));
    QVERIFY(inPan(f.FName).right() < panel.left());
    QVERIFY(inPan(f.PageControl).right() < panel.left());
    QVERIFY(f.viewArea()->height() >= f.Blockade->height());
}

void LooksTest::messageBoxesLeaveRoomForTheirTitle() {
    QWidget owner;
    int width = 0;
    QString title;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        width = box->width();
        title = box->windowTitle();
        box->close();
    });
    QtDialogs real;
    real.showError(&owner, QStringLiteral("File not found"));
    QCOMPARE(title, QStringLiteral("Morvane1"));
    // A title bar shows its buttons beside the title: a box as narrow as
    // its short message leaves the title no room.
    QVERIFY2(width >= 300, qPrintable(QString::number(width)));
}

QTEST_MAIN(LooksTest)
#include "test_ui_looks.moc"
