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

void ExportWebPageClick(const WebPageExportContext& c, THistoryWindow* window) {
    DialogSeam& dialogs = *c.dialogs;
    QWidget* const parent = c.parent;
    const std::optional<ExportHistory> source =
        ChooseExportHistory(dialogs, parent, window, QStringLiteral("Export Web Page of History"));
    if (!source) return;
    const QString path = source->path;
    const std::vector<std::int64_t>& steps = source->steps;
    QSettings settings(QStringLiteral("Morvane1"), QStringLiteral("Analysis"));
    settings.beginGroup(QStringLiteral("WebPage"));

    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("ExportWebPageDialog"));
    dlg.setWindowTitle(QStringLiteral("Export Web Page"));
    auto* first = new QSpinBox(&dlg);
    auto* last = new QSpinBox(&dlg);
    first->setObjectName(QStringLiteral("FirstStep"));
    last->setObjectName(QStringLiteral("LastStep"));
    for (QSpinBox* b : {first, last}) b->setRange(static_cast<int>(steps.front()), static_cast<int>(steps.back()));
    first->setValue(static_cast<int>(steps.front()));
    last->setValue(static_cast<int>(steps.back()));
    auto* stride = new QSpinBox(&dlg);
    stride->setObjectName(QStringLiteral("Stride"));
    stride->setRange(1, 1000000);
    stride->setPrefix(QStringLiteral("every "));
    stride->setSuffix(QStringLiteral(" snapshot(s)"));
    stride->setValue(settings.value(QStringLiteral("stride"), 1).toInt());
    auto* camera = new QComboBox(&dlg);
    camera->setObjectName(QStringLiteral("Camera"));
    camera->addItems({QStringLiteral("as in the view"), QStringLiteral("fitted to all the page's snapshots")});
    camera->setCurrentIndex(std::clamp(settings.value(QStringLiteral("camera"), 1).toInt(), 0, 1));
    auto* trails = new QCheckBox(QStringLiteral("Trails"), &dlg);
    trails->setObjectName(QStringLiteral("Trails"));
    trails->setChecked(c.trails);
    auto* label = new QComboBox(&dlg);
    label->setObjectName(QStringLiteral("Label"));
    label->addItems({QStringLiteral("none"), QStringLiteral("the step"), QStringLiteral("the step and the time (step x dt)")});
    label->setCurrentIndex(std::clamp(settings.value(QStringLiteral("label"), 2).toInt(), 0, 2));
    auto* layout = new QFormLayout(&dlg);
    layout->addRow(QStringLiteral("From step:"), first);
    layout->addRow(QStringLiteral("To step:"), last);
    layout->addRow(QStringLiteral("Snapshots:"), stride);
    layout->addRow(QStringLiteral("Camera:"), camera);
    layout->addRow(QString(), trails);
    layout->addRow(QStringLiteral("Label:"), label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    layout->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted) return;
    settings.setValue(QStringLiteral("stride"), stride->value());
    settings.setValue(QStringLiteral("camera"), camera->currentIndex());
    settings.setValue(QStringLiteral("label"), label->currentIndex());

    WebPageOptions o;
    o.firstStep = std::min(first->value(), last->value());
    o.lastStep = std::max(first->value(), last->value());
    o.every = stride->value();
    o.title = Local8(QFileInfo(path).fileName());
    o.label = static_cast<WebLabel>(label->currentIndex());
    o.trails = trails->isChecked();
    o.trailLength = c.trailLength;
    if (camera->currentIndex() == 0 && c.view) o.camera = CameraOf(c.view());

    const QString lastFolder = settings.value(QStringLiteral("folder"), QFileInfo(path).absolutePath()).toString();
    FileDialogRequest r{QStringLiteral("Export Web Page"), QStringLiteral("Web pages (*.html)"),
                        QStringLiteral("html"), lastFolder};
    const QString out = dialogs.getSaveFileName(parent, r);
    if (out.isEmpty()) return;
    settings.setValue(QStringLiteral("folder"), QFileInfo(out).absolutePath());

    QProgressDialog progress(QStringLiteral("Writing the web page..."), QStringLiteral("Cancel"), 0, 1, parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    WebPageResult res;
    bool written = false;
    try {
        const HistoryReader history(Local8(path));
        written = history.WriteWebPage(o, Local8(out), &res, [&progress](std::size_t done, std::size_t total) {
            progress.setMaximum(static_cast<int>(total));
            progress.setValue(static_cast<int>(done));
            return !progress.wasCanceled();
        });
    } catch (const IoError& e) {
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
    if (written && !res.message.empty()) dialogs.showInfo(parent, QString::fromStdString(res.message));
}
