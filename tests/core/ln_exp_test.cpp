// The correctly rounded Ln and Exp against MPFR (64 bits, the Ext80
// exponent range, denormals): edge arguments, random arguments over each
// whole domain, the arguments the literal law passes on real runs, and
// arguments where the fast path's rounding test cannot decide; then the
// special values, IEEE flags and the checked faults of the law; and the
// spiral figure's sine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/law.h"
#include "core/ln_exp.h"
#include "figures/figures.h"
#include "support/mpfr_oracle.h"
#include "support/sample_states.h"

namespace {

// Takes the given first tier for one scope.
struct TierFor {
    explicit TierFor(crmath::Tier t) : before(crmath::TierInUse()), ok(crmath::UseTier(t)) {}
    ~TierFor() { crmath::UseTier(before); }
    crmath::Tier before;
    bool ok;
};

// Every first tier this processor runs: the integer one, the two-lane,
// four-lane and eight-lane double-double forms.
std::vector<crmath::Tier> Tiers() {
    std::vector<crmath::Tier> out;
    for (crmath::Tier t : {crmath::Tier::Integer, crmath::Tier::Sse2, crmath::Tier::Avx2, crmath::Tier::Avx512})
        if (crmath::TierAvailable(t)) out.push_back(t);
    return out;
}

using Many = void (*)(const Ext80*, Ext80*, std::size_t);

// Every argument against MPFR, in every first tier one call each (by
// default the functions themselves, or the law's checked operations) and
// all at once; the first few mismatches are listed.
void ExpectAllMatch(const std::vector<Ext80>& lnArgs, const std::vector<Ext80>& expArgs, const char* what,
                    Ext80 (*ln)(Ext80) = crmath::Ln, Ext80 (*exp)(Ext80) = crmath::Exp) {
    int shown = 0;
    auto check = [&](const std::vector<Ext80>& args, Ext80 (*one)(Ext80), Many many, Ext80 (*mpfr)(Ext80),
                     const char* name) {
        std::vector<Ext80> want(args.size()), batch(args.size());
        for (std::size_t k = 0; k < args.size(); ++k) want[k] = mpfr(args[k]);
        for (crmath::Tier tier : Tiers()) {
            TierFor use(tier);
            many(args.data(), batch.data(), args.size());
            for (std::size_t k = 0; k < args.size(); ++k) {
                const Ext80 got[2] = {one(args[k]), batch[k]};
                for (int w = 0; w < 2; ++w)
                    if (!SameBits(got[w], want[k]) && shown++ < 5)
                        ADD_FAILURE() << what << ", " << (w ? "all at once" : "one call") << ", tier "
                                      << crmath::TierName(tier) << ": " << name << "(" << std::hexfloat << args[k]
                                      << ") = " << got[w] << ", MPFR " << want[k];
            }
        }
    };
    check(lnArgs, ln, crmath::Ln, MpfrLn, "Ln");
    check(expArgs, exp, crmath::Exp, MpfrExp, "Exp");
}

// x and its k nearest neighbours on each side.
void AddAround(std::vector<Ext80>& v, Ext80 x, int k) {
    Ext80 up = x, down = x;
    v.push_back(x);
    for (int n = 0; n < k; ++n) {
        up = std::nextafter(up, LDBL_MAX);
        down = std::nextafter(down, -LDBL_MAX);
        v.push_back(up);
        v.push_back(down);
    }
}

// Random Ext80 with a uniformly random 64-bit mantissa and a binary
// exponent uniform in [lo, hi] (denormals below -16382).
Ext80 RandomMagnitude(std::mt19937_64& g, int lo, int hi) {
    const std::uint64_t m = g() | (std::uint64_t{1} << 63);
    const int e = std::uniform_int_distribution<int>(lo, hi)(g);
    return std::ldexp(static_cast<Ext80>(m), e - 63);
}

}  // namespace

