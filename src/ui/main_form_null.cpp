// "Make null of velocity": stops every taon and offers to save the result
// under a new name.
#include <QToolButton>
#include <algorithm>

#include "ui/main_form.h"

void TMainForm::Null00Click() {
    if (g_.Figure.SpiralMode || !g_.Sim.StopFlag) return;
    SimState& s = g_.Sim;
    const int n = std::clamp(s.TaonCount, 0, kMaxTaons);
    for (int k = 1; k <= n; ++k) {
        s.VelX[k] = s.VelY[k] = s.VelZ[k] = 0;
        s.NewVelX[k] = s.NewVelY[k] = s.NewVelZ[k] = 0;
    }
    Null00->setText(QStringLiteral("Yes Null"));
    QPalette p = Null00->palette();
    p.setColor(QPalette::ButtonText, QColor(128, 0, 0));
    Null00->setPalette(p);
    FillListingNow();  // no position changed: nothing to redraw

    const QString path = AskSaveAsName();
    if (path.isEmpty()) return;
    SaveUnderNewName(path);
}
