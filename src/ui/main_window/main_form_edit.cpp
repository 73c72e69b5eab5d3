// The Edit menu, beyond the original menus: Undo (Ctrl+Z) and Redo
// (Ctrl+Shift+Z, Ctrl+Y), each naming the command it takes back or does
// again; and the note at the bottom left of the view that says something
// for a few seconds. The commentary memo keeps its own text undo: there the
// keys are the memo's.
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTimer>

#include "ui/canvas/view_widget.h"
#include "ui/common/event_hook.h"
#include "ui/main_window/main_form.h"

namespace {

// "Undo" or "Redo" with the command's label; '&' in a file name would
// otherwise mark a shortcut letter.
QString ItemText(const QString& verb, const std::string& label) {
    if (label.empty()) return verb;
    QString s = QString::fromLocal8Bit(label.c_str());
    s.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return verb + QLatin1Char(' ') + s;
}

}  // namespace

void TMainForm::BuildEditMenu() {
    Edit0 = menuBar()->addMenu(QStringLiteral("Edit"));
    Edit0->setObjectName(QStringLiteral("Edit0"));
    Undo1 = Edit0->addAction(QStringLiteral("Undo"));
    Undo1->setObjectName(QStringLiteral("Undo1"));
    Undo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    Redo1 = Edit0->addAction(QStringLiteral("Redo"));
    Redo1->setObjectName(QStringLiteral("Redo1"));
    Redo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    Undo1->setEnabled(false);
    Redo1->setEnabled(false);
    connect(Undo1, &QAction::triggered, this, [this] { Guard([this] { g_.Undo(); }); });
    connect(Redo1, &QAction::triggered, this, [this] { Guard([this] { g_.Redo(); }); });
}

void MainFormParts::UpdateEditMenu() {
    const EnabledCommands e = g_.Enabled();
    Undo1->setText(ItemText(QStringLiteral("Undo"), g_.UndoLabel()));
    Redo1->setText(ItemText(QStringLiteral("Redo"), g_.RedoLabel()));
    Undo1->setEnabled(e.undo);
    Redo1->setEnabled(e.redo);
}

void TMainForm::ShowReplacedNote(bool wasModified, bool replaced) {
    if (wasModified && replaced) ShowStatusNote(QStringLiteral("Ctrl+Z brings back the state you replaced"));
}

bool TMainForm::IsEditMenuKey(const QKeySequence& key) const {
    for (const QAction* a : {Undo1, Redo1})
        if (a->isEnabled() && a->shortcuts().contains(key)) return true;
    return false;
}

void TMainForm::ShowStatusNote(const QString& text, int ms) {
    if (!StatusNote) {
        StatusNote = new QLabel(view_);
        StatusNote->setObjectName(QStringLiteral("StatusNote"));
        StatusNote->setAutoFillBackground(true);  // the view's drawing never covers it
        StatusNote->setMargin(3);
        statusNoteTimer_ = new QTimer(this);
        statusNoteTimer_->setSingleShot(true);
        connect(statusNoteTimer_, &QTimer::timeout, StatusNote, &QLabel::hide);
        new EventHook(view_, [this](QEvent* e) {
            if (e->type() == QEvent::Resize && StatusNote) StatusNote->move(0, view_->height() - StatusNote->height());
            return false;
        });
    }
    StatusNote->setText(text);
    StatusNote->adjustSize();
    StatusNote->move(0, view_->height() - StatusNote->height());
    StatusNote->show();
    StatusNote->raise();
    statusNoteTimer_->start(ms);
}
