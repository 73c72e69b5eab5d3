// The first tier of the correctly rounded Ln and Exp for every x86-64
// processor: the double-double kernels of core/ln_exp_kernels.h over SSE2
// registers of two doubles, without a fused multiply-add (exact products by
// Dekker's splitting), sixteen arguments at a time, eight per kernel run as
// four registers side by side (more would not fit the sixteen registers). The arguments are split and the results rounded one at a time in
// plain integer and scalar code (SSE2 has no rounding to whole numbers nor
// 64-bit shifts and comparisons in its vector registers). Which arguments it
// takes, and its rounding test, are those of the AVX2 form
// (core/ln_exp_wide.cpp); the rest goes to the integer tier, so every
// result has the same bits whichever tier gives it.
#define MRV_DD_BASELINE

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "core/double_double.h"
#include "core/ln_exp_kernels.h"
#include "core/ln_exp_round.h"
#include "core/ln_exp_tables.h"
#include "core/ln_exp_wide.h"

namespace crmath::detail {

// Two doubles in an SSE2 register; a * b + c with two roundings.
typedef double V2 __attribute__((vector_size(16)));

template <>
struct Lane<V2> {
    static constexpr bool kFused = false;
    static constexpr int kWidth = 2;
    static MRV_INLINE V2 Load(const double* p) { return _mm_loadu_pd(p); }
    static MRV_INLINE void Store(double* p, V2 v) { _mm_storeu_pd(p, v); }
    static MRV_INLINE V2 Splat(double v) { return _mm_set1_pd(v); }
    static MRV_INLINE V2 Fma(V2 a, V2 b, V2 c) { return a * b + c; }
    static MRV_INLINE V2 Fms(V2 a, V2 b, V2 c) { return a * b - c; }
};

namespace {

using i64 = std::int64_t;

constexpr int kBlock = kWideBlock;
constexpr int kRun = 8;  // arguments per kernel run
static_assert(kBlock % kRun == 0);
using VB = VG<V2, kRun / 2>;

// The Exp kernel's inputs for one argument at column a of `in`; false where
// the kernel does not take it (its column then holds zeros and 2^0, which
// keep every value finite). zero is set for finite x <= -2^14, whose result
// is +0.
inline bool ExpPrepare(Ext80 x, double (*in)[kBlock], int a, int& q, bool& zero, const Tables& T) {
    const Parts p = Split(x);
    zero = false;
    if (!(p.m >> 63) || p.exp < kBias - 66 || p.exp >= kBias + 14) {
        zero = (p.m >> 63) && p.neg && p.exp >= kBias + 14 && p.exp != 0x7fff;
        in[0][a] = in[1][a] = in[2][a] = in[4][a] = 0.0;
        in[3][a] = 1.0;
        return false;
    }
    const u64 sign = static_cast<u64>(p.neg) << 63;
    const int E = static_cast<int>(p.exp) - kBias;
    // The first 53 bits of x, exactly, from its words; the other 11 apart.
    const double xh = FromBits(sign | (static_cast<u64>(E + 1023) << 52) | ((p.m >> 11) & ((u64{1} << 52) - 1)));
    const double xl = FromBits(sign | Bits(static_cast<double>(static_cast<i64>(p.m & 0x7ff)) * Pow2(E - 63)));
    const double kd = (xh * T.inv256d + 0x1.8p52) - 0x1.8p52;  // nearest whole number
    const int k = static_cast<int>(kd);
    q = k >> 8;  // floor(k / 256)
    in[0][a] = xh;
    in[1][a] = xl;
    in[2][a] = kd;
    in[3][a] = T.expHi[k & 255];
    in[4][a] = T.expLo[k & 255];
    return true;
}

// The Ln kernel's inputs for one argument: positive normal values other
// than 1 (whose exact 0 the integer tier gives).
inline bool LnPrepare(Ext80 x, double (*in)[kBlock], int a, const Tables& T) {
    const Parts p = Split(x);
    if (p.neg || p.exp == 0 || p.exp == 0x7fff || !(p.m >> 63) || (p.exp == kBias && p.m == (u64{1} << 63))) {
        in[0][a] = in[2][a] = 1.0;
        in[1][a] = in[3][a] = in[4][a] = in[5][a] = 0.0;
        return false;
    }
    const unsigned i = static_cast<unsigned>(p.m >> 55) & 255u;
    const int E = static_cast<int>(p.exp) - kBias + (i == 255 ? 1 : 0);
    in[0][a] = FromBits((u64{1023} << 52) | ((p.m >> 11) & ((u64{1} << 52) - 1)));  // the first 53 bits, in [1, 2)
    in[1][a] = static_cast<double>(static_cast<i64>(p.m & 0x7ff)) * 0x1p-63;        // the other 11
    in[2][a] = T.lnCd[i];
    in[3][a] = static_cast<double>(E);
    in[4][a] = T.lnHi[i];
    in[5][a] = T.lnLo[i];
    return true;
}

// Flags: as in the AVX2 form, the kernels raise inexact and no other flag,
// and they run only when at least one argument, whose result is inexact,
// is taken.

unsigned ExpMany(const Ext80* x, Ext80* y) {
    const Tables& T = GetTables();
    alignas(16) double in[5][kBlock], h[kBlock], l[kBlock];
    int q[kBlock];
    unsigned taken = 0, zero = 0;
    for (int a = 0; a < kBlock; ++a) {
        bool z;
        taken |= static_cast<unsigned>(ExpPrepare(x[a], in, a, q[a], z, T)) << a;
        zero |= static_cast<unsigned>(z) << a;
    }
    unsigned done = zero;
    if (taken) {
        for (int b = 0; b < kBlock; b += kRun)
            ExpKernel<VB>(in[0] + b, in[1] + b, in[2] + b, in[3] + b, in[4] + b, h + b, l + b, T);
        for (int a = 0; a < kBlock; ++a)
            if (((taken >> a) & 1) && RoundResult(h[a], l[a], q[a], &y[a])) done |= 1u << a;
    }
    if (zero) {
        for (int a = 0; a < kBlock; ++a)
            if ((zero >> a) & 1) std::memset(&y[a], 0, 10);
        volatile double tiny = 0x1p-1000;
        tiny = tiny * tiny;  // the underflow and inexact flags, as one call raises them
    }
    return done;
}

unsigned LnMany(const Ext80* x, Ext80* y) {
    const Tables& T = GetTables();
    alignas(16) double in[6][kBlock], h[kBlock], l[kBlock];
    unsigned taken = 0;
    for (int a = 0; a < kBlock; ++a) taken |= static_cast<unsigned>(LnPrepare(x[a], in, a, T)) << a;
    if (!taken) return 0;
    for (int b = 0; b < kBlock; b += kRun)
        LnKernel<VB>(in[0] + b, in[1] + b, in[2] + b, in[3] + b, in[4] + b, in[5] + b, h + b, l + b, T);
    unsigned done = 0;
    for (int a = 0; a < kBlock; ++a)
        if (((taken >> a) & 1) && RoundResult(h[a], l[a], 0, &y[a])) done |= 1u << a;
    return done;
}

// Fewer than kBlock arguments through a padded copy.
template <unsigned (*F)(const Ext80*, Ext80*)>
unsigned Partial(const Ext80* x, Ext80* y, int n, Ext80 pad) {
    Ext80 xs[kBlock], ys[kBlock];
    for (int a = 0; a < kBlock; ++a) xs[a] = a < n ? x[a] : pad;
    const unsigned done = F(xs, ys) & ((1u << n) - 1);
    for (int a = 0; a < n; ++a)
        if ((done >> a) & 1) y[a] = ys[a];
    return done;
}

}  // namespace

unsigned WideExpBlock2(const Ext80* x, Ext80* y, int n) {
    return n == kBlock ? ExpMany(x, y) : Partial<ExpMany>(x, y, n, 0.0L);  // exp 0 and ln 1: exact, no flag
}
unsigned WideLnBlock2(const Ext80* x, Ext80* y, int n) {
    return n == kBlock ? LnMany(x, y) : Partial<LnMany>(x, y, n, 1.0L);
}

}  // namespace crmath::detail
