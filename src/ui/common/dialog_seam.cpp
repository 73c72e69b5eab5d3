// The real file and message dialogs. The file dialogs are Qt's own, listing
// files by their names without opening them.
#include "ui/common/dialog_seam.h"

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>
#include <algorithm>
#include <QFileDialog>
#include <QMimeDatabase>
#include <QScreen>
#include <QInputDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QPushButton>
#include <QMessageBox>
#include <QSpacerItem>

namespace {

// Room for the title and the title bar's buttons of common window managers.
constexpr int kMessageBoxWidth = 300;

// Icons and types from the names alone: the dialog lists files without
// opening them (the default provider looks into files to learn their types,
// and closing any descriptor of a file drops every lock this program holds on
// it, a history being recorded included).
// The program's own types, when the system does not know them (the
// program not installed).
const struct {
    const char* suffix;
    const char* name;
} kOwnTypes[] = {{"mrv1", "Morvane1 state file"}, {"mrvh", "Morvane1 run history"}};

QMimeType MimeByName(const QString& fileName) {
    return QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
}

class NameOnlyIcons : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QAbstractFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override {
        const QIcon plain = QAbstractFileIconProvider::icon(info.isDir() ? Folder : File);
        if (info.isDir()) return plain;
        const QMimeType mime = MimeByName(info.fileName());
        if (!mime.isValid() || mime.isDefault()) {
            for (const auto& t : kOwnTypes)
                if (info.suffix().compare(QLatin1String(t.suffix), Qt::CaseInsensitive) == 0)
                    return QIcon::fromTheme(QStringLiteral("morvane1"), QApplication::windowIcon());
            return plain;
        }
        return QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(), plain));
    }
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return QStringLiteral("Folder");
        return FileTypeByName(info.fileName());
    }
};

}  // namespace

void FitFileDialogColumns(QFileDialog& dlg) {
    auto* tree = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree) return;
    QHeaderView* header = tree->header();
    const QFontMetrics fm(tree->font());
    // Columns: name, size, type, date modified; each as wide as its widest
    // usual text (the header's own included) and a margin.
    const QString widest[] = {QString(), QStringLiteral("1023.9 KiB"), QStringLiteral("Morvane1 run history"),
                              QLocale().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58, 59)),
                                                 QLocale::ShortFormat)};
    int sum = 0;
    for (int i = 1; i < 4 && i < header->count(); ++i) {
        const QString title = tree->model() ? tree->model()->headerData(i, Qt::Horizontal).toString() : QString();
        const int w = std::max(fm.horizontalAdvance(widest[i]), fm.horizontalAdvance(title) + 16) + 24;
        header->resizeSection(i, w);
        sum += w;
    }
    // Room left for the names and the places beside them.
    const int least = sum + 260 + 200;
    if (dlg.width() < least) dlg.resize(least, std::max(dlg.height(), 420));
    if (header->count() > 0) header->resizeSection(0, std::max(header->sectionSize(0), 220));
}

namespace {

QString RunFileDialog(QWidget* parent, const FileDialogRequest& r, QFileDialog::AcceptMode mode) {
    NameOnlyIcons icons;
    QFileDialog dlg(parent, r.title);
    // Qt's own dialog, whose file list takes the icon provider (a native one
    // would look into the files itself).
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setIconProvider(&icons);
    dlg.setAcceptMode(mode);
    // The open dialog takes a typed name that does not exist as well; the
    // command that opens it reports the missing file.
    dlg.setFileMode(QFileDialog::AnyFile);
    if (!r.filter.isEmpty()) dlg.setNameFilter(r.filter);
    if (!r.defaultSuffix.isEmpty()) dlg.setDefaultSuffix(r.defaultSuffix);
    if (QFileInfo(r.initialPath).isDir()) dlg.setDirectory(r.initialPath);
    else if (!r.initialPath.isEmpty()) dlg.selectFile(r.initialPath);
    FitFileDialogColumns(dlg);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
    return dlg.selectedFiles().first();
}

// A message box wide enough that the window's title "Morvane1" is never
// shortened, however short the message; answered as a modal box.
QMessageBox::StandardButton RunMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                          QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, QStringLiteral("Morvane1"), text, buttons, parent);
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(kMessageBoxWidth, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
    // Over a main window not shown yet (a file named on the command line),
    // in the middle of the screen, where that window will open.
    QWidget* over = parent ? parent->window() : nullptr;
    if (over && !over->isVisible()) {
        if (QScreen* screen = over->screen()) {
            box.adjustSize();
            QRect r(QPoint(0, 0), box.size());
            r.moveCenter(screen->availableGeometry().center());
            box.move(r.topLeft());
        }
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

QString FileTypeByName(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix();
    const QMimeType mime = MimeByName(fileName);
    if (mime.isValid() && !mime.isDefault() && !mime.comment().isEmpty()) return mime.comment();
    for (const auto& t : kOwnTypes)
        if (suffix.compare(QLatin1String(t.suffix), Qt::CaseInsensitive) == 0) return QString::fromLatin1(t.name);
    return suffix.isEmpty() ? QStringLiteral("File") : suffix + QStringLiteral(" File");
}

QString DialogSeam::getFolder(QWidget* parent, const QString& title, const QString& start) {
    NameOnlyIcons icons;
    QFileDialog dlg(parent, title);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setIconProvider(&icons);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    if (!start.isEmpty()) dlg.setDirectory(start);
    FitFileDialogColumns(dlg);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
    return dlg.selectedFiles().first();
}

QString QtDialogs::getOpenFileName(QWidget* parent, const FileDialogRequest& r) {
    return RunFileDialog(parent, r, QFileDialog::AcceptOpen);
}

QString QtDialogs::getSaveFileName(QWidget* parent, const FileDialogRequest& r) {
    return RunFileDialog(parent, r, QFileDialog::AcceptSave);
}

void QtDialogs::showError(QWidget* parent, const QString& text) {
    RunMessageBox(parent, QMessageBox::Critical, text, QMessageBox::Ok);
}

void QtDialogs::showInfo(QWidget* parent, const QString& text) {
    RunMessageBox(parent, QMessageBox::Information, text, QMessageBox::Ok);
}

bool QtDialogs::askYesNo(QWidget* parent, const QString& text) {
    return RunMessageBox(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

int DialogSeam::askChoice(QWidget* parent, const QString& text, const QStringList& buttons) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Morvane1"), text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> made;
    for (int i = 0; i < buttons.size(); ++i)
        made << box.addButton(buttons[i], i + 1 == buttons.size() ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    if (!made.isEmpty()) box.setEscapeButton(made.last());
    box.exec();
    const int chosen = static_cast<int>(made.indexOf(box.clickedButton()));
    return chosen < 0 ? static_cast<int>(buttons.size()) - 1 : chosen;
}

bool DialogSeam::getInteger(QWidget* parent, const QString& title, const QString& label, int value, int min, int max,
                            int& result) {
    bool ok = false;
    const int v = QInputDialog::getInt(parent, title, label, value, min, max, 1, &ok);
    if (ok) result = v;
    return ok;
}
