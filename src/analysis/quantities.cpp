// The quantities of the graphs, in Ext80.
#include "analysis/quantities.h"

#include <cmath>

#include "core/distance.h"

namespace {

// A slot counts only within 1..TaonCount, capped at kMaxTaons, and only when marked present; slot
// 0 or a slot past the count is empty even if its flag is set.
bool SlotPresent(const SimState& s, int k) {
    const int n = s.TaonCount < kMaxTaons ? s.TaonCount : kMaxTaons;
    return k >= 1 && k <= n && s.Present[k];
}

// TaonCount capped at kMaxTaons, which is the last slot the loops visit.
int SlotCount(const SimState& s) { return s.TaonCount < kMaxTaons ? s.TaonCount : kMaxTaons; }

// Turns an infinite or NaN result into an empty value.
QuantityValue Finite(Ext80 v) {
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

const char* const kAxis[] = {"x", "y", "z"};

}  // namespace

std::string CurveName(const CurveSpec& c) {
    switch (c.kind) {
        case QuantityKind::Distance: return "distance " + std::to_string(c.a) + "-" + std::to_string(c.b);
        case QuantityKind::Speed: return "speed " + std::to_string(c.a);
        case QuantityKind::Kinetic: return "kinetic measure";
        // An axis outside 0..2 is named as x.
        case QuantityKind::Centre: return std::string("centre ") + kAxis[c.axis >= 0 && c.axis < 3 ? c.axis : 0];
        case QuantityKind::CentreDrift: return "centre drift";
        case QuantityKind::MinPairDistance: return "smallest pair distance";
        case QuantityKind::MaxPairDistance: return "largest pair distance";
    }
    // Reached only for a kind outside the enumeration.
    return "?";
}

QuantityValue SlotDistance(const SimState& s, int a, int b) {
    if (!SlotPresent(s, a) || !SlotPresent(s, b)) return std::nullopt;
    // Distance may throw FloatFault; that fault becomes an empty value instead of reaching the
    // caller.
    try {
        return Distance(s.PosX[a], s.PosY[a], s.PosZ[a], s.PosX[b], s.PosY[b], s.PosZ[b]);
    } catch (const FloatFault&) {
        return std::nullopt;
    }
}

QuantityValue SlotSpeed(const SimState& s, int a) {
    if (!SlotPresent(s, a)) return std::nullopt;
    try {
        // The speed is the length of the velocity, computed as the distance from the origin to it.
        return Distance(0, 0, 0, s.VelX[a], s.VelY[a], s.VelZ[a]);
    } catch (const FloatFault&) {
        return std::nullopt;
    }
}

// Each present taon adds half its squared speed. With no taon present the sum is 0, not an empty
// value. Example: one taon with velocity (3, 4, 0) gives (9 + 16 + 0) / 2 = 12.5.
QuantityValue KineticMeasure(const SimState& s) {
    Ext80 sum = 0;
    for (int k = 1; k <= SlotCount(s); ++k) {
        if (!s.Present[k]) continue;
        const Ext80 ux = s.VelX[k], uy = s.VelY[k], uz = s.VelZ[k];
        sum += ((ux * ux + uy * uy) + uz * uz) / 2;
    }
    return Finite(sum);
}

std::optional<Point3> CentreOfPresent(const SimState& s) {
    Point3 c;
    int n = 0;
    for (int k = 1; k <= SlotCount(s); ++k) {
        if (!s.Present[k]) continue;
        c.x += s.PosX[k];
        c.y += s.PosY[k];
        c.z += s.PosZ[k];
        ++n;
    }
    // Empty when no slot is present, so there is no division by zero.
    if (n == 0) return std::nullopt;
    c.x /= n;
    c.y /= n;
    c.z /= n;
    // A non-finite sum or quotient in any coordinate empties the whole centre.
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) return std::nullopt;
    return c;
}

QuantityValue CentreCoordinate(const SimState& s, int axis) {
    const auto c = CentreOfPresent(s);
    if (!c) return std::nullopt;
    // Any axis other than 0 or 1 gives z.
    return axis == 0 ? c->x : axis == 1 ? c->y : c->z;
}

PairExtremes PairDistanceExtremes(const SimState& s) {
    // The square root is monotonic and correctly rounded, so the extreme of
    // the squared sums gives the same distance as the extreme of the roots.
    bool any = false;
    Ext80 lo = 0, hi = 0;
    const int n = SlotCount(s);
    for (int i = 1; i <= n; ++i) {
        if (!s.Present[i]) continue;
        // j starts at i + 1, so each unordered pair is visited once.
        for (int j = i + 1; j <= n; ++j) {
            if (!s.Present[j]) continue;
            const Ext80 dx = s.PosX[j] - s.PosX[i], dy = s.PosY[j] - s.PosY[i], dz = s.PosZ[j] - s.PosZ[i];
            const Ext80 sq = (dx * dx + dy * dy) + dz * dz;
            // One non-finite squared sum empties both extremes at once.
            if (!std::isfinite(sq)) return {};
            if (!any || sq < lo) lo = sq;
            if (!any || sq > hi) hi = sq;
            any = true;
        }
    }
    // Fewer than two present taons give no pair and two empty values. Example: taons at (0,0,0),
    // (3,4,0) and (0,0,1) give squared sums 25, 1 and 26, so 1 and √26.
    if (!any) return {};
    return {std::sqrt(lo), std::sqrt(hi)};
}

QuantityValue PairDistanceExtreme(const SimState& s, bool smallest) {
    const PairExtremes e = PairDistanceExtremes(s);
    return smallest ? e.smallest : e.largest;
}

QuantityValue Evaluate(const SimState& s, const CurveSpec& c, const std::optional<Point3>& reference) {
    switch (c.kind) {
        case QuantityKind::Distance: return SlotDistance(s, c.a, c.b);
        case QuantityKind::Speed: return SlotSpeed(s, c.a);
        case QuantityKind::Kinetic: return KineticMeasure(s);
        case QuantityKind::Centre: return CentreCoordinate(s, c.axis);
        case QuantityKind::CentreDrift: {
            const auto now = CentreOfPresent(s);
            // Empty when the current centre or the reference is missing.
            if (!now || !reference) return std::nullopt;
            try {
                return Distance(reference->x, reference->y, reference->z, now->x, now->y, now->z);
            } catch (const FloatFault&) {
                return std::nullopt;
            }
        }
        case QuantityKind::MinPairDistance: return PairDistanceExtreme(s, true);
        case QuantityKind::MaxPairDistance: return PairDistanceExtreme(s, false);
    }
    return std::nullopt;
}
