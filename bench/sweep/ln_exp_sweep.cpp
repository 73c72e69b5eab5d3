// Long check of the correctly rounded Ln and Exp against MPFR (64 bits, the
// Ext80 exponent range, denormals). Usage: morvane1-ln-exp-sweep
// [arguments per function, default 100000000] [threads, default 2] [seed].
// First records the arguments the literal law passes on real runs (the easy
// square and the 60-taon lattice) and reports how often the slow path
// decides them; then draws arguments in four families per function: over
// the whole domain, near the sign change or around 0, over the law's ranges
// seen in the recorded runs, and with few significant bits near 1 (Ln) or
// 0 (Exp), where the fast path's rounding test fails most. Prints progress
// and, at the end, the count of arguments and of mismatches; exit status 1
// on any mismatch.
#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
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

    // The law on real runs.
    std::vector<Ext80> ln, exp;
    StepSwitches sw;
    RecordLawArguments(EasySquareState(0.01L), sw, 200, ln, exp);
    RecordLawArguments(LatticeState(0.002L), sw, 3, ln, exp);
    sw.Rovozivu = true;
    RecordLawArguments(LatticeState(0.002L), sw, 2, ln, exp);
    long long lawSlow = 0, lawBad = 0;
    for (Ext80 x : ln) {
        crmath::Path p;
        const Ext80 y = crmath::Ln(x, p);
        lawSlow += p == crmath::Path::Slow;
        lawBad += !SameBits(y, MpfrLn(x));
    }
    for (Ext80 x : exp) {
        crmath::Path p;
        const Ext80 y = crmath::Exp(x, p);
        lawSlow += p == crmath::Path::Slow;
        lawBad += !SameBits(y, MpfrExp(x));
    }
    const Ranges R{MagnitudeRange(ln, false), MagnitudeRange(exp, true), MagnitudeRange(exp, false)};
    std::printf("law runs: %zu Ln and %zu Exp calls, slow path %lld, mismatches %lld\n", ln.size(), exp.size(),
                lawSlow, lawBad);
    std::printf("law ranges: Ln [%Lg, %Lg], Exp [-%Lg, -%Lg] and [%Lg, %Lg]\n", R.ln.lo, R.ln.hi, R.expNeg.hi,
                R.expNeg.lo, R.expPos.lo, R.expPos.hi);
    std::fflush(stdout);

    std::atomic<long long> done{0}, lnBad{0}, expBad{0}, lnSlow{0}, expSlow{0};
    std::mutex printLock;
    auto work = [&](int t) {
        std::mt19937_64 g(seed * 1000003 + t);
        const long long mine = n / threads + (t < n % threads ? 1 : 0);
        long long bl = 0, be = 0, sl = 0, se = 0;
        for (long long k = 0; k < mine; ++k) {
            crmath::Path p;
            const Ext80 x = LnArgument(g, R, k);
            const Ext80 y = crmath::Ln(x, p);
            sl += p == crmath::Path::Slow;
            if (!SameBits(y, MpfrLn(x))) {
                ++bl;
                std::lock_guard<std::mutex> lock(printLock);
                std::printf("MISMATCH Ln(%La) = %La, MPFR %La\n", x, y, MpfrLn(x));
            }
            const Ext80 u = ExpArgument(g, R, k);
            const Ext80 v = crmath::Exp(u, p);
            se += p == crmath::Path::Slow;
            if (!SameBits(v, MpfrExp(u))) {
                ++be;
                std::lock_guard<std::mutex> lock(printLock);
                std::printf("MISMATCH Exp(%La) = %La, MPFR %La\n", u, v, MpfrExp(u));
            }
            if ((k & 0xfffff) == 0xfffff) {
                const long long d = done.fetch_add(0x100000) + 0x100000;
                std::lock_guard<std::mutex> lock(printLock);
                std::printf("progress: %lld arguments per function\n", d);
                std::fflush(stdout);
            }
        }
        done.fetch_add(mine & 0xfffff);
        lnBad += bl; expBad += be; lnSlow += sl; expSlow += se;
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work, t);
    for (auto& th : pool) th.join();
    std::printf("Ln: %lld arguments, %lld mismatches, %lld by the slow path\n", n, lnBad.load(), lnSlow.load());
    std::printf("Exp: %lld arguments, %lld mismatches, %lld by the slow path\n", n, expBad.load(), expSlow.load());
    return lnBad + expBad + lawBad == 0 ? 0 : 1;
}
