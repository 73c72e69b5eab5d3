// The graphs window's figure laid out for the size asked: styles from the
// window's own to tighter ones (fewer ticks, no padding around the
// panels, short axis titles, smaller text), the first one in which every
// tick label and title is whole; or the reason none is. The step axis is
// labelled under the bottom panel only, whatever the style.
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QtCharts/QChart>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>
#include <cmath>

#include "ui/analysis/chart_legend.h"
#include "ui/analysis/chart_zoom.h"
#include "ui/analysis/graphs_window.h"

namespace {

struct FigureStyle {
    int yTicks, stepTicks;
    qreal pad;           // around each chart
    bool shortTitles;
    qreal points;        // the axes' text, 0: as in the window
};

const FigureStyle kStyles[] = {
    {6, 8, 2, false, 0}, {4, 5, 0, false, 0}, {4, 5, 0, true, 0},
    {4, 5, 0, true, 7},  {3, 4, 0, true, 7},  {3, 4, 0, true, 6},
};
constexpr int kStyleCount = static_cast<int>(std::size(kStyles));

bool Cut(const QString& t) { return t.contains(QChar(0x2026)) || t.contains(QLatin1String("...")); }

}  // namespace

QStringList GraphsWindow::CutTexts() const {
    QStringList out;
    for (QGraphicsItem* item : chart_->scene()->items()) {
        auto* t = dynamic_cast<QGraphicsTextItem*>(item);
        if (t && t->isVisible() && Cut(t->toPlainText())) out << t->toPlainText();
    }
    return out;
}

void GraphsWindow::ApplyFigureStyle(int level) {
    const FigureStyle& st = kStyles[std::clamp(level, 0, kStyleCount - 1)];
    styleLevel_ = level;
    SetTickDensity(st.yTicks, st.stepTicks);
    std::vector<QAbstractAxis*> axes;
    for (QChart* c : AllCharts()) {
        c->layout()->setContentsMargins(st.pad, st.pad, st.pad, st.pad);
        for (QAbstractAxis* a : c->axes()) axes.push_back(a);
    }
    for (QAbstractAxis* a : axes) {
        if (!windowFonts_) {
            labelsFont_ = a->labelsFont();
            titleFont_ = a->titleFont();
            windowFonts_ = true;
        }
        QFont labels = labelsFont_, title = titleFont_;
        if (st.points > 0) {
            labels.setPointSizeF(std::min(labels.pointSizeF(), st.points));
            title.setPointSizeF(std::min(title.pointSizeF(), st.points));
        }
        if (a->labelsFont() != labels) a->setLabelsFont(labels);
        if (a->titleFont() != title) a->setTitleFont(title);
    }
    // The legends' text as small as the axes'.
    for (ChartLegend* l : legends_) {
        if (!legendFontKept_) {
            legendFont_ = l->font();
            legendFontKept_ = true;
        }
        QFont f = legendFont_;
        if (st.points > 0) f.setPointSizeF(std::min(f.pointSizeF(), st.points));
        if (l->font() != f) l->setFont(f);
    }
    for (int g = 0; g < kAxisGroups; ++g) {
        QAbstractAxis* y = yAxes_[g];
        if (!y) continue;
        const QString title = st.shortTitles ? GroupShortTitle(static_cast<AxisGroup>(g))
                                             : GroupTitle(static_cast<AxisGroup>(g));
        if (y->titleText() != title) y->setTitleText(title);
        // The same range, ticked for the style.
        if (auto* v = qobject_cast<QValueAxis*>(y)) SetRoundRange(v, v->min(), v->max());
    }
    auto* x = static_cast<QValueAxis*>(xAxis_);
    SetStepRange(x, x->min(), x->max());
    FollowSteps();
}

int GraphsWindow::FitFigure(QSizeF layout) {
    for (int level = 0; level < kStyleCount; ++level) {
        ApplyFigureStyle(level);
        ArrangeCharts(layout);
        if (CutTexts().isEmpty()) return level;
    }
    return -1;
}

QString GraphsWindow::FigureTooSmall(QSizeF layout, double scaleToCm) {
    // The height at which the tightest style fits, looked for in steps of a
    // quarter; the width as asked.
    QString need;
    for (int k = 1; k <= 8 && need.isEmpty(); ++k) {
        const QSizeF taller(layout.width(), layout.height() * std::pow(1.25, k));
        ArrangeCharts(taller);
        if (CutTexts().isEmpty())
            need = scaleToCm > 0 ? QStringLiteral(" Make it at least %1 cm high, or show fewer panels.")
                                       .arg(std::ceil(taller.height() * scaleToCm * 10) / 10)
                                 : QStringLiteral(" Make it at least %1 pixels high, or show fewer panels.")
                                       .arg(std::ceil(taller.height()));
    }
    const int charts = static_cast<int>(AllCharts().size());
    return QStringLiteral("The picture was not written: at this size the %1 would have cut tick labels or axis "
                          "titles, even with fewer ticks and smaller text.%2")
        .arg(charts == 1 ? QStringLiteral("graph") : QStringLiteral("%1 stacked panels").arg(charts), need);
}

// Every axis ticked no more often than its plot holds its labels whole
// (the chart shortens labels that get less room than their size).
void GraphsWindow::FitTicks() {
    const std::vector<QChart*> charts = AllCharts();
    for (int pass = 0; pass < 2; ++pass) {
        bool changed = false;
        for (QChart* c : charts) {
            c->layout()->activate();
            const QRectF plot = c->plotArea();
            if (plot.height() < 1 || plot.width() < 1) continue;
            for (QAbstractAxis* a : c->axes()) {
                auto* v = qobject_cast<QValueAxis*>(a);
                if (!v) continue;
                const bool step = a->orientation() == Qt::Horizontal;
                changed = FitTickCount(v, step ? plot.width() : plot.height(), step) || changed;
            }
        }
        if (!changed) break;
    }
}
