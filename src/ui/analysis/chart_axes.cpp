// Axis groups, titles, step ticks and the texts of the graphs' note.
#include "ui/analysis/chart_axes.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Only speed, kinetic and centre kinds get their own axes; every distance-like kind shares the
// Length axis.
AxisGroup GroupOf(QuantityKind k) {
    switch (k) {
        case QuantityKind::Speed: return AxisGroup::Speed;
        case QuantityKind::Kinetic: return AxisGroup::Kinetic;
        case QuantityKind::Centre: return AxisGroup::Coordinate;
        case QuantityKind::Distance:
        case QuantityKind::CentreDrift:
        case QuantityKind::MinPairDistance:
        case QuantityKind::MaxPairDistance: break;
    }
    return AxisGroup::Length;
}

QString GroupTitle(AxisGroup g) {
    switch (g) {
        case AxisGroup::Speed: return QStringLiteral("speed");
        case AxisGroup::Kinetic: return QStringLiteral("kinetic measure (unit mass)");
        case AxisGroup::Coordinate: return QStringLiteral("centre coordinate");
        case AxisGroup::Length: break;
    }
    return QStringLiteral("distance");
}

QString GroupShortTitle(AxisGroup g) {
    switch (g) {
        case AxisGroup::Speed: return QStringLiteral("speed");
        case AxisGroup::Kinetic: return QStringLiteral("kinetic");
        case AxisGroup::Coordinate: return QStringLiteral("centre");
        case AxisGroup::Length: break;
    }
    return QStringLiteral("distance");
}

// This is the smallest of 1, 2, 5 or 10 times a power of ten that is at least span/maxTicks. For
// span 37 and 5 ticks, raw is 7.4, so 1, 2 and 5 fall short and 10 is chosen. The tolerance keeps
// rounding noise in raw from skipping a rung.
double RoundTickInterval(double span, int maxTicks) {
    if (!(span > 0) || !std::isfinite(span) || maxTicks < 1) return 1;
    const double raw = span / maxTicks;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * p >= raw * (1 - 1e-12)) return m * p;
    return 10 * p;
}

// This counts the multiples of every in [lo, hi], and 1e-9 lets ends that sit on a tick, give or
// take rounding, still count. For 0.5..3.2 every 1 that is 3 - 1 + 1 = 3.
int TicksIn(double lo, double hi, double every) {
    if (!(every > 0) || !(hi >= lo)) return 0;
    const double n = std::floor(hi / every + 1e-9) - std::ceil(lo / every - 1e-9) + 1;
    return n < 0 ? 0 : n > 1e6 ? 1000000 : static_cast<int>(n);
}

// If the round interval leaves fewer than 3 ticks, it steps down the ladder while span/finer stays
// within room. For 0.3..1.2 with want 2, 0.5 gives only 2 ticks, so 0.2 is tried and gives 5.
double YTickInterval(double lo, double hi, int want, int room) {
    const double span = hi - lo;
    double every = RoundTickInterval(span, want);
    if (TicksIn(lo, hi, every) >= 3) return every;
    // Down the 1-2-5 ladder while the labels stay apart.
    for (double finer = every; finer > 0;) {
        const double p = std::pow(10.0, std::floor(std::log10(finer) + 1e-9));
        const double m = finer / p;
        // Within a decade the ladder goes 5 to 2, 2 to 1 and 1 to 0.5.
        finer = m > 4.5 ? 2 * p : m > 1.5 ? p : 0.5 * p;
        if (!(finer > 0) || span / finer > room * (1 + 1e-9)) break;
        if (TicksIn(lo, hi, finer) >= 3) return finer;
    }
    return every;
}

std::int64_t StepTickInterval(double span, int maxTicks) {
    // When there is at most one step per tick the interval is 1, so step ticks never fall between
    // whole steps.
    if (!(span > 0) || maxTicks < 1 || span / maxTicks <= 1) return 1;
    return static_cast<std::int64_t>(std::llround(RoundTickInterval(span, maxTicks)));
}

// For 3..1000 this gives 1..1000, because the slack keeps log10(1000) at 3. lo = hi = 100 gives
// 100..1000, and invalid input gives 0.1..1.
DecadeRange DecadesAround(double lo, double hi) {
    if (!(lo > 0) || !(hi > 0) || !std::isfinite(lo) || !std::isfinite(hi)) return {0.1, 1};
    if (hi < lo) std::swap(lo, hi);
    // A hair of slack so that 1000 stays the top of its decade.
    double a = std::floor(std::log10(lo) + 1e-9), b = std::ceil(std::log10(hi) - 1e-9);
    if (b <= a) b = a + 1;
    return {std::pow(10.0, a), std::pow(10.0, b)};
}

