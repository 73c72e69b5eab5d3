// Start-up of the main window: the view defaults, the starting state chosen
// through the StartFile, the listing and the parameter boxes; and Exit.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <optional>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "persist/comment_file.h"
#include "persist/io_error.h"
#include "persist/start_file.h"
#include "persist/state_file.h"
#include "ui/common/widget_placing.h"
#include "ui/common/decimal_separator.h"
#include "ui/common/dialog_seam.h"
#include "ui/main_window/main_form.h"
#include "view/rotation.h"

namespace {

const char* const kSpiralName = "ZezozeDedezi";

// The program's own refusals of a file that holds no text or state for it
// (no regular file, too large); the message then names the file.
bool IsRefusal(const IoError& e) { return e.code == kIoNotRegularFile || e.code == kIoFileTooLarge; }

IoError Naming(const std::string& path, const IoError& e) { return IoError(e.code, path + ": " + e.what()); }

QString Local8(const std::string& s) { return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

void TMainForm::FormCreate() {
    UpdateCentre();
    g_.View.Scale = 120;
    g_.View.DeltaTeta = 0;
    g_.View.DeltaPsi = 0;
    g_.View.DeltaPhi = 0;
    g_.Figure.SpiralMode = true;
    g_.Sim.TaonCount = 60;
    g_.Figure.FigureKind = 1;
    BuildDeltaMatrix(g_.View);
    // An input/output error of the start files is reported; the view steps,
    // the listing, the boxes and the stopped state are set all the same, so
    // that the window works after the report.
    Guard([this] { LoadStartState(); });
    g_.View.ShiftStep = 5;
    g_.View.ZoomStep = 3;
    g_.View.AngleStep = 0.01L;
    FillListingNow();
    ShowParameters();
    g_.Sim.StopFlag = 1;
}

void TMainForm::LoadStartState() {
    g_.StartFile = StartFilePath();
    if (!CanOpenForReading(g_.StartFile)) {
        EnsureStartFile(g_.StartFile);
        BuildFigure(g_.Sim, g_.Figure);
        g_.CurrentFileName = kSpiralName;
        return;
    }
    try {
        g_.StartLine = ReadStartFile(g_.StartFile);
    } catch (const IoError& e) {
        // A StartFile that holds no path (a pipe, a device, a folder, or
        // longer than a path can be) is reported; the start is that of a
        // missing StartFile.
        if (!IsRefusal(e)) throw;
        BuildFigure(g_.Sim, g_.Figure);
        g_.CurrentFileName = kSpiralName;
        throw Naming(g_.StartFile, e);
    }
    if (g_.StartLine.empty()) {
        BuildFigure(g_.Sim, g_.Figure);
        g_.CurrentFileName = kSpiralName;
        return;
    }
    g_.Figure.SpiralMode = false;
    Go->setEnabled(true);
    g_.CurrentFileName = g_.StartLine;
    ShowBoxText(FName, Local8(g_.CurrentFileName));
    if (!CanOpenForReading(g_.CurrentFileName)) {
        BuildFigure(g_.Sim, g_.Figure);
        ShowBoxText(FName, QStringLiteral("The easy square"));
        return;
    }
    try {
        ReadStateFile(g_.CurrentFileName, g_.Record);
    } catch (const IoError& e) {
        // A pipe, device or folder in its place is reported; the start is
        // that of a state file that cannot be opened.
        if (!IsRefusal(e)) throw;
        BuildFigure(g_.Sim, g_.Figure);
        FName->setText(QStringLiteral("The easy square"));
        throw Naming(g_.CurrentFileName, e);
    }
    UnpackTaonRecord(g_.Sim, g_.Record);
    LoadComment();
}

void TMainForm::LoadComment() {
    const std::string name = CommentFileName(g_.CurrentFileName);
    std::optional<std::vector<std::string>> lines;
    try {
        lines = LoadCommentLines(name);
    } catch (const IoError& e) {
        if (!IsRefusal(e)) throw;
        throw Naming(name, e);
    }
    if (!lines) return;
    QStringList text;
    for (const std::string& l : *lines) text << Local8(l);
    Comment->setPlainText(text.join(QLatin1Char('\n')));
}

void TMainForm::ShowParameters() {
    const char sep = DecimalSeparator();
    const SimState& s = g_.Sim;
    const std::pair<QLineEdit*, Ext80> boxes[] = {
        {EditDT, s.dt}, {EditA1, s.A1}, {EditB1, s.B1}, {EditA2, s.A2}, {EditB2, s.B2}, {EditC2, s.C2},
        {EditD2, s.D2}, {EditA3, s.A3}, {EditB3, s.B3}, {EditC3, s.C3}, {EditD3, s.D3},
    };
    for (const auto& [box, value] : boxes) ShowBoxText(box, QString::fromStdString(FloatToText(value, sep)));
}

void TMainForm::Exit1Click() { close(); }
