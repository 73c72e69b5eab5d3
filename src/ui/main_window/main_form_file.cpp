// The File commands Open, Save and Save As, and the comment memo's handlers.
// Exit is with start-up (main_form_create.cpp); New comes with the editor.
#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "persist/comment_file.h"
#include "persist/start_file.h"
#include "persist/state_file.h"
#include "ui/common/widget_placing.h"
#include "ui/common/dialog_seam.h"
#include "ui/common/event_hook.h"
#include "ui/common/file_dialog_folder.h"
#include "ui/main_window/main_form.h"
#include "ui/main_window/small_widgets.h"

namespace {

FileDialogRequest TaonsFileRequest(const QString& title, const Document& g) {
    FileDialogRequest r;
    r.title = title;
    r.initialPath = FileDialogFolder(g.CurrentFileName(), g.StartLine());
    r.filter = QStringLiteral("Taons files (*.mrv1)");
    r.defaultSuffix = QStringLiteral("mrv1");
    return r;
}

// File names are kept as bytes in the local 8-bit encoding.
std::string Local8(const QString& s) { return s.toLocal8Bit().toStdString(); }

}  // namespace

void TMainForm::ConnectFileHandlers() {
    connect(Open1, &QAction::triggered, this, [this] { Open1Click(); });
    connect(Save1, &QAction::triggered, this, [this] { Guard([this] { g_.Save(); }); });
    connect(Saveas1, &QAction::triggered, this, [this] { Saveas1Click(); });
    commentSeen_ = Comment->toPlainText();
    connect(Comment, &QPlainTextEdit::textChanged, this, [this] { CommentChange(); });
    new EventHook(Comment, [this](QEvent* e) {
        if (IsControlExit(e)) CommentExit();
        return false;
    });
}

void TMainForm::Open1Click() {
    const QString path = dialogs_.getOpenFileName(this, TaonsFileRequest(QStringLiteral("Open"), g_));
    if (path.isEmpty()) return;
    OpenStateFile(path);
}

void TMainForm::OpenStateFile(const QString& path) {
    const bool wasModified = g_.Modified();
    bool opened = false;
    Guard([&] { opened = g_.Open(Local8(path)); });
    ShowReplacedNote(wasModified, opened);
}

void TMainForm::Saveas1Click() {
    if (g_.SpiralMode()) return;
    const QString path = AskSaveAsName();
    if (path.isEmpty()) return;
    SaveUnderNewName(path);
}

QString TMainForm::AskSaveAsName() {
    return dialogs_.getSaveFileName(this, TaonsFileRequest(QStringLiteral("Save As"), g_));
}

void TMainForm::SaveUnderNewName(const QString& path) {
    Guard([&] {
        g_.SaveAs(Local8(path));
        RememberRecentFile(path);
    });
}

void TMainForm::CommentChange() {
    // Setting the memo to the text it already shows is no change.
    const QString text = Comment->toPlainText();
    if (text == commentSeen_) return;
    commentSeen_ = text;
    // What start-up loads is the text the user starts from.
    if (!created_) return;
    CommentChanged = true;
}

void TMainForm::CommentExit() {
    if (!CommentChanged) return;
    CommentChanged = false;
    if (!dialogs_.askYesNo(this, QStringLiteral("The text was changed. Save now?"))) return;
    Guard([this] {
        std::vector<std::string> lines;
        for (const QString& line : Comment->toPlainText().split(QLatin1Char('\n'))) lines.push_back(Local8(line));
        g_.SaveComment(lines);
    });
}
