// Correctly rounded Ln and Exp of Ext80 values: the double-double tier
// (core/ln_exp_wide.cpp, four lanes where the processor has AVX2 and FMA,
// core/ln_exp_sse2.cpp, two lanes, on the others); then a fast path in
// 128-bit fixed-point integer arithmetic with a proven error bound and a
// rounding test, which also takes every lone Ln; and
// the exact MPFR slow path (core/ln_exp_slow.cpp) for the rare arguments
// the test cannot decide (about one in 2^34 at most).
//
// Fixed point: "Qn" is a signed or unsigned integer scaled by 2^-n; every
// product is rounded down, an error below one unit of its format.
//
// Exp(x), 2^-66 <= |x| < 11400. X = x in Q112 (exact, or truncated for
// |x| < 2^-48). k = nearest to x*256/ln2 (up to a tiny slip), q = floor(k/256),
// j = k mod 256, r = x - k*ln2/256 with ln2/256 known to 176 bits, so
// |r| < 2^-9.52 and r is off by at most 3*2^-112. Then
//   exp(x) = 2^q * T[j] * (1 + p),  T[j] = 2^(j/256) in Q124 (nearest),
//   p = r + r^2 (1/2 + r (1/6 + r t)),  t = sum_{n=4..9} r^(n-4)/n! in Q66.
// Error of p: the series cut after r^9 leaves < 2^-117; t is off by < 2^-65.3
// (coefficients and products in Q66, r in Q72), so 1/6 + r t by < 2^-74.3
// and p by r^3 * 2^-74.3 < 2^-102.8; the Q124 products add < 2^-122; the
// argument error adds 6*2^-112. M = T[j] (1 + p) in Q124, M in [0.998, 2),
// is off by less than 2*2^-102 + 2^-109 + 2^-123 < 2^-100.9: below 2^24
// units of Q124. The rounding test uses 2^26 units.
//
// Ln(x), x = m * 2^E, m in [1, 2). Take i = the first 8 bits of m after
// the point. For i = 1..254, c_i = a 16-bit approximation of
// 1/(1 + (i + 1/2)/256) and z = m c_i - 1 exactly; for i = 0, c = 1; for
// i = 255, c = 1/2 and E + 1 in place of E. So |z| < 2^-8, z is exact in
// Q124, and ln x = E ln2 - ln c_i + z P(z), P(z) = ln(1 + z)/z =
// sum_{n=0..12} (-z)^n/(n+1), which leaves < 2^-107.8. P's low part
// sum_{n>=5} in Q65 is off by < 2^-64.4, the four Q124 Horner steps above
// it divide that by 2^8 each: P is off by < 2^-103.5.
// - Near 1 (E = 0 with i = 0 or 255: x in [1 - 2^-9, 1 + 2^-8)) the result
//   is z P(z) formed with z normalised: relative error < 2^-103.4; the test
//   uses 2^-100 of the value.
// - Elsewhere |ln x| > 2^-9.01 and the sum is formed in Q112: E ln2 with
//   ln2 to 176 bits (< 1 unit), -ln c_i in Q124 (nearest), z P with
//   |z| 2^-103.5 (< 0.8 units), the truncation to Q112 (1 unit): < 3 units
//   of 2^-112, a relative error < 2^-101.4. The test uses 8 units.
//
// Rounding test: with the value v and the bound e, both v - e and v + e are
// rounded to 64 bits; when they agree, so does every value between them,
// the true one included. Ties cannot occur: ln x and exp x are
// transcendental except at x = 1 and x = 0, which are answered exactly.
// Denormal results of Exp (below about -11355) are rounded at the denormal
// grain with the same test.
#include "core/ln_exp.h"

#include <atomic>
#include <cstring>

#include "core/ln_exp_tables.h"
#include "core/ln_exp_wide.h"