StepRange StepRangeOf(std::int64_t first, std::int64_t last) {
    // A single step, or a backward pair, becomes a two-step window centred on first.
    if (last <= first) return {static_cast<double>(first) - 1, static_cast<double>(first) + 1};
    return {static_cast<double>(first), static_cast<double>(last)};
}

double LeastSpan(double lo, double hi) {
    const double mag = std::max(std::abs(lo), std::abs(hi));
    // Six ticks of at least 2e-7 of the numbers' size: labels of 8
    // significant digits tell them apart, and stay short enough to be
    // drawn whole beside the plot.
    return std::max(mag * 1e-6, 1e-280);
}

// fLo and fHi are fractions of the current range; a log axis interpolates the exponents. A
// non-finite or huge result leaves the range unchanged.
StepRange ZoomedRange(double lo, double hi, double fLo, double fHi, double least, bool log) {
    if (fHi < fLo) std::swap(fLo, fHi);
    double a, b;
    if (log) {
        if (!(lo > 0) || !(hi > 0)) return {lo, hi};
        const double l0 = std::log10(lo), l1 = std::log10(hi);
        a = std::pow(10.0, l0 + (l1 - l0) * fLo);
        b = std::pow(10.0, l0 + (l1 - l0) * fHi);
    } else {
        a = lo + (hi - lo) * fLo;
        b = lo + (hi - lo) * fHi;
    }
    if (!std::isfinite(a) || !std::isfinite(b) || std::abs(b - a) > std::numeric_limits<double>::max() / 4)
        return {lo, hi};
    if (!log && b - a < least) {
        // a/2 + b/2 avoids overflowing a + b near the largest doubles.
        const double mid = a / 2 + b / 2;
        a = mid - least / 2;
        b = mid + least / 2;
    }
    // A log range keeps a ratio of at least 1 + 1e-9.
    if (log && b / a < 1 + 1e-9) b = a * (1 + 1e-9);
    return {a, b};
}

int LabelDigits(double lo, double hi, double interval) {
    const double mag = std::max(std::abs(lo), std::abs(hi));
    if (!(interval > 0) || !(mag > 0) || !std::isfinite(mag)) return 4;
    // These are the digits needed to tell ticks apart. For magnitude 1000 and interval 0.5,
    // log10(2000) is about 3.3, which rounds up to 4, plus 1 gives 5.
    const int need = static_cast<int>(std::ceil(std::log10(mag / interval) - 1e-9)) + 1;
    return std::clamp(need, 4, 15);
}

// Only centre coordinates may go below zero.
bool NonNegative(AxisGroup g) { return g != AxisGroup::Coordinate; }

StepRange AutomaticLimits(double lo, double hi, bool any, bool nonNegative, bool log) {
    // Without data the axis is 0..1, or 0.1..1 on a log scale.
    if (!any) return {log ? 0.1 : 0, 1};
    if (hi <= lo) {
        // Flat data is padded by 5% of its value, or by 1 at zero: 20..20 becomes 19..21.
        const double pad = lo != 0 ? std::abs(lo) * 0.05 : 1;
        double a = lo - pad, b = hi + pad;
        if (log && a <= 0) a = b / 10;
        if (nonNegative && !log && a < 0) a = 0;
        return {a, b};
    }
    if (log) return {lo, hi};
    // Non-negative data whose low end is at most half of its high end is anchored at zero: 3..10
    // becomes 0..10.5.
    if (nonNegative && lo >= 0 && lo <= hi / 2) return {0, hi + hi * 0.05};
    const double pad = (hi - lo) * 0.05;
    double a = lo - pad;
    if (nonNegative && lo >= 0 && a < 0) a = 0;
    return {a, hi + pad};
}

QString LogLabelFormat(double lo, double hi) {
    // %g is used for ranges within 1e-3..1e5, and exponent form otherwise.
    return lo >= 1e-3 * (1 - 1e-9) && hi <= 1e5 * (1 + 1e-9) ? QStringLiteral("%g") : QStringLiteral("%.0e");
}

// The range is made a relative hair wider on each side, so values lying exactly on the limits stay
// inside.
DecadeRange LogAxisRange(double lo, double hi) { return {lo * (1 - 1e-9), hi * (1 + 1e-9)}; }

QString Ordinal(long long n) {
    // 11, 12 and 13 of each hundred take "th", so 112 gives "112th" and 22 gives "22nd".
    const long long tens = n % 100;
    const char* suffix = "th";
    if (tens < 11 || tens > 13) {
        switch (n % 10) {
            case 1: suffix = "st"; break;
            case 2: suffix = "nd"; break;
            case 3: suffix = "rd"; break;
            default: break;
        }
    }
    return QString::number(n) + QString::fromLatin1(suffix);
}

QString SampleCount(std::size_t n) {
    // Only exactly one sample is singular, so 0 reads "0 samples".
    return n == 1 ? QStringLiteral("1 sample") : QStringLiteral("%1 samples").arg(n);
}
