// The editor's four distance calculators: the distance between two rows of
// the table, from the texts the table shows.
#include <QLineEdit>

#include "core/distance.h"
#include "core/number_text.h"
#include "ui/common/widget_placing.h"
#include "ui/common/decimal_separator.h"
#include "ui/editor/edit_dlg.h"

namespace {

std::string Local8(const QString& s) { return s.toLocal8Bit().toStdString(); }

}  // namespace

// Calculator n (1 to 4) works on the boxes at index n - 1, and any other n is ignored. The two
// part boxes name rows a and b. Columns 1 to 3 of each row become a point, and the distance
// between the two points goes to the result box, written with the current decimal separator.
void TEditDlg::CalculateClick(int n) {
    if (n < 1 || n > 4) return;
    const int i = n - 1;
    const char sep = DecimalSeparator();
    auto cellValue = [&](int col, int row) { return TextToFloat(Local8(Cell(col, row)), sep); };
    try {
        const int a = TextToInt(Local8(EditCalPart1[i]->text()));
        const Ext80 x1 = cellValue(1, a), y1 = cellValue(2, a), z1 = cellValue(3, a);
        const int b = TextToInt(Local8(EditCalPart2[i]->text()));
        const Ext80 x2 = cellValue(1, b), y2 = cellValue(2, b), z2 = cellValue(3, b);
        ShowBoxText(EditResult[i], QString::fromStdString(FloatToText(Distance(x1, y1, z1, x2, y2, z2), sep)));
    } catch (const std::exception& e) {
        // A row number or cell text that fails to parse ends here with a message, so the result
        // box keeps whatever it showed before.
        ShowError(e.what());
    }
}

void TEditDlg::ResetClick(int n) {
    if (n < 1 || n > 4) return;
    const int i = n - 1;
    EditCalPart1[i]->setText(QStringLiteral("0"));
    EditCalPart2[i]->setText(QStringLiteral("0"));
    EditResult[i]->setText(QStringLiteral("0"));
}
