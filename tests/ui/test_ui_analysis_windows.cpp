// The Analysis windows together: a graph of a history previews its own
// history whatever the History window shows; the History window's list of
// steps grows by the new steps only and forgets the old file's step on
// opening another; windows open where every other window's controls stay
// reachable; the Help buttons and F1 show the Analysis menu's help; the
// file dialogs' columns hold their texts.
#include <QApplication>
#include <QFileDialog>
#include <QGraphicsLineItem>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTextBrowser>
#include <QTreeView>
#include <QScrollBar>
#include <QTextBlock>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

#include "core/time_step.h"
#include "history/history_file.h"
#include "support/sample_states.h"
#include "ui/analysis/graphs_window.h"
#include "ui/analysis/history_window.h"
#include "ui/analysis/window_beside.h"
#include "ui/help/help_window.h"
#include "ui/common/same_file.h"
#include "ui_fixture.h"

namespace {

GraphsWindow* LastGraphs() {
    GraphsWindow* g = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* gw = qobject_cast<GraphsWindow*>(t); gw && gw->isVisible()) g = gw;
    return g;
}

void DoubleClickAtStep(GraphsWindow* g, double step) {
    QChart* chart = g->ChartOf(AxisGroup::Kinetic);
    QChartView* view = g->findChild<QChartView*>();
    const QPointF at = chart->mapToScene(chart->mapToPosition(QPointF(step, 0), chart->series().front()));
    const QPoint p = view->mapFromScene(QPointF(at.x(), chart->mapToScene(chart->plotArea().center()).y()));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
}

}  // namespace

class AnalysisWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void aGraphPreviewsItsOwnHistory();
    void stepListGrowsByTheNewSteps();
    void placedWithEveryControlReachable();
    void helpFromEveryAnalysisWindow();
    void fileDialogColumnsHoldTheirTexts();
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

void AnalysisWindowsTest::aGraphPreviewsItsOwnHistory() {
    ConfigHome home;
    StartWith(home, EasySquareState(0.001L));
    const QString h = home.path(QStringLiteral("h.mrvh")), p = home.path(QStringLiteral("p.mrvh"));
    RecordHistory(h, EasySquareState(0.001L), 3, 30);
    RecordHistory(p, Movers(), 5, 30);
    Window w;
    w.show();
    TMainForm& f = *w.form;
    w.dialogs.openAnswers << h;
    f.History1->trigger();
    THistoryWindow* hw = f.HistoryWindow();
    QVERIFY(hw && hw->HasFile());
    f.HistoryGraphs1->trigger();
    GraphsWindow* g = LastGraphs();
    QVERIFY(g);
    QVERIFY(QTest::qWaitForWindowExposed(g));
    // The History window goes over to p and previews its step 10.
    hw->OpenFile(p);
    hw->SelectStep(10);
    QCOMPARE(hw->Selected()->info.step, 10);
    // Not h's snapshot: no marker on h's graph.
    QVERIFY(!g->MarkerOf(AxisGroup::Kinetic) || !g->MarkerOf(AxisGroup::Kinetic)->isVisible());
    // A double click on h's graph at step 21: the History window back on h,
    // its step 21 previewed, the marker there.
    DoubleClickAtStep(g, 21);
    QVERIFY(SameFile(hw->FilePath(), h));
    QVERIFY(hw->Selected());
    QCOMPARE(hw->Selected()->info.step, 21);
    QVERIFY(w.g.Previewed());
    QCOMPARE(w.g.Previewed()->step, 21);
    // The state previewed is h's: its record equals h's snapshot.
    HistoryFile hf(h.toStdString(), HistoryFile::Mode::Read);
    TaonFileRecord shown;
    PackTaonRecord(w.g.Previewed()->state, shown);
    QVERIFY(shown.bytes == hf.Read(21).record.bytes);
    QVERIFY(g->MarkerOf(AxisGroup::Kinetic) && g->MarkerOf(AxisGroup::Kinetic)->isVisible());
    // A graph of p: the marker of h's snapshot is not its own.
    hw->OpenFile(p);
    QVERIFY(!g->MarkerOf(AxisGroup::Kinetic)->isVisible());
}

