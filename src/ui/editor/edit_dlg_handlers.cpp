// The taon editor's handlers: reloading its fields from the state, the table,
// committing one slot with "&Yes", and saving with OK and Save As.
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "core/number_text.h"
#include "ui/common/widget_placing.h"
#include "ui/common/decimal_separator.h"
#include "ui/common/dialog_seam.h"
#include "ui/common/error_box_text.h"
#include "ui/editor/edit_dlg.h"
#include "ui/common/file_dialog_folder.h"
#include "app/document.h"

namespace {

QString Text(Ext80 v, char sep) { return QString::fromStdString(FloatToText(v, sep)); }

// Parses the box's text with the given separator; callers catch what the parse throws.
Ext80 Value(const QLineEdit* box, char sep) { return TextToFloat(box->text().toLocal8Bit().toStdString(), sep); }

std::string Local8(const QString& s) { return s.toLocal8Bit().toStdString(); }

// A slot number the state's arrays hold.
bool ValidSlot(int k) { return k >= 1 && k <= kMaxTaons; }

}  // namespace

// Takes column before row, the reverse of QTableWidget::item. A cell that has no item reads as an
// empty text.
QString TEditDlg::Cell(int col, int row) const {
    const QTableWidgetItem* item = DaonsTable->item(row, col);
    return item ? item->text() : QString();
}

// Writes only to an existing item whose text differs, so unchanged cells are not set again and
// cells without an item are never created.
void TEditDlg::SetCell(int col, int row, const QString& text) {
    if (QTableWidgetItem* item = DaonsTable->item(row, col); item && item->text() != text) item->setText(text);
}

// Refreshes the whole dialog from the document: the file name, the fields of the current slot, the
// eleven parameter boxes and then the table.
void TEditDlg::FormPaint() {
    ShowBoxText(EditFileName, QString::fromLocal8Bit(g_.CurrentFileName().c_str()));
    LoadEditFields();
    const char sep = DecimalSeparator();
    const SimState& s = g_.Sim();
    const std::pair<QLineEdit*, Ext80> boxes[] = {
        {EditDT, s.dt}, {EditA1, s.A1}, {EditB1, s.B1}, {EditA2, s.A2}, {EditB2, s.B2}, {EditC2, s.C2},
        {EditD2, s.D2}, {EditA3, s.A3}, {EditB3, s.B3}, {EditC3, s.C3}, {EditD3, s.D3},
    };
    for (const auto& [box, value] : boxes) ShowBoxText(box, Text(value, sep));
    FillEditTable();
}

// Row 0 holds the headers and rows 1 to n the slots. Columns 1 to 3 show positions, or velocities
// while EditTableVelocities is set. n is capped at kMaxTaons so that k stays inside the state's
// arrays; for example, a TaonCount of 12 fills rows 1 to 12.
void TEditDlg::FillEditTable() {
    const SimState& s = g_.Sim();
    if (!EditTableVelocities) {
        SetCell(0, 0, g_.Switches().Rovozivu ? QStringLiteral("Taons") : QStringLiteral("Gravons"));
        SetCell(1, 0, QStringLiteral("X"));
        SetCell(2, 0, QStringLiteral("Y"));
        SetCell(3, 0, QStringLiteral("Z"));
    } else {
        SetCell(0, 0, QStringLiteral("Velo"));
        SetCell(1, 0, QStringLiteral("u(x)"));
        SetCell(2, 0, QStringLiteral("u(y)"));
        SetCell(3, 0, QStringLiteral("u(z)"));
    }
    const int n = qMin(s.TaonCount, kMaxTaons);
    for (int k = 1; k <= n; ++k) SetCell(0, k, QString::number(k));
    const char sep = DecimalSeparator();
    for (int k = 1; k <= n; ++k) {
        // An absent slot keeps its number in column 0 but has its three value cells blanked.
        if (!s.Present[k]) {
            for (int col = 1; col <= 3; ++col) SetCell(col, k, QString());
            continue;
        }
        const bool v = EditTableVelocities;
        SetCell(1, k, Text(v ? s.VelX[k] : s.PosX[k], sep));
        SetCell(2, k, Text(v ? s.VelY[k] : s.PosY[k], sep));
        SetCell(3, k, Text(v ? s.VelZ[k] : s.PosZ[k], sep));
    }
}

// EditV shows the x velocity and EditU the y velocity. SubmitClick reads them back in the same
// pairing.
void TEditDlg::LoadEditFields() {
    // currentRow is -1 when no row is current and 0 on the header row; both fall back to slot 1.
    const int k = qMax(DaonsTable->currentRow(), 1);
    NumberOfTaon->setText(QString::number(k));
    const SimState& s = g_.Sim();
    const char sep = DecimalSeparator();
    ShowBoxText(EditX, Text(s.PosX[k], sep));
    ShowBoxText(EditY, Text(s.PosY[k], sep));
    ShowBoxText(EditZ, Text(s.PosZ[k], sep));
    ShowBoxText(EditV, Text(s.VelX[k], sep));
    ShowBoxText(EditU, Text(s.VelY[k], sep));
    ShowBoxText(EditW, Text(s.VelZ[k], sep));
    DaoTrue->setChecked(s.Present[k] != 0);
}

