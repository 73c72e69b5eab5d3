// The first tier of the correctly rounded Ln and Exp for every x86-64
// processor: the double-double kernels of core/ln_exp_kernels.h over SSE2
// registers of two doubles, without a fused multiply-add (exact products by
// Dekker's splitting), sixteen arguments at a time, eight per kernel run as
// four registers side by side (more would not fit the sixteen registers).
// The arguments are split and the results rounded two at a time in the same
// registers as the AVX2 form does four at a time, with what SSE2 lacks
// (64-bit comparisons, rounding to whole numbers) done by 32-bit
// comparisons of the lanes' halves and by adding and subtracting 1.5 2^52;
// table values are read with scalar loads. Which arguments it takes, and
// its rounding test, are those of the AVX2 form (core/ln_exp_wide.cpp); the
// rest goes to the integer tier, so every result has the same bits
// whichever tier gives it.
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

constexpr int kBlock = kWideBlock;
constexpr int kRun = 8;  // arguments per kernel run
static_assert(kBlock % kRun == 0);
using VB = VG<V2, kRun / 2>;

static_assert(sizeof(Ext80) == 16, "an Ext80 in memory: 8 bytes of mantissa, 2 of sign and exponent, 6 unused");

MRV_INLINE __m128i I(long long v) { return _mm_set1_epi64x(v); }
MRV_INLINE __m128d AsDouble(__m128i v) { return _mm_castsi128_pd(v); }
MRV_INLINE __m128i AsInt(__m128d v) { return _mm_castpd_si128(v); }

// SSE2 compares 32-bit lanes only: a mask from the low (or high) halves of
// the two 64-bit lanes, spread over the whole lanes.
MRV_INLINE __m128i FromLow(__m128i m) { return _mm_shuffle_epi32(m, 0xA0); }
MRV_INLINE __m128i FromHigh(__m128i m) { return _mm_shuffle_epi32(m, 0xF5); }
// The lanes whose top bit is set.
MRV_INLINE __m128i TopBit(__m128i v) { return FromHigh(_mm_srai_epi32(v, 31)); }
// a <= v < b for 64-bit lanes whose value fits the low 32 bits, signed.
MRV_INLINE __m128i InRange(__m128i v, int a, int b) {
    return FromLow(_mm_andnot_si128(_mm_cmpgt_epi32(_mm_set1_epi32(a), v), _mm_cmpgt_epi32(_mm_set1_epi32(b), v)));
}
// 64-bit lanes equal to w (both halves equal).
MRV_INLINE __m128i Equal(__m128i v, long long w) {
    const __m128i e = _mm_cmpeq_epi32(v, I(w));
    return _mm_and_si128(e, _mm_shuffle_epi32(e, 0xB1));
}
// Whole numbers below 2^31 in magnitude: the nearest one to v, as a double
// and in the low 32 bits of its lane (as the scalar (v + 1.5 2^52) - 1.5 2^52).
MRV_INLINE __m128d Nearest(__m128d v, __m128i& whole) {
    const __m128d shifted = _mm_add_pd(v, _mm_set1_pd(0x1.8p52));
    whole = _mm_sub_epi64(AsInt(shifted), I(0x4338000000000000));
    return _mm_sub_pd(shifted, _mm_set1_pd(0x1.8p52));
}
MRV_INLINE __m128d ToDouble(__m128i v) {  // |v| < 2^51
    return _mm_sub_pd(AsDouble(_mm_add_epi64(v, I(0x4338000000000000))), _mm_set1_pd(0x1.8p52));
}
// The 11 low bits of the mantissas as doubles times 2^(e - 63).
MRV_INLINE __m128d LowWord(__m128i m, __m128i e) {
    const __m128d low =
        _mm_sub_pd(AsDouble(_mm_or_si128(_mm_and_si128(m, I(0x7ff)), I(0x4330000000000000))), _mm_set1_pd(0x1p52));
    return _mm_mul_pd(low, AsDouble(_mm_slli_epi64(_mm_add_epi64(e, I(1023 - 63)), 52)));
}

// Two arguments: the 64-bit mantissas and the sign-and-exponent words.
struct Two {
    __m128i m, se;
};
MRV_INLINE Two Load2(const Ext80* x) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + 1));
    return {_mm_unpacklo_epi64(a, b), _mm_and_si128(_mm_unpackhi_epi64(a, b), I(0xffff))};
}