TEST(LnExp, EdgeArgumentsMatchMpfr) {
    std::vector<Ext80> ln, exp;
    // Ln: denormals, the smallest and largest, around 1 and the bucket
    // edges of the reduction, powers of two.
    for (Ext80 x : {LDBL_TRUE_MIN, 2 * LDBL_TRUE_MIN, 3 * LDBL_TRUE_MIN, LDBL_MIN / 3, LDBL_MIN, LDBL_MAX}) AddAround(ln, x, 3);
    AddAround(ln, 1.0L, 40);
    for (Ext80 x : {1 + 0x1p-8L, 1 + 0x1p-7L, 1 - 0x1p-9L, 1 - 0x1p-8L, 2 - 0x1p-8L, 1.5L, 0.5L, 2.0L, 0x1p-16382L,
                    0x1p16383L, 0x1p-16000L, 10.0L, 0.1L})
        AddAround(ln, x, 3);
    // Exp: 0, tiny arguments, the overflow threshold, where results become
    // denormal and where they round to zero.
    for (Ext80 x : {0.0L, LDBL_TRUE_MIN, -LDBL_TRUE_MIN, 0x1p-66L, -0x1p-66L, 0x1p-65L, -0x1p-65L, 0x1p-64L, -0x1p-64L})
        AddAround(exp, x, 2);
    const Ext80 overflowAt = MpfrAt256(mpfr_log, 1, -16384);   // ln 2^16384
    const Ext80 denormalAt = MpfrAt256(mpfr_log, 1, 16382);    // ln 2^-16382
    const Ext80 zeroAt = MpfrAt256(mpfr_log, 1, 16446);        // ln 2^-16446
    const Ext80 leastAt = MpfrAt256(mpfr_log, 1, 16445);       // ln 2^-16445
    for (Ext80 x : {overflowAt, denormalAt, zeroAt, leastAt, -11400.0L, 11357.0L, -11355.0L}) AddAround(exp, x, 20);
    for (Ext80 x : {1.0L, -1.0L, 0.5L, 0x1p-9L, -0x1p-9L, 0x1p13L, -0x1p13L}) AddAround(exp, x, 3);
    ExpectAllMatch(ln, exp, "edge");

    EXPECT_TRUE(SameBits(crmath::Ln(1.0L), 0.0L));  // +0, not -0
    EXPECT_TRUE(SameBits(crmath::Exp(0.0L), 1.0L));
    EXPECT_TRUE(SameBits(crmath::Exp(-0.0L), 1.0L));
    EXPECT_TRUE(SameBits(crmath::Exp(-11400.5L), 0.0L));
}

TEST(LnExp, RandomArgumentsOverEachWholeDomainMatchMpfr) {
    std::mt19937_64 g(20261217);
    std::vector<Ext80> ln, exp;
    for (int k = 0; k < 60000; ++k) {
        ln.push_back(RandomMagnitude(g, -16445, 16383));  // every binade, denormals too
        ln.push_back(RandomMagnitude(g, -3, 3));          // the binades where ln changes sign
        const Ext80 e = RandomMagnitude(g, -70, 13);     // |x| from 2^-70 to 2^14
        exp.push_back(g() & 1 ? e : -e);
        exp.push_back(std::uniform_real_distribution<double>(-11410, 11360)(g) +
                      std::ldexp(static_cast<Ext80>(g() >> 11), -53 - 12));  // uniform over the domain
    }
    ExpectAllMatch(ln, exp, "random");
}

TEST(LnExp, ArgumentsOfTheLawOnRealRunsMatchMpfr) {
    std::vector<Ext80> ln, exp;
    StepSwitches sw;
    RecordLawArguments(EasySquareState(0.01L), sw, 40, ln, exp);
    sw.Rovozivu = true;
    RecordLawArguments(LatticeState(0.002L), sw, 1, ln, exp);
    // The three components repeat every radial argument: keep each once.
    for (std::vector<Ext80>* v : {&ln, &exp}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end(), SameBits), v->end());
    }
    ASSERT_GT(ln.size(), 1000u);
    ASSERT_GT(exp.size(), 1000u);
    ExpectAllMatch(ln, exp, "law", chk::Ln, chk::Exp);
}