namespace crmath {
namespace {

using detail::u128;
using detail::u64;
using i64 = std::int64_t;
using i128 = __int128;

using detail::kBias;
using detail::Parts;
using detail::Split;

// m * 2^(biased - kBias - 63): a normal value (m with its top bit set,
// 1 <= biased <= 0x7ffe) or, with biased 0, a denormal one or zero.
inline Ext80 Join(u64 m, int biased, bool neg) {
    Ext80 x = 0;
    const std::uint16_t se = static_cast<std::uint16_t>(biased | (neg ? 0x8000 : 0));
    std::memcpy(&x, &m, 8);
    std::memcpy(reinterpret_cast<char*>(&x) + 8, &se, 2);
    return x;
}

// Results that raise the matching IEEE flag.
Ext80 Overflowed() {
    volatile Ext80 big = LDBL_MAX;
    return big * big;
}
Ext80 Underflowed() {
    volatile Ext80 tiny = LDBL_TRUE_MIN;
    return tiny * tiny;
}
Ext80 DividedByZero() {
    volatile Ext80 zero = 0;
    return -1.0L / zero;
}
Ext80 Invalid() {
    volatile Ext80 zero = 0;
    return zero / zero;
}

// The inexact flag for a rounded result, and the underflow flag with it
// for a result rounded to a denormal or to zero: one SSE operation each.
inline Ext80 Inexact(Ext80 y) {
    double one = 1.0;
    asm volatile("addsd %1, %0" : "+x"(one) : "x"(0x1p-60));
    return y;
}
inline Ext80 Tiny(Ext80 y) {
    double tiny = 0x1p-1000;
    asm volatile("mulsd %0, %0" : "+x"(tiny));
    return y;
}

// An encoding the processor does not take as a number: an exponent field
// other than zero with the mantissa's integer bit clear (unnormals,
// pseudo-infinities and pseudo-NaNs). Such an operand is invalid.
inline bool Unsupported(const Parts& p) { return p.exp != 0 && !(p.m >> 63); }

inline int Clz128(u128 a) {
    const u64 hi = static_cast<u64>(a >> 64);
    return hi ? __builtin_clzll(hi) : 64 + __builtin_clzll(static_cast<u64>(a));
}

// The 256-bit product a * b as hi * 2^128 + lo.
inline void Mul256(u128 a, u128 b, u128& hi, u128& lo) {
    const u64 a0 = static_cast<u64>(a), a1 = static_cast<u64>(a >> 64);
    const u64 b0 = static_cast<u64>(b), b1 = static_cast<u64>(b >> 64);
    const u128 p00 = static_cast<u128>(a0) * b0, p01 = static_cast<u128>(a0) * b1;
    const u128 p10 = static_cast<u128>(a1) * b0, p11 = static_cast<u128>(a1) * b1;
    const u128 mid = (p00 >> 64) + static_cast<u64>(p01) + static_cast<u64>(p10);
    lo = (mid << 64) | static_cast<u64>(p00);
    hi = p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);
}

// floor(a * b / 2^124) for unsigned a * b < 2^252.
inline u128 MulShr124(u128 a, u128 b) {
    u128 hi, lo;
    Mul256(a, b, hi, lo);
    return (hi << 4) | (lo >> 124);
}

// floor(a * b / 2^124) for signed a, b whose product is below 2^251 in
// magnitude: the unsigned product of the two's complement patterns, less
// 2^128 times each operand whose partner is negative.
inline i128 MulQ124(i128 a, i128 b) {
    const u128 ua = static_cast<u128>(a), ub = static_cast<u128>(b);
    u128 hi, lo;
    Mul256(ua, ub, hi, lo);
    hi -= (ub & -static_cast<u128>(a < 0)) + (ua & -static_cast<u128>(b < 0));
    return static_cast<i128>((hi << 4) | (lo >> 124));
}

// round(2^s / d) at compile time.
constexpr i64 Recip(int s, u128 d) { return static_cast<i64>(((static_cast<u128>(1) << s) + d / 2) / d); }
constexpr u128 Fact(int n) { return n <= 1 ? 1 : n * Fact(n - 1); }
constexpr i128 Q124(u128 d) {
    return static_cast<i128>((((static_cast<u128>(1) << 124) + d / 2) / d));
}

struct Rounded {
    u64 m;   // top bit set
    int sh;  // value = m * 2^sh in the caller's scale
};

// Nearest 64-bit value, ties to even; a >= 2^64.
inline Rounded Round64(u128 a) {
    int sh = 64 - Clz128(a);  // bits below the 64 kept
    u64 m = static_cast<u64>(a >> sh);
    const u128 rem = a & ((static_cast<u128>(1) << sh) - 1);
    const u128 half = static_cast<u128>(1) << (sh - 1);
    if (rem > half || (rem == half && (m & 1))) {
        if (++m == 0) {
            m = u64{1} << 63;
            ++sh;
        }
    }
    return {m, sh};
}

// a / 2^at to the nearest integer, ties to even; 0 < at < 128, result < 2^64.
inline u64 RoundAt(u128 a, int at) {
    u64 m = static_cast<u64>(a >> at);
    const u128 rem = a & ((static_cast<u128>(1) << at) - 1);
    const u128 half = static_cast<u128>(1) << (at - 1);
    if (rem > half || (rem == half && (m & 1))) ++m;
    return m;
}

// The rounding test: true when every value within err of v rounds alike.
inline bool Decided(u128 v, u128 err, Rounded& out) {
    const Rounded a = Round64(v - err), b = Round64(v + err);
    out = a;
    return a.m == b.m && a.sh == b.sh;
}

// Takes the path for the callers that ask, nothing for the others.
struct NoTracker {
    NoTracker& operator=(Path) { return *this; }
};

// The slow path's results with the flags of a rounded result: underflow
// too where the result is below the least normal value.
Ext80 SlowExpFlagged(Ext80 x) {
    const Ext80 y = detail::SlowExp(x);
    return y < LDBL_MIN ? Tiny(y) : Inexact(y);
}
Ext80 SlowLnFlagged(Ext80 x) { return Inexact(detail::SlowLn(x)); }

template <class Tracker>
inline Ext80 ExpImpl(Ext80 x, Tracker& path) {
    const Parts p = Split(x);
    path = Path::Special;
    if (Unsupported(p)) return Invalid();
    if (p.exp == 0x7fff) {
        if (p.m << 1) return x + x;  // NaN
        return p.neg ? 0.0L : x;
    }
    if (p.exp < kBias - 66) return p.m ? Inexact(1.0L) : 1.0L;  // |x| < 2^-66: exp x rounds to 1
    if (x > 11357.0L) return Overflowed();
    if (x < -11400.0L) return Underflowed();  // below half the least denormal
    path = Path::Fast;

    const detail::Tables& T = detail::GetTables();
    const int shift = static_cast<int>(p.exp) - (kBias - 112 + 63);
    const u128 mag = shift >= 0 ? static_cast<u128>(p.m) << shift : static_cast<u128>(p.m >> -shift);
    const i128 X = p.neg ? -static_cast<i128>(mag) : static_cast<i128>(mag);  // Q112

    const i64 xh = static_cast<i64>(X >> 64);  // Q48
    const i64 k = static_cast<i64>((static_cast<i128>(xh) * static_cast<i128>(T.inv256) +
                                    (static_cast<i128>(1) << 101)) >> 102);
    const i128 R = X - static_cast<i128>(k) * static_cast<i128>(T.l256Hi) -
                   ((static_cast<i128>(k) * static_cast<i128>(T.l256Lo)) >> 64);  // Q112
    const int j = static_cast<int>(k & 255);
    const int q = static_cast<int>(k >> 8);

    const i128 r = R << 12;  // Q124
    const i64 r72 = static_cast<i64>(r >> 52);
    constexpr i64 kE[10] = {0, 0, 0, 0, Recip(66, Fact(4)), Recip(66, Fact(5)), Recip(66, Fact(6)),
                            Recip(66, Fact(7)), Recip(66, Fact(8)), Recip(66, Fact(9))};
    i64 t = kE[9];
    for (int n = 8; n >= 4; --n) t = kE[n] + static_cast<i64>((static_cast<i128>(r72) * t) >> 72);
    const i128 u = Q124(6) + ((static_cast<i128>(r72) * t) >> 14);
    const i128 v = Q124(2) + MulQ124(r, u);
    const i128 pr = r + MulQ124(r, MulQ124(r, v));
    const i128 Tj = static_cast<i128>(T.expT[j]);
    const u128 M = static_cast<u128>(Tj + MulQ124(Tj, pr));  // Q124, times 2^q

    Rounded out;
    if (!Decided(M, u128{1} << 26, out)) {
        path = Path::Slow;
        return SlowExpFlagged(x);
    }
    const int biased = out.sh - 124 + q + 63 + kBias;
    if (biased >= 0x7fff) return Overflowed();
    if (biased > 0) return Inexact(Join(out.m, biased, false));
    // A denormal result: M * 2^(q - 124) in units of the least denormal
    // 2^-16445, rounded at bit `at` of M.
    const int at = 124 - q - 16445;
    if (at >= 120) {
        path = Path::Slow;
        return SlowExpFlagged(x);
    }
    const u64 a = RoundAt(M - (u128{1} << 26), at), b = RoundAt(M + (u128{1} << 26), at);
    if (a != b) {
        path = Path::Slow;
        return SlowExpFlagged(x);
    }
    // 2^63 units is the least normal value, which the encoding gives too;
    // the value rounded to 64 bits is below it, so underflow is raised as
    // the processor raises it (tininess after rounding).
    return Tiny(Join(a, a >> 63 ? 1 : 0, false));
}

template <class Tracker>
inline Ext80 LnImpl(Ext80 x, Tracker& path) {
    const Parts p = Split(x);
    path = Path::Special;
    if (Unsupported(p)) return Invalid();
    if (p.exp == 0x7fff) {
        if (p.m << 1) return x + x;  // NaN
        return p.neg ? Invalid() : x;
    }
    if (p.m == 0) return DividedByZero();  // +-0
    if (p.neg) return Invalid();
    u64 m = p.m;
    int E;
    if (p.exp == 0) {  // denormal
        const int lz = __builtin_clzll(m);
        m <<= lz;
        E = 1 - kBias - lz;
    } else {
        E = static_cast<int>(p.exp) - kBias;
    }
    if (E == 0 && m == (u64{1} << 63)) return 0.0L;  // ln 1
    path = Path::Fast;

    const detail::Tables& T = detail::GetTables();
    const unsigned i = static_cast<unsigned>(m >> 55) & 255u;
    i128 Z;  // z in Q124, exact
    u128 L = 0;
    if (i == 0) {
        Z = static_cast<i128>(m - (u64{1} << 63)) << 61;
    } else if (i == 255) {
        Z = (static_cast<i128>(m) - (static_cast<i128>(1) << 64)) << 60;
        E += 1;
    } else {
        Z = (static_cast<i128>(static_cast<u128>(m) * T.lnC[i]) - (static_cast<i128>(1) << 79)) << 45;
        L = T.lnL[i];
    }

    // P(z) = ln(1 + z) / z.
    const i64 z71 = static_cast<i64>(Z >> 53);
    i64 t = Recip(65, 13);
    for (int n = 11; n >= 5; --n) t = Recip(65, n + 1) - static_cast<i64>((static_cast<i128>(z71) * t) >> 71);
    const i128 u4 = Q124(5) - ((static_cast<i128>(z71) * t) >> 12);
    const i128 u3 = Q124(4) - MulQ124(Z, u4);
    const i128 u2 = Q124(3) - MulQ124(Z, u3);
    const i128 u1 = Q124(2) - MulQ124(Z, u2);
    const i128 P = Q124(1) - MulQ124(Z, u1);

    Rounded out;
    if (E == 0 && (i == 0 || i == 255)) {
        // Near 1: z P(z) to full relative precision.
        const bool neg = Z < 0;
        const u128 zm = neg ? -static_cast<u128>(Z) : static_cast<u128>(Z);
        const int s = Clz128(zm) - 1;
        const u128 prod = MulShr124(zm << s, static_cast<u128>(P));  // times 2^(-124 - s)
        if (!Decided(prod, (prod >> 100) + 2, out)) {
            path = Path::Slow;
            return SlowLnFlagged(x);
        }
        return Inexact(Join(out.m, out.sh - 124 - s + 63 + kBias, neg));
    }
    const i128 S = static_cast<i128>(L) + MulQ124(Z, P);  // Q124
    const i128 V = static_cast<i128>(E) * static_cast<i128>(T.ln2Hi) +
                   ((static_cast<i128>(E) * static_cast<i128>(T.ln2Lo)) >> 64) + (S >> 12);  // Q112
    const bool neg = V < 0;
    const u128 vm = neg ? -static_cast<u128>(V) : static_cast<u128>(V);
    if (!Decided(vm, 8, out)) {
        path = Path::Slow;
        return SlowLnFlagged(x);
    }
    return Inexact(Join(out.m, out.sh - 112 + 63 + kBias, neg));
}

Tier Widest() {
    if (detail::Wide8Available()) return Tier::Avx512;
    if (detail::WideAvailable()) return Tier::Avx2;
    return Tier::Sse2;
}

// The tier in use unless a test or timing chooses another: the four-lane
// form where the processor has it, else the two-lane one. The eight-lane form gives the same bits
// and runs only when asked for (UseTier), as the tests and the sweep do
// wherever the processor has AVX-512.
Tier DefaultTier() { return detail::WideAvailable() ? Tier::Avx2 : Tier::Sse2; }

std::atomic<Tier> tierInUse{DefaultTier()};

// Each function's tiers: the double-double one for one argument and for a
// block of four or eight lanes, and the integer one (backed by MPFR). A
// lone Ln is as fast or faster in the integer tier (its chain of dependent
// operations is shorter), a lone Exp in the double-double one.
struct LnTiers {
    static constexpr bool kWideAlone = false;
    static unsigned Block2(const Ext80* x, Ext80* y, int n) { return detail::WideLnBlock2(x, y, n); }
    static unsigned Block4(const Ext80* x, Ext80* y, int n) { return detail::WideLnBlock(x, y, n); }
    static unsigned Block8(const Ext80* x, Ext80* y, int n) { return detail::WideLnBlock8(x, y, n); }
    template <class Tracker>
    static Ext80 Integer(Ext80 x, Tracker& path) { return LnImpl(x, path); }
};

struct ExpTiers {
    static constexpr bool kWideAlone = true;
    static bool Wide(Ext80 x, Ext80& y) { return detail::WideExp1(x, y); }
    static unsigned Block2(const Ext80* x, Ext80* y, int n) { return detail::WideExpBlock2(x, y, n); }
    static unsigned Block4(const Ext80* x, Ext80* y, int n) { return detail::WideExpBlock(x, y, n); }
    static unsigned Block8(const Ext80* x, Ext80* y, int n) { return detail::WideExpBlock8(x, y, n); }
    template <class Tracker>
    static Ext80 Integer(Ext80 x, Tracker& path) { return ExpImpl(x, path); }
};

template <class F, class Tracker>
inline Ext80 Chain(Ext80 x, Tracker& path) {
    if constexpr (F::kWideAlone) {
        Ext80 y;
        const Tier tier = tierInUse.load(std::memory_order_relaxed);
        if ((tier == Tier::Avx2 || tier == Tier::Avx512) && F::Wide(x, y)) {
            path = Path::Wide;
            return y;
        }
    }
    return F::Integer(x, path);
}

template <class F>
Ext80 One(Ext80 x) {
    NoTracker path;
    return Chain<F>(x, path);
}

// Writes nothing where paths is null.
struct PathAt {
    Path* paths;
    std::size_t k;
    PathAt& operator=(Path p) {
        if (paths) paths[k] = p;
        return *this;
    }
};

// A block at a time through the double-double tier, the rest one by one.
template <class F>
void Many(const Ext80* x, Ext80* y, std::size_t n, Path* paths) {
    constexpr std::size_t B = detail::kWideBlock;
    const Tier tier = tierInUse.load(std::memory_order_relaxed);
    if (tier == Tier::Integer) {
        for (std::size_t k = 0; k < n; ++k) {
            PathAt path{paths, k};
            y[k] = F::Integer(x[k], path);
        }
        return;
    }
    for (std::size_t k = 0; k < n; k += B) {
        const int w = static_cast<int>(n - k < B ? n - k : B);
        const unsigned done = tier == Tier::Avx512 ? F::Block8(x + k, y + k, w)
                              : tier == Tier::Avx2 ? F::Block4(x + k, y + k, w)
                                                   : F::Block2(x + k, y + k, w);
        if (done == (1u << w) - 1 && !paths) continue;
        for (int a = 0; a < w; ++a) {
            PathAt path{paths, k + a};
            if ((done >> a) & 1)
                path = y[k + a] == 0 ? Path::Special : Path::Wide;  // Exp's +0 for x <= -2^14: no kernel
            else
                y[k + a] = F::Integer(x[k + a], path);
        }
    }
}

}  // namespace

