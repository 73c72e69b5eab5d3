// Setting the range of a chart's axis without ever laying out more than a
// few dozen ticks: a value axis ticks at a fixed interval, and the chart
// lays its ticks out at once on every change of range or interval, so the
// one that shrinks the count of ticks goes first (the interval when the
// range grows, the range when it shrinks). Step axes tick whole steps,
// value axes round numbers (1, 2 or 5 times a power of ten) with labels
// of as many digits as tell them apart, log axes whole decades in one
// notation. Zooming is a part of each axis' shown range, never deeper than
// LeastSpan (chart_axes.h).
#pragma once

class QAbstractAxis;
class QValueAxis;

// A step axis over lo..hi, ticks on whole steps.
void SetStepRange(QValueAxis* x, double lo, double hi);
// A linear y axis over lo..hi with round ticks; with nice, widened to
// whole ticks at both ends (kept at zero when lo is zero).
void SetRoundRange(QValueAxis* y, double lo, double hi, bool nice = false);
// A y axis (linear or log) over lo..hi: round ticks, or the whole decades
// around it.
void SetYRange(QAbstractAxis* y, double lo, double hi, bool nice = false);
// The ticks of a linear y axis made round again for its range (after a
// range set by someone else).
void RoundTicksOf(QValueAxis* y);
// Whether one of these functions is setting an axis (for handlers of
// the axes' rangeChanged, which then have nothing to do).
bool SettingAxisRange();
// About how many ticks y axes and step axes get: 6 and 8, fewer in a
// tight figure. Applies to the ranges set afterwards.
void SetTickDensity(int yTicks, int stepTicks);
// While a figure is laid out: a y range that its plot would label with
// fewer than three ticks is widened to the round ticks around it that
// give three, when the plot holds them apart; from the range an axis's
// "shownRange" property (a QPointF) holds, when it has one.
void SetFigureTicks(bool on);
// Lets an axis tick no more often than `room` (its plot's height, or width
// for a step axis) holds labels whole, and sets its ticks again; true when
// that changed.
bool FitTickCount(QValueAxis* a, double room, bool stepAxis);
// Zooms an axis to the part fLo..fHi of its range (0 the low end); false
// when it is at its least span already and nothing changed.
bool ZoomAxis(QAbstractAxis* a, double fLo, double fHi, bool stepAxis);
