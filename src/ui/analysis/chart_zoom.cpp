// Axis ranges set in the order that keeps the ticks few, and zooming.
#include "ui/analysis/chart_zoom.h"

#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>
#include <QFontMetricsF>
#include <QPointF>
#include <QVariant>
#include <algorithm>
#include <cmath>

#include "ui/analysis/chart_axes.h"

namespace {

int settingDepth = 0;
int yTicks = 6, stepTicks = 8;
bool figureTicks = false;

// Range and interval of a value axis, the change that leaves fewer ticks
// first. The chart hears of each change (it lays the ticks out with the
// interval it knows); handlers of rangeChanged see SettingAxisRange().
void SetRangeAndInterval(QValueAxis* a, double lo, double hi, double every, const QString& format, double anchor = 0) {
    if (!(hi > lo) || !(every > 0) || !std::isfinite(lo) || !std::isfinite(hi)) return;
    ++settingDepth;
    if (a->labelFormat() != format) a->setLabelFormat(format);
    if (a->tickType() != QValueAxis::TicksDynamic) {
        a->setTickInterval(every);
        a->setTickAnchor(anchor);
        a->setTickType(QValueAxis::TicksDynamic);
    }
    a->setTickAnchor(anchor);
    const bool intervalFirst = every >= a->tickInterval();
    if (intervalFirst) a->setTickInterval(every);
    a->setRange(lo, hi);
    if (!intervalFirst) a->setTickInterval(every);
    --settingDepth;
}

// The ticks an axis aims at: the density asked, or fewer where the axis
// holds fewer labels whole (its "maxTicks" property, see FitTickCount).
int TicksOf(const QAbstractAxis* a, int density) {
    const QVariant room = a->property("maxTicks");
    return room.isValid() ? std::max(1, std::min(density, room.toInt())) : density;
}

// The intervals a y axis's plot holds apart (its "roomTicks" property, see
// FitTickCount), else as many as asked.
int RoomOf(const QAbstractAxis* a, int want) {
    const QVariant room = a->property("roomTicks");
    return room.isValid() ? std::max(want, room.toInt()) : want;
}

double YInterval(const QValueAxis* y, double lo, double hi) {
    const int want = TicksOf(y, yTicks);
    return YTickInterval(lo, hi, want, RoomOf(y, want));
}

}  // namespace

bool SettingAxisRange() { return settingDepth > 0; }

void SetFigureTicks(bool on) { figureTicks = on; }

void SetTickDensity(int y, int step) {
    yTicks = y;
    stepTicks = step;
}

void SetStepRange(QValueAxis* x, double lo, double hi) {
    SetRangeAndInterval(x, lo, hi, static_cast<double>(StepTickInterval(hi - lo, TicksOf(x, stepTicks))),
                        QStringLiteral("%.0f"));
}

void SetRoundRange(QValueAxis* y, double lo, double hi, bool nice) {
    if (!(hi > lo)) return;
    double every = YInterval(y, lo, hi);
    if (nice) {
        lo = std::floor(lo / every + 1e-9) * every;
        hi = std::ceil(hi / every - 1e-9) * every;
        every = YInterval(y, lo, hi);
    } else if (figureTicks && y->property("shownRange").isValid()) {
        // Always from the range shown in the window, however often the
        // figure is laid out again.
        const QPointF shown = y->property("shownRange").toPointF();
        lo = shown.x();
        hi = shown.y();
        every = YInterval(y, lo, hi);
    }
    double anchor = 0;
    if (!nice && figureTicks && TicksIn(lo, hi, every) < 3) {
        // Widened as little as gives three ticks no closer than the plot
        // holds apart: round ends at whole intervals, or at half ones
        // (ticks then at the low end and every interval from it), two
        // intervals at least.
        const int room = RoomOf(y, TicksOf(y, yTicks));
        const double lo0 = lo, hi0 = hi;
        double best = 0;
        for (double e = RoundTickInterval(hi0 - lo0, room), k = 0; k < 4; ++k, e = RoundTickInterval(e * 1.5, 1))
            for (double lattice : {e, e / 2}) {
                const double wlo = std::floor(lo0 / lattice + 1e-9) * lattice;
                double whi = std::ceil(hi0 / lattice - 1e-9) * lattice;
                // Whole intervals from the low end, at least two of them.
                whi = wlo + std::max(2.0, std::ceil((whi - wlo) / e - 1e-9)) * e;
                if ((whi - wlo) / e > room * (1 + 1e-9) || TicksIn(0, whi - wlo, e) < 3) continue;
                if (best == 0 || whi - wlo < best * (1 - 1e-9)) {
                    best = whi - wlo;
                    // A hair beyond the end ticks, which rounding would
                    // otherwise leave out.
                    lo = wlo - e * 1e-9;
                    hi = whi + e * 1e-9;
                    every = e;
                    anchor = lattice == e ? 0 : wlo;
                }
            }
    }
    SetRangeAndInterval(y, lo, hi, every,
                        QStringLiteral("%.") + QString::number(LabelDigits(lo, hi, anchor == 0 ? every : every / 2)) +
                            QStringLiteral("g"),
                        anchor);
}

void RoundTicksOf(QValueAxis* y) {
    const double lo = y->min(), hi = y->max();
    const double every = YInterval(y, lo, hi);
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
        // At the floor already: no deeper.
        if (std::abs(fHi - fLo) < 1 && hi - lo <= least * 1.001) return false;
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

bool FitTickCount(QValueAxis* a, double room, bool stepAxis) {
    const QFontMetricsF fm(a->labelsFont());
    // A label takes its height (across a y axis) or its width (along a step
    // axis), the widest of the range's ends, and the chart's padding of
    // four pixels on each side.
    double each;
    if (stepAxis) {
        const double widest = std::max(fm.horizontalAdvance(QString::asprintf("%.0f", a->min())),
                                       fm.horizontalAdvance(QString::asprintf("%.0f", a->max())));
        each = widest + 12;
    } else {
        each = fm.height() + 10;
    }
    const int fits = std::max(1, static_cast<int>(std::floor(room / each)) - 1);
    // The most intervals whose labels (with their padding) stand apart:
    // what a y axis may go down to for three ticks.
    const int apart = std::max(1, static_cast<int>(std::floor(room / each)));
    const QVariant before = a->property("maxTicks"), beforeApart = a->property("roomTicks");
    if (before.isValid() && before.toInt() == fits && (stepAxis || beforeApart.toInt() == apart)) return false;
    a->setProperty("maxTicks", fits);
    if (!stepAxis) a->setProperty("roomTicks", apart);
    if (stepAxis) SetStepRange(a, a->min(), a->max());
    else SetRoundRange(a, a->min(), a->max());
    return true;
}