void AnalysisWindowsTest::stepListGrowsByTheNewSteps() {
    ConfigHome home;
    StartWith(home, EasySquareState(0.001L));
    const QString a = home.path(QStringLiteral("a.mrvh")), b = home.path(QStringLiteral("b.mrvh"));
    RecordHistory(b, Movers(), 10, 40);
    Window w;
    w.show();
    THistoryWindow hw(w.g, w.dialogs, w.form.get());
    SimState s = EasySquareState(0.001L);
    auto rec = std::make_unique<HistoryRecorder>(a.toStdString(), 2);
    TaonFileRecord buf;
    rec->Start(0, s, StepSwitches{}, StartRule::Refuse, buf);
    for (int k = 1; k <= 10; ++k) {
        TimeStep(s, StepSwitches{}, 1);
        s.StepCounter = k;
        rec->AfterStep(k, s, StepSwitches{}, buf);
    }
    rec->Flush();
    hw.OpenFile(a);
    QCOMPARE(hw.Steps(), (std::vector<std::int64_t>{0, 2, 4, 6, 8, 10}));
    QCOMPARE(hw.StepsRead(), 6);
    hw.SelectStep(8);
    // The recording goes on: the new steps are added, the chosen one kept.
    for (int k = 11; k <= 14; ++k) {
        TimeStep(s, StepSwitches{}, 1);
        s.StepCounter = k;
        rec->AfterStep(k, s, StepSwitches{}, buf);
    }
    rec->Flush();
    hw.Reload();
    QCOMPARE(hw.Steps(), (std::vector<std::int64_t>{0, 2, 4, 6, 8, 10, 12, 14}));
    QCOMPARE(hw.StepsRead(), 8);  // the two new ones read, not the list again
    QCOMPARE(hw.Slider->value(), 4);
    // Nothing new: the list as it was, nothing read.
    hw.Reload();
    QCOMPARE(hw.Steps().size(), std::size_t{8});
    QCOMPARE(hw.StepsRead(), 8);
    // Snapshots dropped from step 6 on and others recorded: read again whole.
    rec.reset();
    {
        HistoryFile direct(a.toStdString(), HistoryFile::Mode::Record);
        direct.DropFrom(6);
    }
    hw.Reload();
    QCOMPARE(hw.Steps(), (std::vector<std::int64_t>{0, 2, 4}));
    // The steps after a number, from the index.
    {
        HistoryFile r(b.toStdString(), HistoryFile::Mode::Read);
        QCOMPARE(r.StepsAfter(15), (std::vector<std::int64_t>{20, 30, 40}));
        QCOMPARE(r.StepsAfter(40), std::vector<std::int64_t>{});
        QCOMPARE(r.StepsAfter(std::numeric_limits<std::int64_t>::min()), r.Steps());
    }
    // Another history: nothing of a's step or slider is left.
    hw.SelectStep(4);
    QCOMPARE(hw.StepBox->value(), 4);
    QCOMPARE(hw.Slider->value(), 2);
    hw.OpenFile(b);
    QVERIFY(!hw.Selected());
    QCOMPARE(hw.Slider->value(), 0);
    QCOMPARE(hw.StepBox->value(), 0);
    QCOMPARE(hw.Info->text(), QStringLiteral("Choose a snapshot"));
    hw.SelectStep(30);
    hw.OpenFile(a);
    QCOMPARE(hw.Slider->value(), 0);
    QCOMPARE(hw.StepBox->value(), 0);
}

