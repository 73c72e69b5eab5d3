// "Make null of velocity": stops every taon and offers to save the result
// under a new name; the caption of its button.
#include <QToolButton>
#include <algorithm>
#include <optional>

#include "ui/main_window/main_form.h"

void TMainForm::Null00Click() {
    // Nothing in spiral mode, during a run or over a previewed snapshot.
    if (!g_.NullVelocity()) return;
    const QString path = AskSaveAsName();
    if (path.isEmpty()) return;
    SaveUnderNewName(path);
}

void MainFormParts::SetNull00Caption(const QString& caption, std::optional<QColor> colour) {
    Null00->setText(caption);
    const QString hint = QStringLiteral("Make null of velocity");
    // The caption may be drawn small in its button: the tool tip gives it whole.
    Null00->setToolTip(caption == QStringLiteral("0") ? hint : caption + QStringLiteral(": ") + hint);
    if (!colour) return;
    // The enabled look only: disabled, the button keeps the disabled colours.
    QPalette p = Null00->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) p.setColor(g, QPalette::ButtonText, *colour);
    Null00->setPalette(p);
}
