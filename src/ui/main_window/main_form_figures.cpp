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

void TMainForm::Spiral1Click() {
    g_.Figure.SpiralMode = true;
    BuildFigure(g_.Sim, g_.Figure);
    Go->setEnabled(false);
    Null00->setEnabled(false);
    NewStateInPlace();
    DrawSpiralNow();
}

void TMainForm::Daons1Click() {
    Guard([this] {
        g_.Figure.SpiralMode = false;
        Go->setEnabled(true);
        Null00->setEnabled(true);
        if (!CanOpenForReading(g_.StartFile)) {
            dialogs_.showInfo(this, QStringLiteral("The start File not found."));
            return;
        }
        g_.StartLine = ReadStartFile(g_.StartFile);
        if (g_.StartLine.empty()) {
            BuildFigure(g_.Sim, g_.Figure);
            NewStateInPlace();
            g_.CurrentFileName = "This is a stabil structur of taons";
            FillListingNow();
            ShowBoxText(FName, QString::fromLocal8Bit(g_.CurrentFileName.c_str()));
            DrawTaonsNow();
            return;
        }
        g_.CurrentFileName = g_.StartLine;
        ShowBoxText(FName, QString::fromLocal8Bit(g_.CurrentFileName.c_str()));
        if (!CanOpenForReading(g_.CurrentFileName)) {
            // No message and no drawing here: the repaint of the window that
            // follows draws the square and refills the listing.
            BuildFigure(g_.Sim, g_.Figure);
            NewStateInPlace();
            view_->RequestFullPaint();
            return;
        }
        ReadStateFile(g_.CurrentFileName, g_.Record);
        UnpackTaonRecord(g_.Sim, g_.Record);
        NewStateInPlace();
        DrawTaonsNow();
        FillListingNow();
    });
}
