// Analysis > Export Web Page...: the dialog's choices (range, stride, camera,
// label, trails) reach the page, the choices are remembered, a cancelled
// dialog writes nothing, and a page that cannot be written names its file.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QSpinBox>
#include <QTimer>
#include <nlohmann/json.hpp>

#include "ui_fixture.h"

namespace {

// The data block of a written page.
nlohmann::json DataOf(const QString& path) {
    // DataOf reads the whole page, takes the text just after the marker that opens the data script
    // element and parses it as JSON up to the next closing script tag; a file that cannot be
    // opened gives a null json value.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const std::string page = f.readAll().toStdString();
    const std::string open = "id=\"morvane1-data\">";
    // The closing tag is searched for from the data's first character on, so a closing script tag
    // earlier in the page is not taken as the end.
    const std::size_t a = page.find(open) + open.size();
    return nlohmann::json::parse(page.substr(a, page.find("</script>", a) - a));
}

// The menu action is found by its object name, so the tests trigger it directly; the result is
// null if the form has no such child.
QAction* Item(TMainForm& f) { return f.findChild<QAction*>(QStringLiteral("ExportWebPage1")); }

}  // namespace

class WebPageTest : public QObject {
    Q_OBJECT
private slots:
    void choicesReachThePage();
    void cancelledOrUnwritable();
};

void WebPageTest::choicesReachThePage() {
    ConfigHome home;
    const QString history = home.path(QStringLiteral("movers.mrvh"));
    RecordHistory(history, Movers(), 4, 40);  // steps 0, 4, ..., 40
    StartWith(home, Movers());
    Window w;
    w.show();
    TMainForm& f = *w.form;
    QVERIFY(Item(f));
    QCOMPARE(Item(f)->text(), QStringLiteral("Export Web Page..."));
    f.viewState().Scale = 77;
    f.viewState().ViewTeta = 0.25L;
    // The dialog is modal, so its choices are set from a zero-delay timer that fires once the
    // dialog's own event loop runs; accept() ends that loop and lets trigger() return.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(d);
        d->findChild<QSpinBox*>(QStringLiteral("FirstStep"))->setValue(8);
        d->findChild<QSpinBox*>(QStringLiteral("LastStep"))->setValue(36);
        d->findChild<QSpinBox*>(QStringLiteral("Stride"))->setValue(3);
        d->findChild<QComboBox*>(QStringLiteral("Camera"))->setCurrentIndex(0);
        d->findChild<QComboBox*>(QStringLiteral("Label"))->setCurrentIndex(1);
        d->findChild<QCheckBox*>(QStringLiteral("Trails"))->setChecked(true);
        d->accept();
    });
    const QString page = home.path(QStringLiteral("page.html"));
    // The history to read and the page to write are queued as answers before the export is
    // triggered.
    w.dialogs.openAnswers << history;
    w.dialogs.saveAnswers << page;
    Item(f)->trigger();
    QCOMPARE(w.dialogs.errors, QStringList());
    QCOMPARE(w.dialogs.infos, QStringList());
    const nlohmann::json d = DataOf(page);
    // The recorded steps run 0, 4, …, 40; the range 8 to 36 keeps 8, 12, …, 36, and a stride of 3
    // takes every third of these: 8, 20, 32.
    QCOMPARE(QString::fromStdString(d["steps"].dump()), QStringLiteral("[8,20,32]"));
    QCOMPARE(QString::fromStdString(d["title"].get<std::string>()), QStringLiteral("movers.mrvh"));
    QCOMPARE(d["label"].get<int>(), 1);
    QVERIFY(d["trails"].get<bool>());
    // Camera index 0 writes the view state set above, so the page carries scale 77 and teta 0.25.
    QCOMPARE(d["camera"]["scale"].get<double>(), 77.0);
    QCOMPARE(d["camera"]["teta"].get<double>(), 0.25);
    QCOMPARE(QString::fromStdString(d["slots"].dump()), QStringLiteral("[1,2,21]"));

    // The next export starts from the same choices; fitted camera: none written.
    QList<int> seen;
    // seen is captured by reference; the lambda runs inside trigger(), so seen is filled before it
    // is compared below.
    QTimer::singleShot(0, [&seen] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(d);
        seen << d->findChild<QSpinBox*>(QStringLiteral("Stride"))->value()
             << d->findChild<QComboBox*>(QStringLiteral("Camera"))->currentIndex()
             << d->findChild<QComboBox*>(QStringLiteral("Label"))->currentIndex();
        d->findChild<QComboBox*>(QStringLiteral("Camera"))->setCurrentIndex(1);
        d->accept();
    });
    w.dialogs.openAnswers << history;
    w.dialogs.saveAnswers << page;
    Item(f)->trigger();
    // Stride 3, camera 0 and label 1 are the first export's choices, which shows the dialog
    // reopens with them.
    QCOMPARE(seen, (QList<int>{3, 0, 1}));
    // Camera index 1 writes no camera object, so the key reads as null.
    QVERIFY(DataOf(page)["camera"].is_null());
}

void WebPageTest::cancelledOrUnwritable() {
    ConfigHome home;
    const QString history = home.path(QStringLiteral("movers.mrvh"));
    RecordHistory(history, Movers(), 4, 8);
    StartWith(home, Movers());
    Window w;
    w.show();
    TMainForm& f = *w.form;
    const QString page = home.path(QStringLiteral("page.html"));
    // The dialog cancelled: nothing asked further, nothing written.
    QTimer::singleShot(0, [] { qobject_cast<QDialog*>(QApplication::activeModalWidget())->reject(); });
    w.dialogs.openAnswers << history;
    w.dialogs.saveAnswers << page;
    Item(f)->trigger();
    QVERIFY(!QFile::exists(page));
    QCOMPARE(w.dialogs.saveAnswers.size(), 1);
    // A folder that is not there: the error names the page.
    w.dialogs.saveAnswers.clear();
    // The folder "no" is never created, so the write fails and exactly one error, starting with
    // this path, is expected.
    const QString missing = home.path(QStringLiteral("no/page.html"));
    QTimer::singleShot(0, [] { qobject_cast<QDialog*>(QApplication::activeModalWidget())->accept(); });
    w.dialogs.openAnswers << history;
    w.dialogs.saveAnswers << missing;
    Item(f)->trigger();
    QCOMPARE(w.dialogs.errors.size(), 1);
    QVERIFY2(w.dialogs.errors.front().startsWith(missing), qPrintable(w.dialogs.errors.front()));
}

QTEST_MAIN(WebPageTest)
#include "test_ui_web_page.moc"
