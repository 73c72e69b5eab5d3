// The points a graph plots for one curve: the samples as (step, value) in
// double, cut into segments wherever a value is missing (not computable, or
// not positive on a log scale), and thinned for display to at most a few
// thousand points per curve by keeping the smallest and largest value of
// each run of neighbouring samples. The stored samples stay whole (Save Data
// writes them all).
#pragma once

#include <QList>
#include <QPointF>
#include <vector>

#include "analysis/sampler.h"

struct CurvePoints {
    std::vector<QList<QPointF>> segments;
    bool hasGaps = false;        // a sample could not be computed
    bool hasNonPositive = false;  // a value left out on the log scale
    double minY = 0, maxY = 0;    // over the points plotted (valid when any)
    bool any = false;
};

// Curve `index` of the samples; logScale leaves out values <= 0.
CurvePoints PointsOfCurve(const std::vector<Sample>& samples, std::size_t index, bool logScale,
                          std::size_t maxPoints = 4000);
