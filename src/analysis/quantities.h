// The quantities a graph plots against the step count: the distance between
// two slots, the speed of a slot, the kinetic measure, the centre of the
// present taons and its drift, the smallest and largest pair distance. All
// computed in Ext80 from the committed positions and velocities. A value
// that cannot be computed (an empty slot, too few taons, a non-finite
// result) is an empty optional, never an exception.
#pragma once

#include <optional>
#include <string>

#include "core/ext80.h"
#include "core/sim_state.h"
#include "figures/figures.h"  // Point3

enum class QuantityKind {
    Distance,     // between slots a and b, as the editor's calculators compute it
    Speed,        // |u| of slot a
    Kinetic,      // sum of 1/2 (ux^2 + uy^2 + uz^2) over present taons, unit mass
    Centre,       // one coordinate (axis) of the mean position of the present taons
    CentreDrift,  // distance of the centre from the centre at the first sample
    MinPairDistance,
    MaxPairDistance,
};

// One curve: a quantity with its slots (1..60) or axis (0 x, 1 y, 2 z).
struct CurveSpec {
    QuantityKind kind = QuantityKind::Kinetic;
    int a = 1, b = 2;
    int axis = 0;
    friend bool operator==(const CurveSpec&, const CurveSpec&) = default;
};

using QuantityValue = std::optional<Ext80>;

// A short name without commas, e.g. "distance 1-2", "speed 3", "centre x".
std::string CurveName(const CurveSpec& c);

// The centre of the present taons; empty when none is present or a sum is
// not finite.
std::optional<Point3> CentreOfPresent(const SimState& s);

QuantityValue SlotDistance(const SimState& s, int a, int b);
QuantityValue SlotSpeed(const SimState& s, int a);
QuantityValue KineticMeasure(const SimState& s);
QuantityValue CentreCoordinate(const SimState& s, int axis);
// Smallest (largest when !smallest) distance over all pairs of present taons.
QuantityValue PairDistanceExtreme(const SimState& s, bool smallest);
// Both in one pass over the pairs.
struct PairExtremes {
    QuantityValue smallest, largest;
};
PairExtremes PairDistanceExtremes(const SimState& s);

// The value of a curve; reference is the centre at the first sample (used by
// CentreDrift only; empty gives an empty value).
QuantityValue Evaluate(const SimState& s, const CurveSpec& c, const std::optional<Point3>& reference);
