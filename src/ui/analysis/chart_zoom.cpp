// Axis ranges set in the order that keeps the ticks few, and zooming.
#include "ui/analysis/chart_zoom.h"

#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>
#include <cmath>

#include "ui/analysis/chart_axes.h"

namespace {

int settingDepth = 0;
int yTicks = 6, stepTicks = 8;

// Range and interval of a value axis, the change that leaves fewer ticks
// first. The chart hears of each change (it lays the ticks out with the
// interval it knows); handlers of rangeChanged see SettingAxisRange().
void SetRangeAndInterval(QValueAxis* a, double lo, double hi, double every, const QString& format) {
    if (!(hi > lo) || !(every > 0) || !std::isfinite(lo) || !std::isfinite(hi)) return;
    ++settingDepth;
    if (a->labelFormat() != format) a->setLabelFormat(format);
    if (a->tickType() != QValueAxis::TicksDynamic) {
        a->setTickInterval(every);
        a->setTickAnchor(0);
        a->setTickType(QValueAxis::TicksDynamic);
    }
    a->setTickAnchor(0);
    const bool intervalFirst = every >= a->tickInterval();
    if (intervalFirst) a->setTickInterval(every);
    a->setRange(lo, hi);
    if (!intervalFirst) a->setTickInterval(every);
    --settingDepth;
}

}  // namespace

bool SettingAxisRange() { return settingDepth > 0; }

void SetTickDensity(int y, int step) {
    yTicks = y;
    stepTicks = step;
}

void SetStepRange(QValueAxis* x, double lo, double hi) {
    SetRangeAndInterval(x, lo, hi, static_cast<double>(StepTickInterval(hi - lo, stepTicks)), QStringLiteral("%.0f"));
}

void SetRoundRange(QValueAxis* y, double lo, double hi, bool nice) {
    if (!(hi > lo)) return;
    double every = RoundTickInterval(hi - lo, yTicks);
    if (nice) {
        lo = std::floor(lo / every + 1e-9) * every;
        hi = std::ceil(hi / every - 1e-9) * every;
        every = RoundTickInterval(hi - lo, yTicks);
    }
    SetRangeAndInterval(y, lo, hi, every, QStringLiteral("%.") + QString::number(LabelDigits(lo, hi, every)) +
                                               QStringLiteral("g"));
}

void RoundTicksOf(QValueAxis* y) {
    const double lo = y->min(), hi = y->max();
    const double every = RoundTickInterval(hi - lo, yTicks);
    const QString format = QStringLiteral("%.") + QString::number(LabelDigits(lo, hi, every)) + QStringLiteral("g");
    if (y->tickType() == QValueAxis::TicksDynamic && y->tickInterval() == every && y->tickAnchor() == 0 &&
        y->labelFormat() == format)
        return;
    SetRangeAndInterval(y, lo, hi, every, format);
}

void SetYRange(QAbstractAxis* y, double lo, double hi, bool nice) {
    if (auto* linear = qobject_cast<QValueAxis*>(y)) {
        SetRoundRange(linear, lo, hi, nice);
    } else if (auto* log = qobject_cast<QLogValueAxis*>(y)) {
        const DecadeRange d = DecadesAround(lo, hi);
        const DecadeRange r = LogAxisRange(d.lo, d.hi);
        ++settingDepth;
        log->setLabelFormat(LogLabelFormat(d.lo, d.hi));
        log->setRange(r.lo, r.hi);
        --settingDepth;
    }
}

bool ZoomAxis(QAbstractAxis* a, double fLo, double fHi, bool stepAxis) {
    if (auto* linear = qobject_cast<QValueAxis*>(a)) {
        const double lo = linear->min(), hi = linear->max();
        const double least = stepAxis ? kLeastStepSpan : LeastSpan(lo, hi);
        const StepRange r = ZoomedRange(lo, hi, fLo, fHi, least, false);
        if (r.lo == lo && r.hi == hi) return false;
        if (stepAxis) SetStepRange(linear, r.lo, r.hi);
        else SetRoundRange(linear, r.lo, r.hi);
        return true;
    }
    if (auto* log = qobject_cast<QLogValueAxis*>(a)) {
        const StepRange r = ZoomedRange(log->min(), log->max(), fLo, fHi, 0, true);
        const DecadeRange before = DecadesAround(log->min(), log->max());
        const DecadeRange after = DecadesAround(r.lo, r.hi);
        if (after.lo == before.lo && after.hi == before.hi) return false;
        SetYRange(log, r.lo, r.hi);
        return true;
    }
    return false;
}
