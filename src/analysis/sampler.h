// The sampler of a graph: decides when a run is sampled (every so many
// milliseconds of wall time, or at the steps that are multiples of K), evaluates the curves and
// stores the samples. The caller hands in the wall time, so the decision is
// a pure function of its inputs. A long run is thinned: when the store is
// full, every second sample is dropped and the interval doubles, so memory
// stays bounded while the whole run stays covered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/quantities.h"

enum class SampleEvery { Milliseconds, Steps };

struct SamplingRule {
    SampleEvery mode = SampleEvery::Milliseconds;
    double milliseconds = 10;  // wall time between two samples (Milliseconds)
    std::int32_t steps = 10;   // steps between two samples (Steps), at least 1
};

struct Sample {
    std::int32_t step = 0;
    std::vector<QuantityValue> values;  // one per curve, in the order of the curves
};

struct Sampler {
    SamplingRule rule;
    std::vector<CurveSpec> curves;
    std::vector<Sample> samples;
    std::optional<Point3> reference;  // centre at the first sample where it could be computed
    std::size_t capacity = 100000;    // samples kept before thinning
    int thinning = 1;                 // the rule's interval is multiplied by this
    double lastMs = 0;                // wall time of the last sample taken during a run
};

// True when a sample is due after a step: no sample yet, a step count that
// went backwards, the interval of wall time passed since the last sample, or
// a step that is a multiple of K (times the thinning).
bool SampleDue(const Sampler& sp, std::int32_t step, double nowMs);

// Evaluates every curve on the state and stores the sample (at s.StepCounter).
void TakeSample(Sampler& sp, const SimState& s, double nowMs);

// After a step: takes a sample when one is due. Returns true when it did.
bool SampleAfterStep(Sampler& sp, const SimState& s, double nowMs);

// At the end of a run: samples the final state unless it was the last one
// sampled, so that the last sample always shows the state the run left.
void SampleRunEnd(Sampler& sp, const SimState& s, double nowMs);

// Forgets the samples and the drift reference (a new state was put in place,
// or the curves changed).
void ClearSamples(Sampler& sp);
