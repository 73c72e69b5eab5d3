// The history an export works on (see export_history.h).
#include "ui/analysis/export_history.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QSettings>
#include <QSpinBox>
#include <algorithm>
#include <exception>

#include "app/history_reader.h"
#include "ui/analysis/history_window.h"
#include "ui/common/dialog_seam.h"
#include "ui/common/error_box_text.h"

// Uses the History window's file when a window is given and has one, and otherwise asks for a file
// through `dialogs`, so a null `window` always leads to the pick.
std::optional<ExportHistory> ChooseExportHistory(DialogSeam& dialogs, QWidget* parent, THistoryWindow* window,
                                                 const QString& pickTitle) {
    ExportHistory h;
    h.path = window && window->HasFile() ? window->FilePath() : QString();
    if (h.path.isEmpty()) {
        FileDialogRequest r{pickTitle, QStringLiteral("Morvane1 history (*.mrvh)"), QStringLiteral("mrvh"), QString()};
        h.path = dialogs.getOpenFileName(parent, r);
        if (h.path.isEmpty()) return std::nullopt;
    }
    try {
        // Any std::exception from opening or reading the history ends here: its text goes to an
        // error box and no history is returned.
        h.steps = HistoryReader(h.path.toLocal8Bit().toStdString()).Steps();
    } catch (const std::exception& e) {
        dialogs.showError(parent, ErrorBoxText(e));
        return std::nullopt;
    }
    // This check keeps `steps` non-empty, which MakeSharedExportBoxes needs for its front() and
    // back() calls.
    if (h.steps.empty()) {
        dialogs.showError(parent, QStringLiteral("The history %1 holds no snapshots.").arg(h.path));
        return std::nullopt;
    }
    return h;
}

// Every box is made with `dlg` as its parent, so the dialog owns them. `steps` must not be empty
// and is read only at its front and back.
SharedExportBoxes MakeSharedExportBoxes(QDialog* dlg, const std::vector<std::int64_t>& steps, const QSettings& settings,
                                        const QString& fittedText, int cameraDefault, int labelDefault, bool trails) {
    SharedExportBoxes b;
    b.first = new QSpinBox(dlg);
    b.last = new QSpinBox(dlg);
    b.first->setObjectName(QStringLiteral("FirstStep"));
    b.last->setObjectName(QStringLiteral("LastStep"));
    // Both boxes span the first to the last step, but any whole number in between can be entered.
    // With steps {0, 100, 200}, 150 is accepted although no snapshot has it.
    for (QSpinBox* box : {b.first, b.last})
        box->setRange(static_cast<int>(steps.front()), static_cast<int>(steps.back()));
    b.first->setValue(static_cast<int>(steps.front()));
    b.last->setValue(static_cast<int>(steps.back()));
    b.stride = new QSpinBox(dlg);
    b.stride->setObjectName(QStringLiteral("Stride"));
    b.stride->setRange(1, 1000000);
    b.stride->setPrefix(QStringLiteral("every "));
    b.stride->setSuffix(QStringLiteral(" snapshot(s)"));
    // A remembered stride outside 1..1000000 is pulled into that range by the spin box, so a
    // stored 0 shows as 1.
    b.stride->setValue(settings.value(QStringLiteral("stride"), 1).toInt());
    b.camera = new QComboBox(dlg);
    b.camera->setObjectName(QStringLiteral("Camera"));
    b.camera->addItems({QStringLiteral("as in the view"), fittedText});
    // The remembered index is clamped so that any stored number still picks an item: a stored 5
    // selects the fitted camera (1).
    b.camera->setCurrentIndex(std::clamp(settings.value(QStringLiteral("camera"), cameraDefault).toInt(), 0, 1));
    b.trails = new QCheckBox(QStringLiteral("Trails"), dlg);
    b.trails->setObjectName(QStringLiteral("Trails"));
    // Trails come only from the caller; they are neither read from nor written to `settings`.
    b.trails->setChecked(trails);
    b.label = new QComboBox(dlg);
    b.label->setObjectName(QStringLiteral("Label"));
    b.label->addItems(
        {QStringLiteral("none"), QStringLiteral("the step"), QStringLiteral("the step and the time (step x dt)")});
    // Clamped to 0..2, the three label items, in the same way as the camera.
    b.label->setCurrentIndex(std::clamp(settings.value(QStringLiteral("label"), labelDefault).toInt(), 0, 2));
    return b;
}

// The lower of the two boxes counts as the first step, so the range can be entered in either
// order: From 200 and To 50 give 50..200.
int SharedExportBoxes::FirstStep() const { return std::min(first->value(), last->value()); }
int SharedExportBoxes::LastStep() const { return std::max(first->value(), last->value()); }

void SharedExportBoxes::AddStepRows(QFormLayout* layout) const {
    layout->addRow(QStringLiteral("From step:"), first);
    layout->addRow(QStringLiteral("To step:"), last);
    layout->addRow(QStringLiteral("Snapshots:"), stride);
}

void SharedExportBoxes::AddLookRows(QFormLayout* layout) const {
    layout->addRow(QStringLiteral("Camera:"), camera);
    layout->addRow(QString(), trails);
    layout->addRow(QStringLiteral("Label:"), label);
}

// These are the same three keys that MakeSharedExportBoxes reads; the step range is not kept
// between exports.
void SharedExportBoxes::Remember(QSettings& settings) const {
    settings.setValue(QStringLiteral("stride"), stride->value());
    settings.setValue(QStringLiteral("camera"), camera->currentIndex());
    settings.setValue(QStringLiteral("label"), label->currentIndex());
}
