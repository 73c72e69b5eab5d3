// The first tier of the correctly rounded Ln and Exp in AVX2 registers:
// the kernels of core/ln_exp_kernels.h sixteen arguments at a time (four
// registers of four), or Exp one argument in a scalar register; compiled
// for AVX2 and FMA and called only where the processor has both
// (core/ln_exp.cpp decides at run time). Inputs are read with plain loads
// and shuffles and table values with scalar loads: gathers cost more than
// that on many processors. Arguments it does not take (special values,
// denormal inputs or results, overflow) and results its rounding test
// cannot decide go to the integer tier (core/ln_exp.cpp), which is itself
// backed by the exact MPFR path, so every result has the same bits
// whichever tier gives it.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "core/double_double.h"
#include "core/ln_exp_kernels.h"
#include "core/ln_exp_round.h"
#include "core/ln_exp_tables.h"
#include "core/ln_exp_wide.h"

namespace crmath::detail {
namespace {

using u64 = std::uint64_t;
using i64 = std::int64_t;

#pragma GCC push_options
#pragma GCC target("avx2,fma")

// Arguments the Exp kernel takes: 2^-66 <= |x| < 2^14.
MRV_INLINE bool ExpArgument(Ext80 x, double& xh, double& xl) {
    const auto [m, exp, neg] = Split(x);
    if (exp < kBias - 66 || exp >= kBias + 14 || !(m >> 63)) return false;
    const int E = static_cast<int>(exp) - kBias;
    const double s = neg ? -1.0 : 1.0;
    xh = s * static_cast<double>(static_cast<i64>(m >> 11)) * Pow2(E - 52);
    xl = s * static_cast<double>(static_cast<i64>(m & 0x7ff)) * Pow2(E - 63);
    return true;
}

// One argument in scalar registers; true when y was written.
MRV_INLINE bool ExpOne(Ext80 x, Ext80& y) {
    const Tables& T = GetTables();
    double xh, xl, h, l;
    if (!ExpArgument(x, xh, xl)) return false;
    const double kd = (xh * T.inv256d + 0x1.8p52) - 0x1.8p52;  // nearest whole number
    const int ki = static_cast<int>(kd);
    const double th = T.expHi[ki & 255], tl = T.expLo[ki & 255];
    ExpKernel<double>(&xh, &xl, &kd, &th, &tl, &h, &l, T);
    return RoundResult(h, l, ki >> 8, &y);  // ki >> 8: floor(k / 256)
}

// Four arguments in AVX2 registers: the 64-bit mantissas and the
// sign-and-exponent words.
struct Four {
    __m256i m, se;
};

static_assert(sizeof(Ext80) == 16, "an Ext80 in memory: 8 bytes of mantissa, 2 of sign and exponent, 6 unused");

// Two plain loads of the four 16-byte slots, [m0 se0 m1 se1] and
// [m2 se2 m3 se3], sorted into the mantissas and the exponent words.
MRV_INLINE Four Load4(const Ext80* x) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + 2));
    // unpack gives [0 2 1 3] in lane order; the permutation puts it right.
    const __m256i m = _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(a, b), 0xd8);
    const __m256i se = _mm256_permute4x64_epi64(_mm256_unpackhi_epi64(a, b), 0xd8);
    return {m, _mm256_and_si256(se, _mm256_set1_epi64x(0xffff))};
}

MRV_INLINE __m256i I(long long v) { return _mm256_set1_epi64x(v); }
MRV_INLINE __m256d AsDouble(__m256i v) { return _mm256_castsi256_pd(v); }
MRV_INLINE __m256i AsInt(__m256d v) { return _mm256_castpd_si256(v); }

// a <= v < b for 64-bit lanes holding values below 2^62.
MRV_INLINE __m256i InRange(__m256i v, long long a, long long b) {
    return _mm256_andnot_si256(_mm256_cmpgt_epi64(I(a), v), _mm256_cmpgt_epi64(I(b), v));
}

