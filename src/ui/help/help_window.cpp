// The help viewer window.
#include "ui/help/help_window.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QKeyEvent>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/common/event_hook.h"

namespace {

// A function-local static: empty means no override. Only SetHelpFolder writes it.
QString& FolderOverride() {
    static QString folder;
    return folder;
}

}  // namespace

// Example: a programDir of /usr/bin tries /usr/bin/help and then /usr/share/morvane1/help, after
// cleanPath removes the "..". When neither exists, the folder beside the program is still
// returned, so a missing-file message names it.
QString HelpFolderFor(const QString& programDir) {
    const QString beside = programDir + QStringLiteral("/help");
    if (QFileInfo(beside).isDir()) return beside;
    // MORVANE1_HELP_FROM_BIN: the install's help folder relative to its
    // programs' folder, "../share/morvane1/help" for the usual layout.
    const QString installed = QDir::cleanPath(programDir + QStringLiteral("/" MORVANE1_HELP_FROM_BIN));
    if (QFileInfo(installed).isDir()) return installed;
    return beside;
}

QString HelpFolder() {
    if (!FolderOverride().isEmpty()) return FolderOverride();
    return HelpFolderFor(QCoreApplication::applicationDirPath());
}

void SetHelpFolder(const QString& folder) { FolderOverride() = folder; }

// Qt::Window makes this a top-level window of its own that is still owned by owner.
THelpWindow::THelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowModality(Qt::NonModal);
    setAttribute(Qt::WA_DeleteOnClose, false);  // hidden on close, shown again on request
    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("HelpBrowser"));
    Browser->setOpenLinks(true);
    // Links are followed inside the browser; external ones are not handed to the system.
    Browser->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Browser);
    resize(640, 520);
}

// The first time: no larger than the screen, over the main window where
// it fits, wholly on the screen (a frame of 40 x 60 pixels allowed for).
void THelpWindow::FitOnScreen() {
    // The owner is the top-level window of the parent, if there is one.
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen* s = owner ? owner->screen() : screen();
    if (!s) return;
    // Set only once a screen is known, so a call that finds no screen is tried again on the next
    // show.
    placed_ = true;
    const QRect avail = s->availableGeometry();
    const QSize frame(40, 60);
    // Example: with a 760 x 500 free area, a 640 x 520 window becomes 640 x 440, so that 440 plus
    // the 60 px frame fits.
    resize(size().boundedTo(avail.size() - frame));
    QRect r(QPoint(0, 0), size() + frame);
    r.moveCenter(owner && owner->isVisible() ? owner->frameGeometry().center() : avail.center());
    // The clamp keeps the frame-sized rectangle inside avail; right() + 1 - width is the last left
    // position that still fits.
    r.moveLeft(std::clamp(r.left(), avail.left(), avail.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), avail.top(), avail.bottom() + 1 - r.height()));
    move(r.topLeft());
}

void THelpWindow::ShowContents(const QString& fileName) {
    helpFile_ = fileName;
    const QString path = HelpFolder() + QLatin1Char('/') + fileName;
    const QFileInfo info(path);
    // Clearing the history and source first means Back cannot return to an earlier file and a
    // failed load shows nothing stale.
    Browser->clearHistory();
    Browser->setSource(QUrl());
    shown_ = info.isFile() && info.isReadable();
    if (shown_) {
        // Searching the file's own folder lets relative links and images resolve.
        Browser->setSearchPaths({info.absolutePath()});
        Browser->setSource(QUrl::fromLocalFile(info.absoluteFilePath()), QTextDocument::HtmlResource);
        setWindowTitle(QStringLiteral("Morvane1 Help - ") + fileName);
    } else {
        Browser->setHtml(QStringLiteral("<h2>Help file not available</h2>"
                                        "<p>The help file <b>%1</b> could not be found or read.</p>"
                                        "<p>It is looked for in the folder <tt>%2</tt>.</p>")
                             .arg(fileName.toHtmlEscaped(), HelpFolder().toHtmlEscaped()));
        setWindowTitle(QStringLiteral("Morvane1 Help"));
    }
    // Each request starts at the top, whatever was scrolled before.
    Browser->verticalScrollBar()->setValue(0);
    Browser->horizontalScrollBar()->setValue(0);
    // The window is placed only once; later requests keep it wherever it was moved.
    if (!placed_) FitOnScreen();
    show();
    raise();
    activateWindow();
}

void THelpWindow::ShowSection(const QString& fileName, const QString& anchor) {
    ShowContents(fileName);
    // The anchor is applied only to a file that loaded; otherwise the message stays at the top.
    if (shown_ && !anchor.isEmpty()) Browser->scrollToAnchor(anchor);
}

void ShowAnalysisHelp(QWidget* from, const QString& section) {
    QWidget* top = from ? from->window() : nullptr;
    // The main window: the window the Analysis window belongs to.
    QWidget* owner = top && top->parentWidget() ? top->parentWidget()->window() : top;
    // Only direct children are searched, so the one help window made for this owner is reused,
    // since it is hidden rather than deleted on close.
    THelpWindow* help = owner ? owner->findChild<THelpWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!help) help = new THelpWindow(owner);
    help->ShowSection(QStringLiteral("Analysis.hlp"), section);
}

QPushButton* AddAnalysisHelp(QWidget* window, const QString& section) {
    auto* button = new QPushButton(QStringLiteral("Help"), window);
    button->setObjectName(QStringLiteral("HelpButton"));
    // Not auto-default, so Enter in the window does not open help.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, window, [window, section] { ShowAnalysisHelp(window, section); });
    // F1 in the window: taken before the main window's Help menu can claim
    // it as a shortcut (the key then comes to the window as a key press).
    new EventHook(window, [window, section](QEvent* e) {
        // Accepting ShortcutOverride makes the key arrive as a KeyPress; help opens only on the
        // KeyPress, once per press.
        if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // Only a plain F1 is taken; a modified F1 passes through untouched.
        if (k->key() != Qt::Key_F1 || k->modifiers() != Qt::NoModifier) return false;
        e->accept();
        if (e->type() == QEvent::KeyPress) ShowAnalysisHelp(window, section);
        return true;
    });
    return button;
}
