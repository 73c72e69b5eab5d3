// The graphs' axes and notes: which quantities share a y axis (those of
// one kind: lengths, speeds, the kinetic measure, coordinates), the axis
// titles, whole-number tick intervals for the step axis at any zoom, the
// step range of a lone sample, round ticks for the y axes (1-2-5 steps
// on linear axes, whole decades on log axes), and the texts "1 sample",
// "every 2nd".
#pragma once

#include <QString>
#include <cstdint>

#include "analysis/quantities.h"

enum class AxisGroup { Length, Speed, Kinetic, Coordinate };
inline constexpr int kAxisGroups = 4;

AxisGroup GroupOf(QuantityKind k);
// The y axis title of a group: "distance", "speed", ...
QString GroupTitle(AxisGroup g);

// A round tick interval (1, 2 or 5 times a power of ten) giving at most
// about maxTicks ticks over span.
double RoundTickInterval(double span, int maxTicks = 8);

// The range of a log axis: the whole decades around lo to hi (both above
// 0), at least one, so that the axis is labelled by powers of ten.
struct DecadeRange {
    double lo, hi;
};
DecadeRange DecadesAround(double lo, double hi);

// A tick interval for a step axis showing span steps: 1, 2 or 5 times a
// power of ten, at least 1, giving at most about maxTicks ticks.
std::int64_t StepTickInterval(double span, int maxTicks = 8);

// The step range shown for samples from first to last: a lone sample (or
// several at one step) in the middle of a range of two steps.
struct StepRange {
    double lo, hi;
};
StepRange StepRangeOf(std::int64_t first, std::int64_t last);

// "1st", "2nd", "3rd", "4th", "11th", "22nd", ...
QString Ordinal(long long n);
// "1 sample", "5 samples".
QString SampleCount(std::size_t n);
