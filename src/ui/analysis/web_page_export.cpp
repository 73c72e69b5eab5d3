// The window's command that writes a history as a web page.
#include "ui/analysis/web_page_export.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QProgressDialog>
#include <QSettings>
#include <QSpinBox>
#include <algorithm>
#include <stdexcept>

#include "analysis/web_page.h"
#include "app/document.h"
#include "app/history_reader.h"
#include "persist/io_error.h"
#include "ui/analysis/export_history.h"
#include "ui/analysis/history_window.h"
#include "ui/common/dialog_seam.h"
#include "ui/common/error_box_text.h"

namespace {

// Paths and titles go to the writer as std::string in the local 8-bit encoding.
std::string Local8(const QString& s) { return s.toLocal8Bit().toStdString(); }

// The main view's camera for the page; reals become doubles only here.
WebCamera CameraOf(const ViewState& v) {
    WebCamera c;
    c.teta = static_cast<double>(v.ViewTeta);
    c.psi = static_cast<double>(v.ViewPsi);
    c.phi = static_cast<double>(v.ViewPhi);
    c.scale = static_cast<double>(v.Scale);
    c.shiftX = static_cast<double>(v.ShiftX);
    c.shiftY = static_cast<double>(v.ShiftY);
    return c;
}

}  // namespace

// Returns quietly when no history is chosen, the dialog is cancelled, or no file name is given.
void ExportWebPageClick(const WebPageExportContext& c, THistoryWindow* window) {
    DialogSeam& dialogs = *c.dialogs;
    QWidget* const parent = c.parent;
    const std::optional<ExportHistory> source =
        ChooseExportHistory(dialogs, parent, window, QStringLiteral("Export Web Page of History"));
    if (!source) return;
    const QString path = source->path;
    const std::vector<std::int64_t>& steps = source->steps;
    // The WebPage group keeps the dialog's choices and the last folder between runs.
    QSettings settings(QStringLiteral("Morvane1"), QStringLiteral("Analysis"));
    settings.beginGroup(QStringLiteral("WebPage"));

    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("ExportWebPageDialog"));
    dlg.setWindowTitle(QStringLiteral("Export Web Page"));
    const SharedExportBoxes boxes = MakeSharedExportBoxes(
        &dlg, steps, settings, QStringLiteral("fitted to all the page's snapshots"), 1, 2, c.trails);
    auto* layout = new QFormLayout(&dlg);
    boxes.AddStepRows(layout);
    boxes.AddLookRows(layout);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    layout->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted) return;
    // Choices are stored only once the dialog is accepted.
    boxes.Remember(settings);

    WebPageOptions o;
    o.firstStep = boxes.FirstStep();
    o.lastStep = boxes.LastStep();
    o.every = boxes.stride->value();
    o.title = Local8(QFileInfo(path).fileName());
    // The label combo's rows must follow the order of WebLabel's values.
    o.label = static_cast<WebLabel>(boxes.label->currentIndex());
    o.trails = boxes.trails->isChecked();
    o.trailLength = c.trailLength;
    // Row 0 with a view getter takes the main view's camera; otherwise o.camera is left as it is.
    if (boxes.camera->currentIndex() == 0 && c.view) o.camera = CameraOf(c.view());

    // The first time, the dialog opens in the history file's folder.
    const QString lastFolder = settings.value(QStringLiteral("folder"), QFileInfo(path).absolutePath()).toString();
    FileDialogRequest r{QStringLiteral("Export Web Page"), QStringLiteral("Web pages (*.html)"),
                        QStringLiteral("html"), lastFolder};
    const QString out = dialogs.getSaveFileName(parent, r);
    if (out.isEmpty()) return;
    // The folder is stored before writing, so it is kept even when writing fails.
    settings.setValue(QStringLiteral("folder"), QFileInfo(out).absolutePath());

    // The range 0 to 1 is replaced by the callback's totals. With a 300 ms minimum duration, a
    // quick write shows no dialog.
    QProgressDialog progress(QStringLiteral("Writing the web page..."), QStringLiteral("Cancel"), 0, 1, parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    WebPageResult res;
    bool written = false;
    try {
        const HistoryReader history(Local8(path));
        // The callback returns false once Cancel has been pressed.
        written = history.WriteWebPage(o, Local8(out), &res, [&progress](std::size_t done, std::size_t total) {
            progress.setMaximum(static_cast<int>(total));
            progress.setValue(static_cast<int>(done));
            return !progress.wasCanceled();
        });
    } catch (const IoError& e) {
        // Each path hides the progress dialog before showing a box.
        progress.reset();
        IoError named = e;
        named.path = Local8(out);
        dialogs.showError(parent, ErrorBoxText(named));
        return;
    } catch (const std::invalid_argument& e) {
        progress.reset();
        dialogs.showError(parent, ErrorBoxText(PathError(e.what(), Local8(path))));
        return;
    } catch (const std::exception& e) {
        progress.reset();
        dialogs.showError(parent, ErrorBoxText(e));
        return;
    }
    progress.reset();
    // An information box is shown only after a successful write that returned a message.
    if (written && !res.message.empty()) dialogs.showInfo(parent, QString::fromStdString(res.message));
}