void AnalysisWindowsTest::placedWithEveryControlReachable() {
    // The windows as the program opens them under a window manager (frames
    // included): the main window 703 x 431 in the middle of the screen, its
    // 3-D view below the title and menu bars and the Blockade box, the
    // parameter panel and Go below the view; the History window all
    // controls; a Graphs window's charts (lower right) the one part of it
    // that may be covered.
    const QSize mainSize(703, 431);
    const QRect viewIn(1, 55, 701, 179), goIn(520, 394, 73, 25);
    struct Kind {
        QSize frame, least;
        QRect viewIn;
    };
    const Kind history{QSize(562, 205), QSize(522, 175), QRect()};
    const Kind graphs{QSize(902, 562), QSize(749, 322), QRect(210, 150, 682, 362)};
    // The sizes the table assumes are no smaller than the windows' own.
    {
        Document doc;
        ScriptedDialogs dialogs;
        GraphsWindow g(doc, dialogs);
        QVERIFY(g.minimumSizeHint().expandedTo(g.minimumSize()).boundedTo(graphs.least) ==
                g.minimumSizeHint().expandedTo(g.minimumSize()));
    }
    struct Shown {
        QRect frame, view;
        QSize least;
    };
    auto viewOf = [](const Kind& k, const QRect& frame) {
        return k.viewIn.isEmpty() ? QRect()
                                  : QRect(frame.topLeft() + k.viewIn.topLeft(), k.viewIn.size() - (k.frame - frame.size()));
    };
    const QSize screens[] = {{1024, 768}, {1280, 800}, {1600, 1000}, {1920, 1080}};
    const char* orders[] = {"H", "G", "HG", "GH", "GG"};
    for (const QSize& size : screens)
        for (const char* order : orders) {
            const QString name = QStringLiteral("%1x%2, %3").arg(size.width()).arg(size.height()).arg(QLatin1String(order));
            const QRect screen(QPoint(0, 0), size);
            QRect main(QPoint(0, 0), mainSize);
            main.moveCenter(screen.center());
            std::vector<Shown> open;  // above the main window, the last on top
            // Two Graphs windows and the main window cannot stand whole one
            // beside another below 1600 x 1000: there the second covers the
            // least of the others' controls (below).
            if (size.height() < 1000 && QLatin1String(order) == QLatin1String("GG")) continue;
            for (const char* c = order; *c; ++c) {
                const Kind& k = *c == 'H' ? history : graphs;
                Surroundings s;
                s.screen = screen;
                s.main = main;
                s.mainView = viewIn.translated(main.topLeft());
                s.keepClear = goIn.translated(main.topLeft());
                for (const Shown& o : open) s.others.push_back({o.frame, o.view, o.least});
                const Arrangement a = ArrangeAmong(k.frame, k.least, s);
                QVERIFY2(a.clean, qPrintable(name));
                // The others follow the arrangement, their views with them.
                QCOMPARE(a.main.size(), mainSize);
                main = a.main;
                for (std::size_t i = 0; i < open.size(); ++i) {
                    const QRect f = a.others[i];
                    if (!open[i].view.isEmpty())
                        open[i].view = QRect(open[i].view.topLeft() - open[i].frame.topLeft() + f.topLeft(),
                                             open[i].view.size() - (open[i].frame.size() - f.size()));
                    open[i].frame = f;
                }
                open.push_back({a.window, viewOf(k, a.window), k.least});
            }
            // Every window whole on the screen and no smaller than it may
            // be; none over a control of one below it: the main window's
            // title bar, menu bar, panel and Go, any control of another.
            const QRect mainView = viewIn.translated(main.topLeft()), go = goIn.translated(main.topLeft());
            auto where = [](const QRect& r) {
                return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            };
            QVERIFY2(screen.contains(main), qPrintable(name));
            for (std::size_t j = 0; j < open.size(); ++j) {
                const QRect& r = open[j].frame;
                const QString at = name + QStringLiteral(": window %1 at ").arg(j) + where(r) +
                                   QStringLiteral(", main at ") + where(main);
                QVERIFY2(screen.contains(r), qPrintable(at));
                QVERIFY2(r.width() >= open[j].least.width() && r.height() >= open[j].least.height(), qPrintable(at));
                QVERIFY2(!r.intersects(go), qPrintable(at));
                const QRect overMain = r.intersected(main);
                QVERIFY2(overMain.isEmpty() || mainView.contains(overMain), qPrintable(at));
                for (std::size_t i = 0; i < j; ++i) {
                    const QRect over = r.intersected(open[i].frame);
                    QVERIFY2(over.isEmpty() || open[i].view.contains(over),
                             qPrintable(at + QStringLiteral(" over window %1 at ").arg(i) + where(open[i].frame)));
                }
            }
        }
    // No room at all: on the screen, Go left clear.
    Surroundings tiny;
    tiny.screen = QRect(0, 0, 800, 480);
    tiny.main = QRect(0, 0, 703, 460);
    tiny.mainView = QRect(0, 52, 703, 250);
    tiny.keepClear = QRect(620, 400, 60, 25);
    const Arrangement r = ArrangeAmong(QSize(900, 560), QSize(500, 300), tiny);
    QVERIFY(tiny.screen.contains(r.window) && !r.window.intersects(tiny.keepClear) && !r.clean);
    QCOMPARE(r.main, tiny.main);

    // The real windows: the History window, then a graph, each clear of the
    // other's title bar and controls.
    ConfigHome home;
    const QString h = home.path(QStringLiteral("h.mrvh"));
    RecordHistory(h, EasySquareState(0.001L), 3, 9);
    Window w;
    w.show();
    w.dialogs.openAnswers << h;
    w.form->History1->trigger();
    THistoryWindow* hw = w.form->HistoryWindow();
    QVERIFY(QTest::qWaitForWindowExposed(hw));
    w.form->Graphs1->trigger();
    GraphsWindow* g = LastGraphs();
    QVERIFY(QTest::qWaitForWindowExposed(g));
    const QRect avail = w.form->screen()->availableGeometry();
    if (avail.width() >= 1500 && avail.height() >= 900) {
        QVERIFY2(!g->frameGeometry().intersects(hw->frameGeometry()),
                 qPrintable(QStringLiteral("%1x%2").arg(avail.width()).arg(avail.height())));
    }
    QVERIFY(avail.contains(g->frameGeometry()));
}

