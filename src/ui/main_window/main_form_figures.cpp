// The figure commands: "Spiral" shows the built-in figure, "Taons" reloads
// the state named in the StartFile or falls back to the easy square.
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "persist/start_file.h"
#include "persist/state_file.h"
#include "ui/common/widget_placing.h"
#include "ui/common/dialog_seam.h"
#include "ui/main_window/main_form.h"
#include "ui/canvas/view_widget.h"

void TMainForm::Daons1Click() {
    Guard([this] {
        if (!g_.Taons()) dialogs_.showInfo(this, QStringLiteral("The start File not found."));
    });
}
