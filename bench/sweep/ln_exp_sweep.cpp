// Long check of the correctly rounded Ln and Exp against MPFR (64 bits, the
// Ext80 exponent range, denormals). Usage: morvane1-ln-exp-sweep
// [arguments per function, default 100000000] [threads, default 2] [seed]
// [first tier: integer, sse2, avx2, avx512, or all; default the one in use].
// With "all", every argument's MPFR result is computed once and compared
// with every tier this processor has (the calls for many arguments and the
// calls one at a time under each); the tier is switched between chunks, so
// that mode runs one thread (run several processes with other seeds).
// First records the arguments the literal law passes on real runs (the easy
// square and the 60-taon lattice) and reports how often the slow path
// decides them; then draws arguments in four families per function: over
// the whole domain, near the sign change or around 0, over the law's ranges
// seen in the recorded runs, and with few significant bits near 1 (Ln) or
// 0 (Exp), where the fast tiers' rounding tests fail most. Every argument
// is taken both in the calls for many arguments at once (which also tell
// the tier that decided it) and one call at a time. Prints progress and, at
// the end, the count of arguments, of mismatches and of results by tier;
// exit status 1 on any mismatch.
#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "core/ln_exp.h"
#include "support/mpfr_oracle.h"
#include "support/sample_states.h"