// Where a tier's bound cannot decide: ln(1 + z) and exp(x) for z and x with
// few significant bits, whose first two or three series terms land exactly
// on a midpoint between Ext80 values. Those the double-double tier leaves
// to the integer tier, and those that reach MPFR, are both found.
TEST(LnExp, ArgumentsTheFastTiersCannotDecideMatchMpfr) {
    std::vector<Ext80> lnAll, expAll;
    for (int b = 20; b <= 70; ++b)
        for (long a = 1; a < 400; a += 2)
            for (int sign : {1, -1}) {
                const Ext80 x = sign * std::ldexp(static_cast<Ext80>(a), -b);
                lnAll.push_back(1 + x);
                expAll.push_back(x);
            }
    // The paths of the widest first tier's calls for many arguments.
    auto undecided = [](const std::vector<Ext80>& xs, void (*f)(const Ext80*, Ext80*, std::size_t, crmath::Path*),
                        int& slow) {
        std::vector<Ext80> ys(xs.size()), out;
        std::vector<crmath::Path> paths(xs.size());
        f(xs.data(), ys.data(), xs.size(), paths.data());
        for (std::size_t k = 0; k < xs.size(); ++k)
            if (paths[k] == crmath::Path::Slow || paths[k] == crmath::Path::Fast) out.push_back(xs[k]);
        slow = static_cast<int>(std::count(paths.begin(), paths.end(), crmath::Path::Slow));
        return out;
    };
    int lnSlow = 0, expSlow = 0;
    const std::vector<Ext80> ln = undecided(lnAll, crmath::Ln, lnSlow);
    const std::vector<Ext80> exp = undecided(expAll, crmath::Exp, expSlow);
    if (crmath::TierInUse() != crmath::Tier::Integer) {
        EXPECT_GT(ln.size(), static_cast<std::size_t>(lnSlow)) << "no Ln argument left by the double-double tier";
        EXPECT_GT(exp.size(), static_cast<std::size_t>(expSlow)) << "no Exp argument left by the double-double tier";
    }
    ASSERT_GT(lnSlow, 0) << "the search found no undecided Ln argument";
    ASSERT_GT(expSlow, 0) << "the search found no undecided Exp argument";
    ExpectAllMatch(ln, exp, "undecided");
}