Ext80 Ln(Ext80 x, Path& path) { return Chain<LnTiers>(x, path); }
Ext80 Exp(Ext80 x, Path& path) { return Chain<ExpTiers>(x, path); }
Ext80 Ln(Ext80 x) { return One<LnTiers>(x); }
Ext80 Exp(Ext80 x) { return One<ExpTiers>(x); }
void Ln(const Ext80* x, Ext80* y, std::size_t n) { Many<LnTiers>(x, y, n, nullptr); }
void Exp(const Ext80* x, Ext80* y, std::size_t n) { Many<ExpTiers>(x, y, n, nullptr); }
void Ln(const Ext80* x, Ext80* y, std::size_t n, Path* paths) { Many<LnTiers>(x, y, n, paths); }
void Exp(const Ext80* x, Ext80* y, std::size_t n, Path* paths) { Many<ExpTiers>(x, y, n, paths); }

bool TierAvailable(Tier t) {
    switch (t) {
        case Tier::Integer: return true;
        case Tier::Sse2: return true;
        case Tier::Avx2: return detail::WideAvailable();
        case Tier::Avx512: return detail::Wide8Available();
    }
    return false;
}

bool UseTier(Tier t) {
    if (!TierAvailable(t)) return false;
    tierInUse.store(t);
    return true;
}

Tier TierInUse() { return tierInUse.load(); }
Tier WidestTier() { return Widest(); }

const char* TierName(Tier t) {
    switch (t) {
        case Tier::Integer: return "integer";
        case Tier::Sse2: return "double-double, SSE2";
        case Tier::Avx2: return "double-double, AVX2 and FMA";
        case Tier::Avx512: return "double-double, AVX-512";
    }
    return "?";
}

Ext80 SlowLn(Ext80 x) { return detail::SlowLn(x); }
Ext80 SlowExp(Ext80 x) { return detail::SlowExp(x); }

}  // namespace crmath