// The Exp kernel's inputs for two arguments at column `at` of `in`;
// returns the lanes taken (2^-66 <= |x| < 2^14, the mantissa's top bit
// set); the others hold zeros and 2^0, which keep every value finite. q
// gets floor(k / 256); zero the lanes of finite x <= -2^14, whose result
// is +0.
MRV_INLINE __m128i ExpPrepare(const Ext80* x, double (*in)[kBlock], int at, int* q, unsigned& zero,
                              const Tables& T) {
    const Two v = Load2(x);
    const __m128i normal = TopBit(v.m);
    zero = static_cast<unsigned>(
        _mm_movemask_pd(AsDouble(_mm_and_si128(normal, InRange(v.se, 0x8000 + kBias + 14, 0xffff)))));
    const __m128i exp = _mm_and_si128(v.se, I(0x7fff));
    const __m128i sign = _mm_slli_epi64(_mm_srli_epi64(v.se, 15), 63);
    const __m128i taken = _mm_and_si128(normal, InRange(exp, kBias - 66, kBias + 14));
    const __m128i E = _mm_and_si128(taken, _mm_sub_epi64(exp, I(kBias)));  // 0 in the others
    // The first 53 bits of x, exactly, from its words; the other 11 apart.
    const __m128i hiBits = _mm_or_si128(_mm_or_si128(sign, _mm_slli_epi64(_mm_add_epi64(E, I(1023)), 52)),
                                        _mm_and_si128(_mm_srli_epi64(v.m, 11), I((1ll << 52) - 1)));
    const __m128d xh = AsDouble(_mm_and_si128(taken, hiBits));
    const __m128d xl = AsDouble(_mm_and_si128(taken, _mm_or_si128(AsInt(LowWord(v.m, E)), sign)));
    __m128i k;
    const __m128d kd = Nearest(_mm_mul_pd(xh, _mm_set1_pd(T.inv256d)), k);
    alignas(16) int kw[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(kw), k);
    _mm_store_pd(in[0] + at, xh);
    _mm_store_pd(in[1] + at, xl);
    _mm_store_pd(in[2] + at, kd);
    for (int a = 0; a < 2; ++a) {
        const int ka = kw[2 * a];
        q[a] = ka >> 8;  // floor(k / 256)
        in[3][at + a] = T.expHi[ka & 255];
        in[4][at + a] = T.expLo[ka & 255];
    }
    return taken;
}

// The Ln kernel's inputs for two arguments; returns the lanes taken:
// positive normal values other than 1 (whose exact 0 the integer tier
// gives); the others hold the mantissa and factor 1 and zeros.
MRV_INLINE __m128i LnPrepare(const Ext80* x, double (*in)[kBlock], int at, const Tables& T) {
    const Two v = Load2(x);
    const __m128i exp = _mm_and_si128(v.se, I(0x7fff));
    const __m128i one = _mm_and_si128(Equal(v.m, static_cast<long long>(1ull << 63)), Equal(v.se, kBias));
    const __m128i taken = _mm_andnot_si128(one, _mm_and_si128(TopBit(v.m), InRange(v.se, 1, 0x7fff)));
    const __m128i i = _mm_and_si128(taken, _mm_and_si128(_mm_srli_epi64(v.m, 55), I(255)));
    const __m128i E = _mm_sub_epi64(_mm_sub_epi64(exp, I(kBias)), FromLow(_mm_cmpeq_epi32(i, I(255))));
    const __m128i mh = _mm_or_si128(I(1023ll << 52), _mm_and_si128(_mm_srli_epi64(v.m, 11), I((1ll << 52) - 1)));
    alignas(16) int idx[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(idx), i);
    _mm_store_pd(in[0] + at, AsDouble(_mm_or_si128(_mm_and_si128(taken, mh), _mm_andnot_si128(taken, AsInt(_mm_set1_pd(1.0))))));
    _mm_store_pd(in[1] + at, AsDouble(_mm_and_si128(taken, AsInt(LowWord(v.m, I(0))))));
    _mm_store_pd(in[3] + at, AsDouble(_mm_and_si128(taken, AsInt(ToDouble(E)))));
    for (int a = 0; a < 2; ++a) {
        in[2][at + a] = T.lnCd[idx[2 * a]];
        in[4][at + a] = T.lnHi[idx[2 * a]];
        in[5][at + a] = T.lnLo[idx[2 * a]];
    }
    return taken;
}

