// Start-up of the main window: the view defaults and the starting state the
// document chooses through the StartFile; the parameter boxes.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <optional>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "persist/start_file.h"
#include "ui/common/widget_placing.h"
#include "ui/common/decimal_separator.h"
#include "ui/common/dialog_seam.h"
#include "ui/main_window/main_form.h"
#include "view/rotation.h"

void TMainForm::FormCreate() {
    UpdateCentre();
    View_.Scale = 120;
    View_.DeltaTeta = 0;
    View_.DeltaPsi = 0;
    View_.DeltaPhi = 0;
    BuildDeltaMatrix(View_);
    // The starting state through the StartFile. An input/output error of
    // the start files is reported; the listing, the boxes and the stopped
    // state are set all the same, so that the window works after the report.
    Guard([this] { g_.StartUp(StartFilePath()); });
    View_.ShiftStep = 5;
    View_.ZoomStep = 3;
    View_.AngleStep = 0.01L;
}

void MainFormParts::ShowParameters() {
    const char sep = DecimalSeparator();
    const SimState& s = g_.Sim();
    const std::pair<QLineEdit*, Ext80> boxes[] = {
        {EditDT, s.dt}, {EditA1, s.A1}, {EditB1, s.B1}, {EditA2, s.A2}, {EditB2, s.B2}, {EditC2, s.C2},
        {EditD2, s.D2}, {EditA3, s.A3}, {EditB3, s.B3}, {EditC3, s.C3}, {EditD3, s.D3},
    };
    for (const auto& [box, value] : boxes) ShowBoxText(box, QString::fromStdString(FloatToText(value, sep)));
}