// The step's worker threads may reach the slow path together; it sets its
// own exponent range per thread and must not disturb another's result.
TEST(LnExp, SlowPathFromTwoThreadsAtOnceMatchesMpfr) {
    std::vector<Ext80> args;  // ln(1 + z) for z with few bits: many are undecided
    for (int b = 30; b <= 64; ++b)
        for (long a = 1; a < 100; a += 2) args.push_back(1 - std::ldexp(static_cast<Ext80>(a), -b));
    std::vector<Ext80> want;
    for (Ext80 x : args) want.push_back(MpfrLn(x));
    int bad[2] = {0, 0};
    auto run = [&](int t) {
        for (int rep = 0; rep < 20; ++rep)
            for (std::size_t k = 0; k < args.size(); ++k) bad[t] += !SameBits(crmath::Ln(args[k]), want[k]);
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    bool slow = false;  // some of the arguments do reach the slow path
    for (Ext80 x : args) {
        crmath::Path path;
        crmath::Ln(x, path);
        slow = slow || path == crmath::Path::Slow;
    }
    EXPECT_TRUE(slow);
    EXPECT_EQ(bad[0] + bad[1], 0);
}

// An Ext80 from its sign-and-exponent word and its mantissa word.
Ext80 Encoded(std::uint16_t se, std::uint64_t m) {
    Ext80 x = 0;
    std::memcpy(&x, &m, 8);
    std::memcpy(reinterpret_cast<char*>(&x) + 8, &se, 2);
    return x;
}

// Every IEEE flag, exactly: inexact only for inexact results, underflow
// for Exp results rounded to a denormal or to zero, invalid for the
// encodings the processor does not take as numbers (integer bit clear with
// a non-zero exponent). The same flags and bits one call at a time and in
// blocks, where every other argument has an exact result and raises
// nothing, in every first tier.
TEST(LnExp, EveryPathRaisesExactlyTheFlagsOfOneCall) {
    struct Case {
        const char* name;
        bool ln;
        Ext80 x;
        int flags;       // all that are raised
        const char* is;  // "nan", "-inf", "+inf", "+0", "1", "denormal" or "normal"
    };
    const Ext80 inf = HUGE_VALL, nan = std::nanl("");
    const int none = 0, inexact = FE_INEXACT, under = FE_UNDERFLOW | FE_INEXACT, over = FE_OVERFLOW | FE_INEXACT;
    const Case cases[] = {
        {"ln 1", true, 1.0L, none, "+0"},
        {"ln 2", true, 2.0L, inexact, "normal"},
        {"ln 0.75", true, 0.75L, inexact, "normal"},
        {"ln 1 + 2^-63", true, 1 + 0x1p-63L, inexact, "normal"},
        {"ln 1 - 2^-64", true, 1 - 0x1p-64L, inexact, "normal"},
        {"ln least denormal", true, LDBL_TRUE_MIN, inexact, "normal"},
        {"ln pseudo-denormal", true, Encoded(0, 0x8000000000000001ull), inexact, "normal"},
        {"ln +inf", true, inf, none, "+inf"},
        {"ln nan", true, nan, none, "nan"},
        {"ln signalling nan", true, Encoded(0x7fff, 0xa000000000000000ull), FE_INVALID, "nan"},
        {"ln -1", true, -1.0L, FE_INVALID, "nan"},
        {"ln -denormal", true, -LDBL_TRUE_MIN, FE_INVALID, "nan"},
        {"ln -inf", true, -inf, FE_INVALID, "nan"},
        {"ln 0", true, 0.0L, FE_DIVBYZERO, "-inf"},
        {"ln -0", true, -0.0L, FE_DIVBYZERO, "-inf"},
        {"ln unnormal", true, Encoded(0x4000, 0x4000000000000000ull), FE_INVALID, "nan"},
        {"ln unnormal zero", true, Encoded(0x3fff, 0), FE_INVALID, "nan"},
        {"ln pseudo-infinity", true, Encoded(0x7fff, 0), FE_INVALID, "nan"},
        {"ln pseudo-nan", true, Encoded(0x7fff, 0x4000000000000000ull), FE_INVALID, "nan"},
        {"exp 0", false, 0.0L, none, "1"},
        {"exp -0", false, -0.0L, none, "1"},
        {"exp 2^-70", false, 0x1p-70L, inexact, "1"},
        {"exp -2^-70", false, -0x1p-70L, inexact, "1"},
        {"exp least denormal", false, LDBL_TRUE_MIN, inexact, "1"},
        {"exp 1", false, 1.0L, inexact, "normal"},
        {"exp -0.5", false, -0.5L, inexact, "normal"},
        {"exp +inf", false, inf, none, "+inf"},
        {"exp -inf", false, -inf, none, "+0"},
        {"exp nan", false, nan, none, "nan"},
        {"exp signalling nan", false, Encoded(0x7fff, 0xa000000000000000ull), FE_INVALID, "nan"},
        {"exp overflow", false, 11356.6L, over, "+inf"},
        {"exp 2^14", false, 0x1p14L, over, "+inf"},
        {"exp far overflow", false, 1e300L, over, "+inf"},
        {"exp denormal", false, -11380.0L, under, "denormal"},
        {"exp -11400 to zero", false, -11400.0L, under, "+0"},
        {"exp -11400.5 to zero", false, -11400.5L, under, "+0"},
        {"exp -20000 to zero", false, -20000.0L, under, "+0"},
        {"exp -1e300 to zero", false, -1e300L, under, "+0"},
        {"exp unnormal c013:0", false, Encoded(0xc013, 0), FE_INVALID, "nan"},
        {"exp unnormal c013:4000..", false, Encoded(0xc013, 0x4000000000000000ull), FE_INVALID, "nan"},
        {"exp unnormal 4003:4000..", false, Encoded(0x4003, 0x4000000000000000ull), FE_INVALID, "nan"},
        {"exp pseudo-infinity", false, Encoded(0x7fff, 0), FE_INVALID, "nan"},
        {"exp negative pseudo-infinity", false, Encoded(0xffff, 0), FE_INVALID, "nan"},
    };
    auto kind = [&](Ext80 y) -> std::string {
        if (std::isnan(y)) return "nan";
        if (y == -inf) return "-inf";
        if (y == inf) return "+inf";
        if (SameBits(y, 0.0L)) return "+0";
        if (y == 1) return "1";
        return std::fpclassify(y) == FP_SUBNORMAL ? "denormal" : "normal";
    };
    for (crmath::Tier tier : Tiers()) {
        TierFor use(tier);
        for (const Case& c : cases) {
            const std::string where = std::string(c.name) + ", tier " + crmath::TierName(tier);
            std::feclearexcept(FE_ALL_EXCEPT);
            const Ext80 one = c.ln ? crmath::Ln(c.x) : crmath::Exp(c.x);
            EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), c.flags) << where << ", one call";
            EXPECT_EQ(kind(one), c.is) << where;
            // Blocks of 1, 16, 21 (a whole block and a part) and 40 (the case
            // twice) among arguments with exact results.
            const Ext80 exact = c.ln ? 1.0L : 0.0L;
            const Many many = c.ln ? Many(crmath::Ln) : Many(crmath::Exp);
            struct Block {
                std::size_t n;
                std::vector<std::size_t> at;
            };
            for (const Block& b : {Block{1, {0}}, Block{16, {5}}, Block{21, {18}}, Block{40, {3, 33}}}) {
                std::vector<Ext80> xs(b.n, exact), ys(b.n);
                for (std::size_t k : b.at) xs[k] = c.x;
                std::feclearexcept(FE_ALL_EXCEPT);
                many(xs.data(), ys.data(), b.n);
                EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), c.flags) << where << ", block of " << b.n;
                for (std::size_t k : b.at) EXPECT_TRUE(SameBits(ys[k], one)) << where << ", block of " << b.n;
            }
        }
    }
}

