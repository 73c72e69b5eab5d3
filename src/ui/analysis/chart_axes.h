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

// A shorter title for a tight figure: "kinetic", "distance", ...
QString GroupShortTitle(AxisGroup g);

// A round tick interval (1, 2 or 5 times a power of ten) giving at most
// about maxTicks ticks over span.
double RoundTickInterval(double span, int maxTicks = 8);
// The interval of a y axis over lo..hi: RoundTickInterval(span, want);
// where that leaves fewer than three ticks in the range, the coarsest
// finer round interval that gives three, as long as it makes no more than
// `room` intervals over the span (the labels a plot holds apart).
double YTickInterval(double lo, double hi, int want, int room);
// The ticks of interval `every` between lo and hi, both ends included.
int TicksIn(double lo, double hi, double every);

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

// The least span an axis may be zoomed to about lo..hi: below it the
// labels' numbers (in double) would no longer be distinct. A step axis
// (whole steps) goes no deeper than two steps.
double LeastSpan(double lo, double hi);
inline constexpr double kLeastStepSpan = 2;

// The part fLo..fHi (fractions of the shown range, 0 the low end) of
// lo..hi, widened about its middle to at least least; on a log axis the
// fractions are of the decades shown. Returns lo..hi unchanged when the
// result would not be finite.
StepRange ZoomedRange(double lo, double hi, double fLo, double fHi, double least, bool log);

// The significant digits a label needs so that ticks `interval` apart
// over lo..hi read as distinct numbers: 4 at least, 15 at most.
int LabelDigits(double lo, double hi, double interval);

// Quantities of a group that are never negative (all but coordinates).
bool NonNegative(AxisGroup g);

// The automatic limits of a y axis over values lo..hi (any: whether there
// are values): 5 % to spare on a linear axis; an axis of a quantity that is
// never negative starts at zero unless its values are far from it (the
// smallest above half the largest), and never goes below zero; a lone value
// gets a range about it.
StepRange AutomaticLimits(double lo, double hi, bool any, bool nonNegative, bool log);

// The label format of a log axis over whole decades lo..hi: plain
// numbers ("0.001", "100") while every decade reads so, else all in
// powers of ten ("1e-05").
QString LogLabelFormat(double lo, double hi);

// The range given to a log axis for decades lo..hi: a hair wider, so that
// the axis counts both end decades among its ticks.
DecadeRange LogAxisRange(double lo, double hi);

// "1st", "2nd", "3rd", "4th", "11th", "22nd", ...
QString Ordinal(long long n);
// "1 sample", "5 samples".
QString SampleCount(std::size_t n);
