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

// Takes the integer tier first for one scope, as a processor without AVX2
// and FMA does.
struct IntegerTierFirst {
    IntegerTierFirst() { crmath::UseWideTier(false); }
    ~IntegerTierFirst() { crmath::UseWideTier(true); }
};

using Many = void (*)(const Ext80*, Ext80*, std::size_t);

// Every argument against MPFR, one call each (by default the functions
// themselves, or the law's checked operations) and all at once, the latter
// also with the integer tier first; the first few mismatches are listed.
void ExpectAllMatch(const std::vector<Ext80>& lnArgs, const std::vector<Ext80>& expArgs, const char* what,
                    Ext80 (*ln)(Ext80) = crmath::Ln, Ext80 (*exp)(Ext80) = crmath::Exp) {
    int shown = 0;
    auto check = [&](const std::vector<Ext80>& args, Ext80 (*one)(Ext80), Many many, Ext80 (*mpfr)(Ext80),
                     const char* name) {
        std::vector<Ext80> batch(args.size()), integerFirst(args.size());
        many(args.data(), batch.data(), args.size());
        {
            IntegerTierFirst only;
            many(args.data(), integerFirst.data(), args.size());
        }
        for (std::size_t k = 0; k < args.size(); ++k) {
            const Ext80 want = mpfr(args[k]);
            const Ext80 got[3] = {one(args[k]), batch[k], integerFirst[k]};
            const char* how[3] = {"one call", "all at once", "integer tier first"};
            for (int w = 0; w < 3; ++w)
                if (!SameBits(got[w], want) && shown++ < 5)
                    ADD_FAILURE() << what << ", " << how[w] << ": " << name << "(" << std::hexfloat << args[k]
                                  << ") = " << got[w] << ", MPFR " << want;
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
    std::vector<Ext80> ln, exp;
    int lnSlow = 0, expSlow = 0;
    for (int b = 20; b <= 70; ++b)
        for (long a = 1; a < 400; a += 2)
            for (int sign : {1, -1}) {
                const Ext80 x = sign * std::ldexp(static_cast<Ext80>(a), -b);
                crmath::Path path;
                crmath::Ln(1 + x, path);
                if (path == crmath::Path::Slow || path == crmath::Path::Fast) ln.push_back(1 + x);
                lnSlow += path == crmath::Path::Slow;
                crmath::Exp(x, path);
                if (path == crmath::Path::Slow || path == crmath::Path::Fast) exp.push_back(x);
                expSlow += path == crmath::Path::Slow;
            }
    if (crmath::WideTierInUse()) {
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

TEST(LnExp, SpecialValuesRaiseTheIeeeFlags) {
    struct Case {
        const char* name;
        Ext80 (*f)(Ext80);
        Ext80 x;
        int flag;         // the flag raised, 0 for none of the three
        const char* is;   // "nan", "-inf", "+inf", "+0" or "finite"
    };
    const Ext80 inf = HUGE_VALL, nan = std::nanl("");
    const Case cases[] = {
        {"ln -1", crmath::Ln, -1, FE_INVALID, "nan"},
        {"ln -denormal", crmath::Ln, -LDBL_TRUE_MIN, FE_INVALID, "nan"},
        {"ln -inf", crmath::Ln, -inf, FE_INVALID, "nan"},
        {"ln 0", crmath::Ln, 0.0L, FE_DIVBYZERO, "-inf"},
        {"ln -0", crmath::Ln, -0.0L, FE_DIVBYZERO, "-inf"},
        {"ln +inf", crmath::Ln, inf, 0, "+inf"},
        {"ln nan", crmath::Ln, nan, 0, "nan"},
        {"exp overflow", crmath::Exp, 11356.6L, FE_OVERFLOW, "+inf"},
        {"exp far overflow", crmath::Exp, 1e300L, FE_OVERFLOW, "+inf"},
        {"exp +inf", crmath::Exp, inf, 0, "+inf"},
        {"exp -inf", crmath::Exp, -inf, 0, "+0"},
        {"exp nan", crmath::Exp, nan, 0, "nan"},
        {"exp to zero", crmath::Exp, -1e300L, 0, "+0"},
        {"exp denormal", crmath::Exp, -11380.0L, 0, "finite"},
    };
    const int faults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
    for (const Case& c : cases) {
        // One call, and all at once with the case among ordinary arguments.
        const Many many = c.name[0] == 'l' ? Many(crmath::Ln) : Many(crmath::Exp);  // "ln ..." or "exp ..."
        std::vector<Ext80> xs(21, 0.75L), ys(21);
        xs[6] = c.x;
        for (bool together : {false, true}) {
            std::feclearexcept(FE_ALL_EXCEPT);
            Ext80 y;
            if (together) {
                many(xs.data(), ys.data(), xs.size());
                y = ys[6];
            } else {
                y = c.f(c.x);
            }
            EXPECT_EQ(std::fetestexcept(faults), c.flag) << c.name << (together ? ", all at once" : "");
            const std::string is = std::isnan(y) ? "nan" : y == -inf ? "-inf" : y == inf ? "+inf"
                                   : SameBits(y, 0.0L) ? "+0" : "finite";
            EXPECT_EQ(is, c.is) << c.name << (together ? ", all at once" : "");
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