TEST(LnExp, CheckedOperationsFaultAsTheLawDoes) {
    struct Case {
        const char* name;
        Ext80 (*f)(Ext80);
        Ext80 x;
        const char* message;  // nullptr: no fault
    };
    const Case cases[] = {
        {"ln of a negative number", chk::Ln, -0.5L, "Invalid floating point operation"},
        {"ln of infinity", chk::Ln, HUGE_VALL, "Invalid floating point operation"},
        {"ln of nan", chk::Ln, std::nanl(""), "Invalid floating point operation"},
        {"ln of zero", chk::Ln, 0.0L, "Floating point division by zero"},
        {"exp overflow", chk::Exp, 11357.0L, "Floating point overflow"},
        {"exp of nan", chk::Exp, std::nanl(""), "Invalid floating point operation"},
        {"exp underflow", chk::Exp, -11500.0L, nullptr},
        {"power of zero", [](Ext80 x) { return Power(x, 2); }, 0.0L, "Floating point division by zero"},
        {"power of a negative base", [](Ext80 x) { return Power(x, 2); }, -2.0L, "Invalid floating point operation"},
        {"power that overflows", [](Ext80 x) { return Power(x, -3000); }, 0.01L, "Floating point overflow"},
    };
    for (const Case& c : cases) {
        std::string got = "no fault";
        try {
            c.f(c.x);
        } catch (const FloatFault& f) {
            got = f.what();
        }
        EXPECT_EQ(got, c.message ? c.message : "no fault") << c.name;
    }
}

// The spiral figure's sine of the Ext80 nearest pi/3, correctly rounded.
TEST(CorrectlyRoundedConstants, SpiralSineIsMpfrsSineOfTheNearestThirdOfPi) {
    mpfr_t x, y;
    mpfr_init2(x, 64);
    mpfr_init2(y, 64);
    mpfr_const_pi(y, MPFR_RNDN);
    mpfr_set_prec(x, 256);
    mpfr_const_pi(x, MPFR_RNDN);
    mpfr_div_ui(x, x, 3, MPFR_RNDN);
    mpfr_prec_round(x, 64, MPFR_RNDN);  // the Ext80 nearest pi/3
    EXPECT_TRUE(SameBits(mpfr_get_ld(x, MPFR_RNDN), 1.04719755119659774615L));
    mpfr_sin(y, x, MPFR_RNDN);
    EXPECT_TRUE(SameBits(mpfr_get_ld(y, MPFR_RNDN), kSinThirdPi)) << std::hexfloat << mpfr_get_ld(y, MPFR_RNDN);
    mpfr_clear(x);
    mpfr_clear(y);
}
