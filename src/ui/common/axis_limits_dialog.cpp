// The dialog of a graph axis' limits: automatic or by hand (min and max as
// typed, read in the C locale or the user's), and the log scale. The
// values are checked by the window that asks, not here.
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>
#include <limits>

#include "ui/common/dialog_seam.h"

namespace {

bool ReadNumber(const QString& text, double& v) {
    bool ok = false;
    v = text.trimmed().toDouble(&ok);
    if (!ok) v = QLocale().toDouble(text.trimmed(), &ok);
    return ok;
}

}  // namespace

bool DialogSeam::getAxisLimits(QWidget* parent, const QString& axis, bool withLog, const AxisLimits& shown,
                               AxisLimits& limits) {
    QDialog dlg(parent);
    dlg.setWindowTitle(QStringLiteral("Axis Limits - ") + axis);
    auto* automatic = new QCheckBox(QStringLiteral("Automatic (the data's range)"), &dlg);
    automatic->setChecked(!limits.manual);
    const AxisLimits& start = limits.manual ? limits : shown;
    auto* min = new QLineEdit(QString::number(start.min, 'g', 10), &dlg);
    auto* max = new QLineEdit(QString::number(start.max, 'g', 10), &dlg);
    min->setObjectName(QStringLiteral("AxisMin"));
    max->setObjectName(QStringLiteral("AxisMax"));
    auto* log = new QCheckBox(QStringLiteral("Log scale"), &dlg);
    log->setChecked(limits.log);
    log->setVisible(withLog);
    auto enable = [&] {
        min->setEnabled(!automatic->isChecked());
        max->setEnabled(!automatic->isChecked());
    };
    QObject::connect(automatic, &QCheckBox::toggled, &dlg, enable);
    enable();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* form = new QFormLayout(&dlg);
    form->addRow(automatic);
    form->addRow(QStringLiteral("Minimum:"), min);
    form->addRow(QStringLiteral("Maximum:"), max);
    if (withLog) form->addRow(log);
    form->addRow(buttons);
    if (dlg.exec() != QDialog::Accepted) return false;
    AxisLimits out = limits;
    out.manual = !automatic->isChecked();
    out.log = withLog && log->isChecked();
    if (out.manual) {
        // Text that is no number leaves a range the window refuses.
        if (!ReadNumber(min->text(), out.min)) out.min = std::numeric_limits<double>::quiet_NaN();
        if (!ReadNumber(max->text(), out.max)) out.max = std::numeric_limits<double>::quiet_NaN();
    }
    limits = out;
    return true;
}