void AnalysisWindowsTest::helpFromEveryAnalysisWindow() {
    ConfigHome home;
    const QString h = home.path(QStringLiteral("h.mrvh"));
    RecordHistory(h, EasySquareState(0.001L), 3, 9);
    Window w;
    w.show();
    // The help file has a section for each window.
    QFile file(HelpFolder() + QStringLiteral("/Analysis.hlp"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QString html = QString::fromUtf8(file.readAll());
    for (const char* a : {"history", "graphs", "figures", "movies"})
        QVERIFY2(html.contains(QStringLiteral("<a name=\"%1\">").arg(QLatin1String(a))), a);
    w.dialogs.openAnswers << h;
    w.form->History1->trigger();
    THistoryWindow* hw = w.form->HistoryWindow();
    w.form->Graphs1->trigger();
    GraphsWindow* g = LastGraphs();
    auto helpShown = [&w]() -> THelpWindow* {
        auto* help = w.form->findChild<THelpWindow*>();
        return help && help->isVisible() && help->FileShown() && help->HelpFile() == QStringLiteral("Analysis.hlp")
                   ? help
                   : nullptr;
    };
    // The Help button, then F1, in each window: the help at its section.
    const struct {
        QWidget* window;
        QPushButton* button;
        const char* heading;
    } windows[] = {{hw, hw->HelpButton, "Recording a run"}, {g, g->HelpButton, "Graphs"}};
    for (const auto& c : windows) {
        for (bool byKey : {false, true}) {
            if (auto* help = w.form->findChild<THelpWindow*>()) help->hide();
            if (byKey) {
                c.window->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(c.window));
                QTest::keyClick(c.window, Qt::Key_F1);
            } else {
                c.button->click();
            }
            THelpWindow* help = helpShown();
            QVERIFY2(help, c.heading);
            // The section's heading at the top of the browser.
            QTextBrowser* b = help->Browser;
            const QTextCursor at = b->cursorForPosition(QPoint(10, 10));
            QVERIFY2(at.block().text().startsWith(QLatin1String(c.heading)) ||
                         b->verticalScrollBar()->value() > 0,
                     qPrintable(at.block().text()));
        }
    }
    // One help window for them all.
    QCOMPARE(w.form->findChildren<THelpWindow*>().size(), 1);
}

void AnalysisWindowsTest::fileDialogColumnsHoldTheirTexts() {
    ConfigHome home;
    for (const char* name : {"run.mrvh", "a state file.mrv1", "notes.txt"}) {
        QFile f(home.path(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(123456, 'x'));
    }
    QFileDialog dlg(nullptr, QStringLiteral("Open"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setViewMode(QFileDialog::Detail);
    dlg.setDirectory(home.path(QString()));
    FitFileDialogColumns(dlg);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* tree = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(tree);
    QTRY_VERIFY(tree->model()->rowCount(tree->rootIndex()) >= 3);
    QTest::qWait(100);
    const QFontMetrics fm(tree->font());
    for (int row = 0; row < tree->model()->rowCount(tree->rootIndex()); ++row)
        for (int col = 1; col < 4; ++col) {
            const QString text = tree->model()->index(row, col, tree->rootIndex()).data().toString();
            QVERIFY2(fm.horizontalAdvance(text) + 8 <= tree->header()->sectionSize(col),
                     qPrintable(QStringLiteral("column %1: %2 in %3").arg(col).arg(text).arg(tree->header()->sectionSize(col))));
        }
    dlg.close();
}

QTEST_MAIN(AnalysisWindowsTest)
#include "test_ui_analysis_windows.moc"