// Whole numbers below 2^51 in magnitude, between double and int64 lanes.
MRV_INLINE __m256i ToInt(__m256d whole) {
    return _mm256_sub_epi64(AsInt(_mm256_add_pd(whole, _mm256_set1_pd(0x1.8p52))), I(0x4338000000000000));
}
MRV_INLINE __m256d ToDouble(__m256i v) {
    return _mm256_sub_pd(AsDouble(_mm256_add_epi64(v, I(0x4338000000000000))), _mm256_set1_pd(0x1.8p52));
}

// The 11 low bits of the mantissas as doubles times 2^(e - 63).
MRV_INLINE __m256d LowWord(__m256i m, __m256i e) {
    const __m256d low = _mm256_sub_pd(AsDouble(_mm256_or_si256(_mm256_and_si256(m, I(0x7ff)), I(0x4330000000000000))),
                                      _mm256_set1_pd(0x1p52));
    return _mm256_mul_pd(low, AsDouble(_mm256_slli_epi64(_mm256_add_epi64(e, I(1023 - 63)), 52)));
}

// The rounding test and the results' words, as RoundResult above, for the
// lanes set in `taken`; writes the decided results and returns their mask.
MRV_INLINE unsigned Round4(__m256d h, __m256d l, __m256i scale, __m256i taken, Ext80* y) {
    const __m256i hb = AsInt(h);
    const __m256i sign = _mm256_and_si256(hb, I(static_cast<long long>(0x8000000000000000ull)));
    const __m256i eb = _mm256_and_si256(_mm256_srli_epi64(hb, 52), I(0x7ff));
    const __m256i ebc = _mm256_min_epi32(_mm256_max_epi32(eb, I(64)), I(2000));  // upper halves are 0
    const __m256i mh = _mm256_or_si256(_mm256_and_si256(hb, I((1ll << 52) - 1)), I(1ll << 52));
    const __m256d al = _mm256_xor_pd(l, AsDouble(sign));
    const __m256d L = _mm256_mul_pd(al, AsDouble(_mm256_slli_epi64(_mm256_sub_epi64(I(2109), ebc), 52)));
    const __m256d n = _mm256_round_pd(L, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256d f = _mm256_sub_pd(L, n);
    const __m256d absf = _mm256_andnot_pd(_mm256_set1_pd(-0.0), f);
    __m256i ok = _mm256_and_si256(taken, AsInt(_mm256_cmp_pd(absf, _mm256_set1_pd(kRoundingMargin), _CMP_LT_OQ)));
    ok = _mm256_and_si256(ok, InRange(eb, 64, 2001));
    const __m256i belowPower = _mm256_and_si256(_mm256_cmpeq_epi64(mh, I(1ll << 52)),
                                                AsInt(_mm256_cmp_pd(al, _mm256_setzero_pd(), _CMP_LT_OQ)));
    ok = _mm256_andnot_si256(belowPower, ok);
    const __m256i biased = _mm256_add_epi64(_mm256_sub_epi64(eb, I(1023 - kBias)), scale);
    ok = _mm256_and_si256(ok, InRange(biased, 1, 0x7fff));
    const unsigned mask = static_cast<unsigned>(_mm256_movemask_pd(AsDouble(ok)));
    if (!mask) return 0;
    alignas(32) u64 M[4], se[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(M), _mm256_add_epi64(_mm256_slli_epi64(mh, 11), ToInt(n)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(se), _mm256_or_si256(biased, _mm256_srli_epi64(sign, 48)));
    for (int a = 0; a < 4; ++a)
        if ((mask >> a) & 1) {
            std::memcpy(&y[a], &M[a], 8);
            std::memcpy(reinterpret_cast<char*>(&y[a]) + 8, &se[a], 2);
        }
    return mask;
}

constexpr int kBlock = kWideBlock;  // arguments per kernel call
constexpr int kGroups = kBlock / 4;
static_assert(kBlock % 4 == 0);

// Flags: the kernels raise inexact and no other flag (no intermediate value
// comes near the underflow or overflow thresholds, and the roundings to
// whole numbers raise nothing). Every argument they take has an inexact
// result, so a block raises inexact exactly when one call each would: the
// kernel runs only when at least one lane is taken. Lanes not taken get
// zeros (ones for the Ln kernel's mantissa and factor), which keep every
// value finite.

// The Exp kernel's inputs for four arguments, at column `at` of `in`;
// returns the lanes taken and their scales 2^q. Table values are read with
// scalar loads: a gather costs more than four loads on many processors.
MRV_INLINE __m256i ExpPrepare(const Ext80* x, double (*in)[kBlock], int at, __m256i& q, unsigned& zero,
                                const Tables& T) {
    const Four v = Load4(x);
    const __m256i normal = _mm256_cmpgt_epi64(I(0), v.m);  // the mantissa's top bit set
    // Finite x <= -2^14: exp x is +0 (with the underflow flag).
    zero = static_cast<unsigned>(
        _mm256_movemask_pd(AsDouble(_mm256_and_si256(normal, InRange(v.se, 0x8000 + kBias + 14, 0xffff)))));
    const __m256i exp = _mm256_and_si256(v.se, I(0x7fff));
    const __m256i sign = _mm256_slli_epi64(_mm256_srli_epi64(v.se, 15), 63);
    // 2^-66 <= |x| < 2^14 with the mantissa's top bit set.
    const __m256i taken = _mm256_and_si256(normal, InRange(exp, kBias - 66, kBias + 14));
    const __m256i E = _mm256_and_si256(taken, _mm256_sub_epi64(exp, I(kBias)));  // 0 in the others
    const __m256i hiBits = _mm256_or_si256(
        _mm256_or_si256(sign, _mm256_slli_epi64(_mm256_add_epi64(E, I(1023)), 52)),
        _mm256_and_si256(_mm256_srli_epi64(v.m, 11), I((1ll << 52) - 1)));
    const __m256d xh = AsDouble(_mm256_and_si256(taken, hiBits));
    const __m256d xl = AsDouble(_mm256_and_si256(taken, _mm256_or_si256(AsInt(LowWord(v.m, E)), sign)));
    const __m256d kd =
        _mm256_round_pd(_mm256_mul_pd(xh, _mm256_set1_pd(T.inv256d)), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    alignas(32) long long j[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(j), _mm256_and_si256(ToInt(kd), I(255)));
    q = ToInt(_mm256_round_pd(_mm256_mul_pd(kd, _mm256_set1_pd(1.0 / 256)), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
    _mm256_store_pd(in[0] + at, xh);
    _mm256_store_pd(in[1] + at, xl);
    _mm256_store_pd(in[2] + at, kd);
    for (int a = 0; a < 4; ++a) {
        in[3][at + a] = T.expHi[j[a]];
        in[4][at + a] = T.expLo[j[a]];
    }
    return taken;
}

// The Ln kernel's inputs for four arguments; returns the lanes taken.
MRV_INLINE __m256i LnPrepare(const Ext80* x, double (*in)[kBlock], int at, const Tables& T) {
    const Four v = Load4(x);
    const __m256i exp = _mm256_and_si256(v.se, I(0x7fff));
    // Positive normal values other than 1 (whose exact 0 the integer tier gives).
    const __m256i one = _mm256_and_si256(_mm256_cmpeq_epi64(v.m, I(static_cast<long long>(1ull << 63))),
                                         _mm256_cmpeq_epi64(v.se, I(kBias)));
    const __m256i taken =
        _mm256_andnot_si256(one, _mm256_and_si256(_mm256_cmpgt_epi64(I(0), v.m), InRange(v.se, 1, 0x7fff)));
    const __m256i i = _mm256_and_si256(taken, _mm256_and_si256(_mm256_srli_epi64(v.m, 55), I(255)));
    const __m256i E = _mm256_sub_epi64(_mm256_sub_epi64(exp, I(kBias)), _mm256_cmpeq_epi64(i, I(255)));
    const __m256d mh = AsDouble(
        _mm256_or_si256(I(1023ll << 52), _mm256_and_si256(_mm256_srli_epi64(v.m, 11), I((1ll << 52) - 1))));
    alignas(32) long long idx[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(idx), i);
    _mm256_store_pd(in[0] + at, _mm256_blendv_pd(_mm256_set1_pd(1.0), mh, AsDouble(taken)));
    _mm256_store_pd(in[1] + at, AsDouble(_mm256_and_si256(taken, AsInt(LowWord(v.m, I(0))))));
    _mm256_store_pd(in[3] + at, AsDouble(_mm256_and_si256(taken, AsInt(ToDouble(E)))));
    for (int a = 0; a < 4; ++a) {
        in[2][at + a] = T.lnCd[idx[a]];
        in[4][at + a] = T.lnHi[idx[a]];
        in[5][at + a] = T.lnLo[idx[a]];
    }
    return taken;
}

MRV_INLINE bool AnyTaken(const __m256i (&taken)[kGroups]) {
    __m256i any = taken[0];
    for (int g = 1; g < kGroups; ++g) any = _mm256_or_si256(any, taken[g]);
    return !_mm256_testz_si256(any, any);
}

// kBlock arguments; returns the mask of those written.
MRV_INLINE unsigned ExpMany(const Ext80* x, Ext80* y) {
    const Tables& T = GetTables();
    alignas(32) double in[5][kBlock], h[kBlock], l[kBlock];
    __m256i taken[kGroups], q[kGroups];
    unsigned zero = 0;
    for (int g = 0; g < kGroups; ++g) {
        unsigned z;
        taken[g] = ExpPrepare(x + 4 * g, in, 4 * g, q[g], z, T);
        zero |= z << (4 * g);
    }
    unsigned done = zero;
    if (AnyTaken(taken)) {
        ExpKernel<VG<V4, kGroups>>(in[0], in[1], in[2], in[3], in[4], h, l, T);
        for (int g = 0; g < kGroups; ++g)
            done |= Round4(_mm256_load_pd(h + 4 * g), _mm256_load_pd(l + 4 * g), q[g], taken[g], y + 4 * g) << (4 * g);
    }
    if (zero) {
        for (int a = 0; a < kBlock; ++a)
            if ((zero >> a) & 1) std::memset(&y[a], 0, 10);
        volatile double tiny = 0x1p-1000;
        tiny = tiny * tiny;  // the underflow and inexact flags, as one call raises them
    }
    return done;
}

MRV_INLINE unsigned LnMany(const Ext80* x, Ext80* y) {
    const Tables& T = GetTables();
    alignas(32) double in[6][kBlock], h[kBlock], l[kBlock];
    __m256i taken[kGroups];
    for (int g = 0; g < kGroups; ++g) taken[g] = LnPrepare(x + 4 * g, in, 4 * g, T);
    if (!AnyTaken(taken)) return 0;
    LnKernel<VG<V4, kGroups>>(in[0], in[1], in[2], in[3], in[4], in[5], h, l, T);
    unsigned done = 0;
    for (int g = 0; g < kGroups; ++g)
        done |= Round4(_mm256_load_pd(h + 4 * g), _mm256_load_pd(l + 4 * g), I(0), taken[g], y + 4 * g) << (4 * g);
    return done;
}

// Fewer than kBlock arguments through a padded copy.
template <unsigned (*F)(const Ext80*, Ext80*)>
MRV_INLINE unsigned Partial(const Ext80* x, Ext80* y, int n, Ext80 pad) {
    Ext80 xs[kBlock], ys[kBlock];
    for (int a = 0; a < kBlock; ++a) xs[a] = a < n ? x[a] : pad;
    const unsigned done = F(xs, ys) & ((1u << n) - 1);
    for (int a = 0; a < n; ++a)
        if ((done >> a) & 1) y[a] = ys[a];
    return done;
}

}  // namespace

unsigned WideExpBlock(const Ext80* x, Ext80* y, int n) {
    return n == kBlock ? ExpMany(x, y) : Partial<ExpMany>(x, y, n, 0.0L);  // exp 0 and ln 1: exact, no flag
}
unsigned WideLnBlock(const Ext80* x, Ext80* y, int n) {
    return n == kBlock ? LnMany(x, y) : Partial<LnMany>(x, y, n, 1.0L);
}
bool WideExp1(Ext80 x, Ext80& y) { return ExpOne(x, y); }

#pragma GCC pop_options

bool WideAvailable() {
    // Reached from static initialisers too, where the processor's features
    // may not have been read yet.
    static const bool yes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    }();
    return yes;
}

}  // namespace crmath::detail
