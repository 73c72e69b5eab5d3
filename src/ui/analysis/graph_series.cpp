// Samples to plotted points.
#include "ui/analysis/graph_series.h"

#include <cmath>

CurvePoints PointsOfCurve(const std::vector<Sample>& samples, std::size_t index, bool logScale, std::size_t maxPoints) {
    CurvePoints out;
    const std::size_t n = samples.size();
    // Each bucket adds at most two points, so about maxPoints points are plotted: with n = 10000
    // and maxPoints = 4000, bucket = 23999 / 4000 = 5, which gives 2000 buckets of two points
    // each.
    const std::size_t bucket = maxPoints >= 2 && n > maxPoints ? (2 * n + maxPoints - 1) / maxPoints : 1;
    QList<QPointF> current;
    auto breakSegment = [&] {
        // Only a non-empty run becomes a segment, so several gaps in a row leave no empty
        // segments.
        if (!current.isEmpty()) out.segments.push_back(std::move(current));
        current = {};
    };
    auto add = [&](const QPointF& p) {
        current.push_back(p);
        if (!out.any || p.y() < out.minY) out.minY = p.y();
        if (!out.any || p.y() > out.maxY) out.maxY = p.y();
        out.any = true;
    };
    for (std::size_t first = 0; first < n; first += bucket) {
        const std::size_t last = std::min(n, first + bucket);
        // The smallest and largest plotted value of the bucket, in step order.
        bool have = false, gap = false;
        QPointF lo, hi;
        for (std::size_t i = first; i < last; ++i) {
            const Sample& s = samples[i];
            // A curve index beyond this sample's values counts as not computable.
            const QuantityValue v = index < s.values.size() ? s.values[index] : std::nullopt;
            double y = v ? static_cast<double>(*v) : 0;
            bool ok = v.has_value() && std::isfinite(y);
            if (!ok) out.hasGaps = true;
            // A value left out on the log scale sets only hasNonPositive, not hasGaps.
            if (ok && logScale && y <= 0) {
                ok = false;
                out.hasNonPositive = true;
            }
            if (!ok) {
                gap = true;
                if (bucket == 1) break;
                continue;
            }
            const QPointF p(static_cast<double>(s.step), y);
            if (!have || y < lo.y()) lo = p;
            if (!have || y > hi.y()) hi = p;
            have = true;
        }
        if (have) {
            // The two extremes are added in step order so the line never runs backwards. When they
            // are the same point it is added only once.
            if (lo.x() <= hi.x()) {
                add(lo);
                if (hi != lo) add(hi);
            } else {
                add(hi);
                add(lo);
            }
        }
        // The segment ends after the bucket's points, so in a thinned bucket the valid samples on
        // both sides of a gap still share one segment.
        if (gap) breakSegment();
    }
    breakSegment();
    return out;
}
