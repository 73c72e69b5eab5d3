// When to sample, and the store of samples with its thinning.
#include "analysis/sampler.h"

namespace {

void Thin(Sampler& sp) {
    // Every K steps: keep the first, the multiples of the doubled interval
    // and the last. Otherwise samples 0, 2, 4, ... and the last one.
    const bool bySteps = sp.rule.mode == SampleEvery::Steps;
    const std::int64_t every = std::int64_t{sp.rule.steps < 1 ? 1 : sp.rule.steps} * sp.thinning * 2;
    std::vector<Sample> kept;
    kept.reserve(sp.samples.size() / 2 + 2);
    const std::size_t n = sp.samples.size();
    for (std::size_t i = 0; i < n; ++i) {
        const bool keep = i == 0 || i + 1 == n || (bySteps ? sp.samples[i].step % every == 0 : i % 2 == 0);
        if (keep) kept.push_back(std::move(sp.samples[i]));
    }
    sp.samples = std::move(kept);
    sp.thinning *= 2;
}

}  // namespace

bool SampleDue(const Sampler& sp, std::int32_t step, double nowMs) {
    if (sp.samples.empty()) return true;
    if (sp.rule.mode == SampleEvery::Steps) {
        const std::int64_t every = std::int64_t{sp.rule.steps < 1 ? 1 : sp.rule.steps} * sp.thinning;
        const std::int64_t last = sp.samples.back().step;
        // A step count that went backwards (a new state) samples at once;
        // otherwise the steps that are multiples of the interval, as a
        // history records them, so that both share their steps.
        if (step < last) return true;
        return step > last && std::int64_t{step} % every == 0;
    }
    return nowMs - sp.lastMs >= sp.rule.milliseconds * sp.thinning;
}

void TakeSample(Sampler& sp, const SimState& s, double nowMs) {
    if (!sp.reference) sp.reference = CentreOfPresent(s);
    Sample smp;
    smp.step = s.StepCounter;
    smp.values.reserve(sp.curves.size());
    // The pair extremes share one pass over the pairs.
    std::optional<PairExtremes> pairs;
    for (const CurveSpec& c : sp.curves) {
        if (c.kind == QuantityKind::MinPairDistance || c.kind == QuantityKind::MaxPairDistance) {
            if (!pairs) pairs = PairDistanceExtremes(s);
            smp.values.push_back(c.kind == QuantityKind::MinPairDistance ? pairs->smallest : pairs->largest);
        } else {
            smp.values.push_back(Evaluate(s, c, sp.reference));
        }
    }
    sp.samples.push_back(std::move(smp));
    sp.lastMs = nowMs;
    if (sp.capacity >= 4 && sp.samples.size() >= sp.capacity) Thin(sp);
}

bool SampleAfterStep(Sampler& sp, const SimState& s, double nowMs) {
    if (!SampleDue(sp, s.StepCounter, nowMs)) return false;
    TakeSample(sp, s, nowMs);
    return true;
}

void SampleRunEnd(Sampler& sp, const SimState& s, double nowMs) {
    if (!sp.samples.empty() && sp.samples.back().step == s.StepCounter) return;
    TakeSample(sp, s, nowMs);
}

void ClearSamples(Sampler& sp) {
    sp.samples.clear();
    sp.reference.reset();
    sp.thinning = 1;
    sp.lastMs = 0;
}
