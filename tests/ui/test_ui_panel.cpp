// The time step box of the parameter panel: the keys it lets through and
// the conversion when the focus leaves it, with the locale's separator.
// Run once with "." and once with "," as the separator.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ui/common/decimal_separator.h"
#include "support/document_access.h"
#include "ui_fixture.h"

namespace {

// Written for ".": in a "," locale the two separators trade places, so the
// same table shows that only the locale's separator converts.
QString InLocale(QString text) {
    if (DecimalSeparator() != ',') return text;
    for (QChar& c : text) c = c == u'.' ? u',' : c == u',' ? u'.' : c;
    return text;
}

void ShowActive(Window& w) {
    w.form->show();
    QApplication::setActiveWindow(w.form.get());
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
}

}  // namespace

class PanelTest : public QObject {
    Q_OBJECT
private slots:
    void separatorIsTheLocales();
    void keyFilterLetsOnlyNumberCharactersIn();
    void leavingTheBoxConverts_data();
    void leavingTheBoxConverts();
    void onlyLeavingForAnotherControlConverts();
};

void PanelTest::separatorIsTheLocales() {
    if (qgetenv("LC_ALL").startsWith("de_")) QCOMPARE(DecimalSeparator(), ',');
    else QCOMPARE(DecimalSeparator(), '.');
}

void PanelTest::keyFilterLetsOnlyNumberCharactersIn() {
    ConfigHome home;
    Window w;
    QLineEdit* box = w.form->EditDT;
    box->clear();
    QTest::keyClicks(box, QStringLiteral("a1 +2e.5,E-xQ9"));
    QCOMPARE(box->text(), QStringLiteral("12.5,-9"));
    // Backspace is a character the filter passes; editing keys are no
    // characters and work as usual.
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Left);
    QTest::keyClicks(box, QStringLiteral("7"));
    QCOMPARE(box->text(), QStringLiteral("2.5,7-"));
    QCOMPARE(w.g.Sim().dt, 0.0L);  // typing alone changes nothing
    // Ctrl with a letter types a control character, swallowed too: no paste,
    // no cut, no undo.
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    for (Qt::Key key : {Qt::Key_V, Qt::Key_X, Qt::Key_Z}) {
        box->selectAll();
        // As the window system sends it: the text is the control character.
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier, QString(QChar(key - Qt::Key_A + 1)));
        QCoreApplication::sendEvent(box, &press);
        QCOMPARE(box->text(), QStringLiteral("2.5,7-"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("abc"));
    }

    const QString allowed = QStringLiteral("0123456789,-.");
    for (char16_t c = 0; c < 128; ++c) {
        const bool pass = c == 8 || allowed.contains(QChar(c));
        QCOMPARE(TMainForm::EditDTKeyPress(c), pass ? c : char16_t(27));
    }
}

void PanelTest::leavingTheBoxConverts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<long double>("value");
    QTest::newRow("fraction") << "0.1" << true << 0.1L;
    QTest::newRow("negative") << "-0.003" << true << -0.003L;
    QTest::newRow("integer") << "2" << true << 2.0L;
    QTest::newRow("blanks and exponent") << " 1.5E-3 " << true << 1.5e-3L;
    QTest::newRow("leading separator") << ".25" << true << 0.25L;
    QTest::newRow("other separator") << "0,5" << false << 0.0L;
    QTest::newRow("two separators") << "1.2.3" << false << 0.0L;
    QTest::newRow("empty") << "" << false << 0.0L;
    QTest::newRow("lone minus") << "-" << false << 0.0L;
    QTest::newRow("minus inside") << "1-2" << false << 0.0L;
}

void PanelTest::leavingTheBoxConverts() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(long double, value);
    text = InLocale(text);
    ConfigHome home;
    Window w;
    ShowActive(w);
    TMainForm& f = *w.form;
    Setup(w.g).Sim().dt = 0.75L;
    f.EditDT->setFocus(Qt::MouseFocusReason);
    f.EditDT->setText(text);
    QCOMPARE(w.g.Sim().dt, 0.75L);
    f.Comment->setFocus(Qt::MouseFocusReason);
    if (valid) {
        QCOMPARE(w.dialogs.errors, QStringList());
        QCOMPARE(w.g.Sim().dt, static_cast<Ext80>(value));
    } else {
        QCOMPARE(w.dialogs.errors, QStringList{QLatin1Char('\'') + text + "' is not a valid floating point value"});
        QCOMPARE(w.g.Sim().dt, 0.75L);
    }
    QCOMPARE(f.EditDT->text(), text);  // the box keeps what was typed
}

// Switching to another window or opening a menu is no exit: a half-typed
// value is neither taken nor reported.
void PanelTest::onlyLeavingForAnotherControlConverts() {
    ConfigHome home;
    Window w;
    TMainForm& f = *w.form;
    f.EditDT->setText(QStringLiteral("-"));
    for (Qt::FocusReason r : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason, Qt::MenuBarFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, r);
        QCoreApplication::sendEvent(f.EditDT, &out);
    }
    QCOMPARE(w.dialogs.errors, QStringList());
    f.EditDT->setText(InLocale(QStringLiteral("-1.5")));
    QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(f.EditDT, &tab);
    QCOMPARE(w.g.Sim().dt, -1.5L);  // a negative step is accepted
}

QTEST_MAIN(PanelTest)
#include "test_ui_panel.moc"