// The rounding test and the results' words, as RoundResult
// (core/ln_exp_round.h), for two lanes of those set in `taken`, scaled by
// 2^scale; writes the decided results and returns their mask.
MRV_INLINE unsigned Round2(__m128d h, __m128d l, __m128i scale, __m128i taken, Ext80* y) {
    const __m128i hb = AsInt(h);
    const __m128i sign = _mm_and_si128(hb, I(static_cast<long long>(0x8000000000000000ull)));
    const __m128i eb = _mm_and_si128(_mm_srli_epi64(hb, 52), I(0x7ff));
    // Clamped to [64, 2000] in 16-bit lanes (the upper ones are 0 on both sides).
    const __m128i ebc = _mm_min_epi16(_mm_max_epi16(eb, I(64)), I(2000));
    const __m128i mh = _mm_or_si128(_mm_and_si128(hb, I((1ll << 52) - 1)), I(1ll << 52));
    const __m128d al = _mm_xor_pd(l, AsDouble(sign));
    const __m128d L = _mm_mul_pd(al, AsDouble(_mm_slli_epi64(_mm_sub_epi64(I(2109), ebc), 52)));
    __m128i n;
    const __m128d f = _mm_sub_pd(L, Nearest(L, n));
    const __m128d absf = _mm_andnot_pd(_mm_set1_pd(-0.0), f);
    __m128i ok = _mm_and_si128(taken, AsInt(_mm_cmplt_pd(absf, _mm_set1_pd(kRoundingMargin))));
    ok = _mm_and_si128(ok, InRange(eb, 64, 2001));
    const __m128i belowPower =
        _mm_and_si128(Equal(mh, 1ll << 52), AsInt(_mm_cmplt_pd(al, _mm_setzero_pd())));
    ok = _mm_andnot_si128(belowPower, ok);
    const __m128i biased = _mm_add_epi64(_mm_sub_epi64(eb, I(1023 - kBias)), scale);
    ok = _mm_and_si128(ok, InRange(biased, 1, 0x7fff));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_pd(AsDouble(ok)));
    if (!mask) return 0;
    alignas(16) u64 M[2], se[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(M), _mm_add_epi64(_mm_slli_epi64(mh, 11), n));
    _mm_store_si128(reinterpret_cast<__m128i*>(se), _mm_or_si128(biased, _mm_srli_epi64(sign, 48)));
    for (int a = 0; a < 2; ++a)
        if ((mask >> a) & 1) {
            std::memcpy(&y[a], &M[a], 8);
            std::memcpy(reinterpret_cast<char*>(&y[a]) + 8, &se[a], 2);
        }
    return mask;
}

constexpr int kPairs = kBlock / 2;

MRV_INLINE bool AnyTaken(const __m128i (&taken)[kPairs]) {
    __m128i any = taken[0];
    for (int g = 1; g < kPairs; ++g) any = _mm_or_si128(any, taken[g]);
    return _mm_movemask_epi8(any) != 0;
}

// Flags: as in the AVX2 form, the kernels raise inexact and no other flag,
// and they run only when at least one argument, whose result is inexact,
// is taken.

unsigned ExpMany(const Ext80* x, Ext80* y) {
    const Tables& T = GetTables();
    alignas(16) double in[5][kBlock], h[kBlock], l[kBlock];
    alignas(16) long long q[kBlock];
    int qa[kBlock];
    __m128i taken[kPairs];
    unsigned zero = 0;
    for (int g = 0; g < kPairs; ++g) {
        unsigned z;
        taken[g] = ExpPrepare(x + 2 * g, in, 2 * g, qa + 2 * g, z, T);
        zero |= z << (2 * g);
    }
    unsigned done = zero;
    if (AnyTaken(taken)) {
        for (int a = 0; a < kBlock; ++a) q[a] = qa[a];
        for (int b = 0; b < kBlock; b += kRun)
            ExpKernel<VB>(in[0] + b, in[1] + b, in[2] + b, in[3] + b, in[4] + b, h + b, l + b, T);
        for (int g = 0; g < kPairs; ++g)
            done |= Round2(_mm_load_pd(h + 2 * g), _mm_load_pd(l + 2 * g),
                           _mm_load_si128(reinterpret_cast<const __m128i*>(q + 2 * g)), taken[g], y + 2 * g)
                    << (2 * g);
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
    __m128i taken[kPairs];
    for (int g = 0; g < kPairs; ++g) taken[g] = LnPrepare(x + 2 * g, in, 2 * g, T);
    if (!AnyTaken(taken)) return 0;
    for (int b = 0; b < kBlock; b += kRun)
        LnKernel<VB>(in[0] + b, in[1] + b, in[2] + b, in[3] + b, in[4] + b, in[5] + b, h + b, l + b, T);
    unsigned done = 0;
    for (int g = 0; g < kPairs; ++g)
        done |= Round2(_mm_load_pd(h + 2 * g), _mm_load_pd(l + 2 * g), I(0), taken[g], y + 2 * g) << (2 * g);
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