void TEditDlg::DaonsTableClick() {
    LoadEditFields();
    FillEditTable();
}

// Each double click flips the table between positions and velocities, headers included.
void TEditDlg::DaonsTableDblClick() {
    EditTableVelocities = !EditTableVelocities;
    FillEditTable();
}

void TEditDlg::SubmitClick() {
    // The boxes are read in order; what was read before a box that holds no
    // number is committed, the rest is not.
    TaonEdit e;
    std::optional<std::string> failure;
    try {
        const int k = TextToInt(Local8(NumberOfTaon->text()));
        // An out-of-range slot returns before CommitTaon, so nothing at all is committed.
        if (!ValidSlot(k)) return;
        e.slot = k;
        const char sep = DecimalSeparator();
        // The two arrays pair each optional field with its box by index; EditV fills u and EditU
        // fills v.
        std::optional<Ext80>* into[] = {&e.x, &e.y, &e.z, &e.u, &e.v, &e.w};
        const QLineEdit* from[] = {EditX, EditY, EditZ, EditV, EditU, EditW};
        for (int i = 0; i < 6; ++i) *into[i] = Value(from[i], sep);
        e.present = DaoTrue->isChecked();
    } catch (const std::exception& ex) {
        failure = ex.what();
    }
    // Runs even after a failure, so the values read before the bad box take effect. The message is
    // shown afterwards, and the table is refreshed only on success.
    g_.CommitTaon(e);
    if (failure) {
        ShowError(*failure);
        return;
    }
    FillEditTable();
}

// Reads the eleven boxes in order (dt, then A1 to D3) into p.values. It stops at the first box
// that fails and stores its message in failure; values read before that box are kept, and the
// caller decides what to do.
ParameterEdit TEditDlg::ReadParameters(std::optional<std::string>& failure) const {
    ParameterEdit p;
    const char sep = DecimalSeparator();
    const QLineEdit* from[] = {EditDT, EditA1, EditB1, EditA2, EditB2, EditC2, EditD2, EditA3, EditB3, EditC3, EditD3};
    try {
        for (int i = 0; i < 11; ++i) p.values[i] = Value(from[i], sep);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    return p;
}

void TEditDlg::OKBtnClick() {
    // The dialog closes with OK only once the state is saved and current; a
    // cancelled file dialog or a failure leaves it open with the boxes as
    // typed.
    const QString chosen = AskFileName();
    if (chosen.isEmpty()) return;
    std::optional<std::string> failure;
    const ParameterEdit p = ReadParameters(failure);
    try {
        // AcceptEdits gets the parameters even when reading failed. When it returns false, the
        // message shown is the parse failure, or an empty text if there was none.
        if (!g_.AcceptEdits(Local8(chosen), p)) {
            ShowError(failure.value_or(std::string()));
            return;
        }
    } catch (const std::exception& e) {
        ShowError(ErrorText(e));
        return;
    }
    accept();
}

// Like OK, but it saves a copy and the dialog stays open. The chosen name is shown in EditFileName
// before the save is tried, whether or not the save succeeds.
void TEditDlg::SaveasClick() {
    const QString chosen = AskFileName();
    if (chosen.isEmpty()) return;
    ShowBoxText(EditFileName, chosen);
    std::optional<std::string> failure;
    const ParameterEdit p = ReadParameters(failure);
    try {
        if (!g_.SaveCopy(Local8(chosen), p)) ShowError(failure.value_or(std::string()));
    } catch (const std::exception& e) {
        ShowError(ErrorText(e));
    }
}

QString TEditDlg::AskFileName() {
    FileDialogRequest r;
    r.title = QStringLiteral("Save As");
    r.filter = QStringLiteral("Taons files (*.mrv1)");
    r.defaultSuffix = QStringLiteral("mrv1");
    // The dialog starts at this dialog's last chosen file, or at a folder derived from the current
    // file and start line when there is none. A cancel returns an empty text and leaves
    // lastChosen_ unchanged.
    r.initialPath = lastChosen_.isEmpty() ? FileDialogFolder(g_.CurrentFileName(), g_.StartLine()) : lastChosen_;
    // ownDialogs_ counts the dialogs this window has open; every increment is paired with
    // OwnDialogClosed.
    ++ownDialogs_;
    const QString chosen = dialogs_.getSaveFileName(this, r);
    OwnDialogClosed();
    if (!chosen.isEmpty()) lastChosen_ = chosen;
    return chosen;
}

void TEditDlg::ShowError(const std::string& message) {
    ++ownDialogs_;
    dialogs_.showError(this, QString::fromLocal8Bit(message.c_str()));
    OwnDialogClosed();
}

void TEditDlg::OwnDialogClosed() {
    --ownDialogs_;
    // Stamps the clock time plus 500 ms; for example, a dialog closed at t ms sets
    // ignoreExposeUntil_ to t + 500.
    ignoreExposeUntil_ = QDateTime::currentMSecsSinceEpoch() + 500;
}