namespace {

struct Range {
    Ext80 lo, hi;  // of the magnitudes
};

struct Ranges {
    Range ln, expNeg, expPos;
};

Ext80 LogUniform(std::mt19937_64& g, Range r) {
    const double a = std::log2(static_cast<double>(r.lo)), b = std::log2(static_cast<double>(r.hi));
    const double e = std::uniform_real_distribution<double>(a, b)(g);
    // 64 random bits of mantissa, the binade from e.
    const std::uint64_t m = g() | (std::uint64_t{1} << 63);
    return std::ldexp(static_cast<Ext80>(m), static_cast<int>(std::floor(e)) - 63);
}

Ext80 RandomBits(std::mt19937_64& g, int lo, int hi) {
    const std::uint64_t m = g() | (std::uint64_t{1} << 63);
    return std::ldexp(static_cast<Ext80>(m), std::uniform_int_distribution<int>(lo, hi)(g) - 63);
}

Ext80 LnArgument(std::mt19937_64& g, const Ranges& R, long long k) {
    switch (k & 3) {
        case 0: return RandomBits(g, -16445, 16383);
        case 1: return RandomBits(g, -3, 3);
        case 2: return LogUniform(g, R.ln);
        default: {
            const int b = std::uniform_int_distribution<int>(9, 64)(g);
            const Ext80 z = std::ldexp(static_cast<Ext80>(g() >> std::uniform_int_distribution<int>(0, 63)(g)), -b - 40);
            return (g() & 1) ? 1 + z : 1 - z;
        }
    }
}

Ext80 ExpArgument(std::mt19937_64& g, const Ranges& R, long long k) {
    const bool neg = g() & 1;
    switch (k & 3) {
        case 0: return std::uniform_real_distribution<double>(-11410, 11360)(g) + std::ldexp(static_cast<Ext80>(g() >> 11), -65);
        case 1: { const Ext80 x = RandomBits(g, -70, 13); return neg ? -x : x; }
        case 2: return neg ? -LogUniform(g, R.expNeg) : LogUniform(g, R.expPos);
        default: {
            const Ext80 x = std::ldexp(static_cast<Ext80>(g() >> std::uniform_int_distribution<int>(40, 63)(g)),
                                       -std::uniform_int_distribution<int>(20, 90)(g));
            return neg ? -x : x;
        }
    }
}

Range MagnitudeRange(const std::vector<Ext80>& v, bool negative) {
    Range r{LDBL_MAX, 0};
    for (Ext80 x : v)
        if ((x < 0) == negative && x != 0 && std::isfinite(x)) {
            r.lo = std::min(r.lo, std::fabs(x));
            r.hi = std::max(r.hi, std::fabs(x));
        }
    if (r.hi == 0) r = {1, 2};
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const long long n = argc > 1 ? std::atoll(argv[1]) : 100000000LL;
    const int threads = argc > 2 ? std::atoi(argv[2]) : 2;
    const unsigned long long seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 19;
    const bool allTiers = argc > 4 && std::strcmp(argv[4], "all") == 0;
    if (allTiers && threads != 1) {
        std::fprintf(stderr, "all tiers: one thread only (run one process per seed)\n");
        return 2;
    }
    std::vector<crmath::Tier> tiers;
    if (allTiers) {
        for (crmath::Tier t : {crmath::Tier::Integer, crmath::Tier::Sse2, crmath::Tier::Avx2, crmath::Tier::Avx512})
            if (crmath::TierAvailable(t)) tiers.push_back(t);
    } else if (argc > 4) {
        const std::pair<const char*, crmath::Tier> names[] = {{"integer", crmath::Tier::Integer},
                                                              {"sse2", crmath::Tier::Sse2},
                                                              {"avx2", crmath::Tier::Avx2},
                                                              {"avx512", crmath::Tier::Avx512}};
        bool taken = false;
        for (const auto& [name, tier] : names)
            if (std::strcmp(argv[4], name) == 0) taken = crmath::UseTier(tier);
        if (!taken) {
            std::fprintf(stderr, "no such first tier on this processor: %s\n", argv[4]);
            return 2;
        }
    }

    // The law on real runs.
    std::vector<Ext80> ln, exp;
    StepSwitches sw;
    RecordLawArguments(EasySquareState(0.01L), sw, 200, ln, exp);
    RecordLawArguments(LatticeState(0.002L), sw, 3, ln, exp);
    sw.Rovozivu = true;
    RecordLawArguments(LatticeState(0.002L), sw, 2, ln, exp);
    long long lawSlow = 0, lawInteger = 0, lawBad = 0;
    auto lawCheck = [&](const std::vector<Ext80>& xs, Ext80 (*one)(Ext80),
                        void (*many)(const Ext80*, Ext80*, std::size_t, crmath::Path*), Ext80 (*mpfr)(Ext80)) {
        std::vector<Ext80> ys(xs.size()), wants(xs.size());
        std::vector<crmath::Path> paths(xs.size());
        for (std::size_t k = 0; k < xs.size(); ++k) wants[k] = mpfr(xs[k]);
        const crmath::Tier before = crmath::TierInUse();
        for (std::size_t r = 0; r < (allTiers ? tiers.size() : 1); ++r) {
            if (allTiers) crmath::UseTier(tiers[r]);
            many(xs.data(), ys.data(), xs.size(), paths.data());
            for (std::size_t k = 0; k < xs.size(); ++k) {
                lawSlow += paths[k] == crmath::Path::Slow;
                lawInteger += paths[k] == crmath::Path::Fast;
                lawBad += !SameBits(ys[k], wants[k]) || !SameBits(one(xs[k]), wants[k]);
            }
        }
        crmath::UseTier(before);
    };
    lawCheck(ln, crmath::Ln, crmath::Ln, MpfrLn);
    lawCheck(exp, crmath::Exp, crmath::Exp, MpfrExp);
    const Ranges R{MagnitudeRange(ln, false), MagnitudeRange(exp, true), MagnitudeRange(exp, false)};
    if (allTiers) std::printf("tiers: %zu, each checked below\n", tiers.size());
    else std::printf("first tier: %s\n", crmath::TierName(crmath::TierInUse()));
    std::printf("law runs (every tier checked): %zu Ln and %zu Exp calls, integer tier %lld, MPFR %lld, mismatches %lld\n", ln.size(),
                exp.size(), lawInteger, lawSlow, lawBad);
    std::printf("law ranges: Ln [%Lg, %Lg], Exp [-%Lg, -%Lg] and [%Lg, %Lg]\n", R.ln.lo, R.ln.hi, R.expNeg.hi,
                R.expNeg.lo, R.expPos.lo, R.expPos.hi);
    std::fflush(stdout);

    struct Counts {
        long long bad = 0, byTier[4] = {0, 0, 0, 0};  // Special, Wide, Fast, Slow
    };
    std::atomic<long long> done{0};
    const std::size_t runCount = allTiers ? tiers.size() : 1;
    std::vector<Counts> lnAll(runCount), expAll(runCount);
    std::mutex lock;
    auto report = [&](const char* f, Ext80 x, Ext80 y, Ext80 want, const char* how) {
        std::lock_guard<std::mutex> hold(lock);
        std::printf("MISMATCH %s(%La) = %La %s, MPFR %La\n", f, x, y, how, want);
    };
    // One chunk of arguments of one function, all at once (which also tells
    // the tier that decided each) and one by one.
    auto check = [&](const std::vector<Ext80>& xs, std::vector<Ext80>& ys, const std::vector<Ext80>& wants,
                     Ext80 (*one)(Ext80), void (*many)(const Ext80*, Ext80*, std::size_t, crmath::Path*),
                     const char* name, Counts& c) {
        std::vector<crmath::Path> paths(xs.size());
        many(xs.data(), ys.data(), xs.size(), paths.data());
        for (std::size_t k = 0; k < xs.size(); ++k) {
            const Ext80 y = one(xs[k]), want = wants[k];
            ++c.byTier[static_cast<int>(paths[k])];
            if (!SameBits(y, want) || !SameBits(ys[k], want)) {
                ++c.bad;
                report(name, xs[k], SameBits(y, want) ? ys[k] : y, want, SameBits(y, want) ? "all at once" : "one call");
            }
        }
    };
    auto work = [&](int t) {
        std::mt19937_64 g(seed * 1000003 + t);
        const long long mine = n / threads + (t < n % threads ? 1 : 0);
        constexpr long long kChunk = 1 << 10;
        const std::size_t runs = allTiers ? tiers.size() : 1;
        std::vector<Counts> lc(runs), ec(runs);
        std::vector<Ext80> lx, ly, ex, ey, lw, ew;
        for (long long k = 0; k < mine; k += kChunk) {
            const long long m = std::min(kChunk, mine - k);
            lx.resize(m);
            ly.resize(m);
            ex.resize(m);
            ey.resize(m);
            lw.resize(m);
            ew.resize(m);
            for (long long a = 0; a < m; ++a) {
                lx[a] = LnArgument(g, R, k + a);
                ex[a] = ExpArgument(g, R, k + a);
                lw[a] = MpfrLn(lx[a]);
                ew[a] = MpfrExp(ex[a]);
            }
            for (std::size_t r = 0; r < runs; ++r) {
                if (allTiers) crmath::UseTier(tiers[r]);
                check(lx, ly, lw, crmath::Ln, crmath::Ln, "Ln", lc[r]);
                check(ex, ey, ew, crmath::Exp, crmath::Exp, "Exp", ec[r]);
            }
            const long long before = done.fetch_add(m);
            if ((before + m) / 0x100000 != before / 0x100000) {
                std::lock_guard<std::mutex> hold(lock);
                std::printf("progress: %lld arguments per function\n", before + m);
                std::fflush(stdout);
            }
        }
        std::lock_guard<std::mutex> hold(lock);
        for (std::size_t r = 0; r < runs; ++r)
            for (auto [from, to] : {std::pair{&lc[r], &lnAll[r]}, std::pair{&ec[r], &expAll[r]}}) {
                to->bad += from->bad;
                for (int i = 0; i < 4; ++i) to->byTier[i] += from->byTier[i];
            }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work, t);
    for (auto& th : pool) th.join();
    long long bad = 0;
    for (std::size_t r = 0; r < runCount; ++r) {
        std::printf("first tier: %s\n", crmath::TierName(allTiers ? tiers[r] : crmath::TierInUse()));
        for (auto [name, c] : {std::pair{"Ln", &lnAll[r]}, std::pair{"Exp", &expAll[r]}}) {
            std::printf("%s: %lld arguments, %lld mismatches; special %lld, double-double %lld, integer %lld, MPFR %lld\n",
                        name, n, c->bad, c->byTier[0], c->byTier[1], c->byTier[2], c->byTier[3]);
            bad += c->bad;
        }
    }
    return bad + lawBad == 0 ? 0 : 1;
}
