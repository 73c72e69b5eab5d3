// Axis groups, titles, step ticks and the texts of the graphs' note.
#include "ui/analysis/chart_axes.h"

#include <cmath>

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

double RoundTickInterval(double span, int maxTicks) {
    if (!(span > 0) || !std::isfinite(span) || maxTicks < 1) return 1;
    const double raw = span / maxTicks;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * p >= raw * (1 - 1e-12)) return m * p;
    return 10 * p;
}

std::int64_t StepTickInterval(double span, int maxTicks) {
    if (!(span > 0) || maxTicks < 1 || span / maxTicks <= 1) return 1;
    return static_cast<std::int64_t>(std::llround(RoundTickInterval(span, maxTicks)));
}

DecadeRange DecadesAround(double lo, double hi) {
    if (!(lo > 0) || !(hi > 0) || !std::isfinite(lo) || !std::isfinite(hi)) return {0.1, 1};
    if (hi < lo) std::swap(lo, hi);
    // A hair of slack so that 1000 stays the top of its decade.
    double a = std::floor(std::log10(lo) + 1e-9), b = std::ceil(std::log10(hi) - 1e-9);
    if (b <= a) b = a + 1;
    return {std::pow(10.0, a), std::pow(10.0, b)};
}

StepRange StepRangeOf(std::int64_t first, std::int64_t last) {
    if (last <= first) return {static_cast<double>(first) - 1, static_cast<double>(first) + 1};
    return {static_cast<double>(first), static_cast<double>(last)};
}

QString Ordinal(long long n) {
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
    return n == 1 ? QStringLiteral("1 sample") : QStringLiteral("%1 samples").arg(n);
}
