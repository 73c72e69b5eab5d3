// The first tier of the correctly rounded Ln and Exp in AVX-512 registers:
// the kernels of core/ln_exp_kernels.h sixteen arguments at a time as two
// registers of eight, with the argument splitting and the rounding test of
// core/ln_exp_wide.cpp written for eight lanes and mask registers. Compiled
// for AVX-512 F, DQ and VL and called only where the processor has them
// (core/ln_exp.cpp decides at run time). The results are the correctly
// rounded ones, so they have the bits of the four-lane form; which
// arguments are left to the integer tier is the same too, since every lane
// computes the same operations.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

// GCC 12 warns of the undefined register its AVX-512 intrinsics start from.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#pragma GCC push_options
#pragma GCC target("avx512f,avx512dq,avx512vl,avx2,fma")

#include "core/double_double.h"
#include "core/ln_exp_kernels.h"
#include "core/ln_exp_tables.h"
#include "core/ln_exp_wide.h"

namespace crmath::detail {

// Eight doubles in an AVX-512 register.
typedef double V8 __attribute__((vector_size(64)));

template <>
struct Lane<V8> {
    static constexpr bool kFused = true;
    static constexpr int kWidth = 8;
    static MRV_INLINE V8 Load(const double* p) { return _mm512_loadu_pd(p); }
    static MRV_INLINE void Store(double* p, V8 v) { _mm512_storeu_pd(p, v); }
    static MRV_INLINE V8 Splat(double v) { return _mm512_set1_pd(v); }
    static MRV_INLINE V8 Fma(V8 a, V8 b, V8 c) { return _mm512_fmadd_pd(a, b, c); }
    static MRV_INLINE V8 Fms(V8 a, V8 b, V8 c) { return _mm512_fmsub_pd(a, b, c); }
};

namespace {

using u64 = std::uint64_t;

constexpr int kBlock = kWideBlock;
constexpr int kGroups = kBlock / 8;
static_assert(kBlock % 8 == 0);
static_assert(sizeof(Ext80) == 16, "an Ext80 in memory: 8 bytes of mantissa, 2 of sign and exponent, 6 unused");

MRV_INLINE __m512i I(long long v) { return _mm512_set1_epi64(v); }
MRV_INLINE __m512d AsDouble(__m512i v) { return _mm512_castsi512_pd(v); }
MRV_INLINE __m512i AsInt(__m512d v) { return _mm512_castpd_si512(v); }

// a <= v < b, signed 64-bit lanes.
MRV_INLINE __mmask8 InRange(__m512i v, long long a, long long b) {
    return _mm512_cmpge_epi64_mask(v, I(a)) & _mm512_cmplt_epi64_mask(v, I(b));
}

constexpr int kNearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;

// Eight arguments: two plain loads of four 16-byte slots each, sorted into
// the mantissas and the sign-and-exponent words.
struct Eight {
    __m512i m, se;
};

MRV_INLINE Eight Load8(const Ext80* x) {
    const __m512i a = _mm512_loadu_si512(x);
    const __m512i b = _mm512_loadu_si512(x + 4);
    const __m512i m = _mm512_permutex2var_epi64(a, _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14), b);
    const __m512i se = _mm512_permutex2var_epi64(a, _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15), b);
    return {m, _mm512_and_si512(se, I(0xffff))};
}

// The 11 low bits of the mantissas as doubles times 2^(e - 63).
MRV_INLINE __m512d LowWord(__m512i m, __m512i e) {
    const __m512d low = _mm512_cvtepi64_pd(_mm512_and_si512(m, I(0x7ff)));
    return _mm512_mul_pd(low, AsDouble(_mm512_slli_epi64(_mm512_add_epi64(e, I(1023 - 63)), 52)));
}

// As Round4 of core/ln_exp_wide.cpp, for eight lanes.
MRV_INLINE unsigned Round8(__m512d h, __m512d l, __m512i scale, __mmask8 taken, Ext80* y) {
    const __m512i hb = AsInt(h);
    const __m512i sign = _mm512_and_si512(hb, I(static_cast<long long>(0x8000000000000000ull)));
    const __m512i eb = _mm512_and_si512(_mm512_srli_epi64(hb, 52), I(0x7ff));
    const __m512i ebc = _mm512_min_epi64(_mm512_max_epi64(eb, I(64)), I(2000));
    const __m512i mh = _mm512_or_si512(_mm512_and_si512(hb, I((1ll << 52) - 1)), I(1ll << 52));
    const __m512d al = AsDouble(_mm512_xor_si512(AsInt(l), sign));
    const __m512d L = _mm512_mul_pd(al, AsDouble(_mm512_slli_epi64(_mm512_sub_epi64(I(2109), ebc), 52)));
    const __m512d n = _mm512_roundscale_pd(L, kNearest);
    const __m512d absf = _mm512_abs_pd(_mm512_sub_pd(L, n));
    __mmask8 ok = taken & _mm512_cmp_pd_mask(absf, _mm512_set1_pd(kRoundingMargin), _CMP_LT_OQ);
    ok &= InRange(eb, 64, 2001);
    const __mmask8 belowPower =
        _mm512_cmpeq_epi64_mask(mh, I(1ll << 52)) & _mm512_cmp_pd_mask(al, _mm512_setzero_pd(), _CMP_LT_OQ);
    ok &= static_cast<__mmask8>(~belowPower);
    const __m512i biased = _mm512_add_epi64(_mm512_sub_epi64(eb, I(1023 - kBias)), scale);
    ok &= InRange(biased, 1, 0x7fff);
    const unsigned mask = ok;
    if (!mask) return 0;
    alignas(64) u64 M[8], se[8];
    // n is a whole number below 2^11 in magnitude: converted exactly.
    _mm512_store_si512(M, _mm512_add_epi64(_mm512_slli_epi64(mh, 11), _mm512_cvtpd_epi64(n)));
    _mm512_store_si512(se, _mm512_or_si512(biased, _mm512_srli_epi64(sign, 48)));
    for (int a = 0; a < 8; ++a)
        if ((mask >> a) & 1) {
            std::memcpy(&y[a], &M[a], 8);
            std::memcpy(reinterpret_cast<char*>(&y[a]) + 8, &se[a], 2);
        }
    return mask;
}

// As in core/ln_exp_wide.cpp, the kernel runs only when a lane is taken,
// so that a block raises inexact only as the calls one by one do; lanes not
// taken get zeros (ones for the Ln kernel's mantissa and factor).

MRV_INLINE __mmask8 ExpPrepare(const Ext80* x, double (*in)[kBlock], int at, __m512i& q, unsigned& zero,
                               const Tables& T) {
    const Eight v = Load8(x);
    const __mmask8 normal = _mm512_cmplt_epi64_mask(v.m, I(0));  // the mantissa's top bit set
    // Finite x <= -2^14: exp x is +0 (with the underflow flag).
    zero = normal & InRange(v.se, 0x8000 + kBias + 14, 0xffff);
    const __m512i exp = _mm512_and_si512(v.se, I(0x7fff));
    const __m512i sign = _mm512_slli_epi64(_mm512_srli_epi64(v.se, 15), 63);
    const __mmask8 taken = normal & InRange(exp, kBias - 66, kBias + 14);
    const __m512i E = _mm512_maskz_sub_epi64(taken, exp, I(kBias));
    const __m512i hiBits = _mm512_or_si512(
        _mm512_or_si512(sign, _mm512_slli_epi64(_mm512_add_epi64(E, I(1023)), 52)),
        _mm512_and_si512(_mm512_srli_epi64(v.m, 11), I((1ll << 52) - 1)));
    const __m512d xh = AsDouble(_mm512_maskz_mov_epi64(taken, hiBits));
    const __m512d xl = AsDouble(_mm512_maskz_mov_epi64(taken, _mm512_or_si512(AsInt(LowWord(v.m, E)), sign)));
    const __m512d kd = _mm512_roundscale_pd(_mm512_mul_pd(xh, _mm512_set1_pd(T.inv256d)), kNearest);
    const __m512i k = _mm512_cvtpd_epi64(kd);  // whole numbers below 2^22: exact
    alignas(64) long long j[8];
    _mm512_store_si512(j, _mm512_and_si512(k, I(255)));
    q = _mm512_srai_epi64(k, 8);  // floor(k / 256)
    _mm512_storeu_pd(in[0] + at, xh);
    _mm512_storeu_pd(in[1] + at, xl);
    _mm512_storeu_pd(in[2] + at, kd);
    for (int a = 0; a < 8; ++a) {
        in[3][at + a] = T.expHi[j[a]];
        in[4][at + a] = T.expLo[j[a]];
    }
    return taken;
}

MRV_INLINE __mmask8 LnPrepare(const Ext80* x, double (*in)[kBlock], int at, const Tables& T) {
    const Eight v = Load8(x);
    const __m512i exp = _mm512_and_si512(v.se, I(0x7fff));
    // Positive normal values other than 1 (whose exact 0 the integer tier gives).
    const __mmask8 one = _mm512_cmpeq_epi64_mask(v.m, I(static_cast<long long>(1ull << 63))) &
                         _mm512_cmpeq_epi64_mask(v.se, I(kBias));
    const __mmask8 taken =
        static_cast<__mmask8>(~one) & _mm512_cmplt_epi64_mask(v.m, I(0)) & InRange(v.se, 1, 0x7fff);
    const __m512i i = _mm512_maskz_and_epi64(taken, _mm512_srli_epi64(v.m, 55), I(255));
    const __m512i E0 = _mm512_sub_epi64(exp, I(kBias));
    const __m512i E = _mm512_mask_add_epi64(E0, _mm512_cmpeq_epi64_mask(i, I(255)), E0, I(1));
    const __m512i mh =
        _mm512_or_si512(I(1023ll << 52), _mm512_and_si512(_mm512_srli_epi64(v.m, 11), I((1ll << 52) - 1)));
    alignas(64) long long idx[8];
    _mm512_store_si512(idx, i);
    _mm512_storeu_pd(in[0] + at, AsDouble(_mm512_mask_mov_epi64(AsInt(_mm512_set1_pd(1.0)), taken, mh)));
    _mm512_storeu_pd(in[1] + at, AsDouble(_mm512_maskz_mov_epi64(taken, AsInt(LowWord(v.m, I(0))))));
    _mm512_storeu_pd(in[3] + at, AsDouble(_mm512_maskz_mov_epi64(taken, AsInt(_mm512_cvtepi64_pd(E)))));
    for (int a = 0; a < 8; ++a) {
        in[2][at + a] = T.lnCd[idx[a]];
        in[4][at + a] = T.lnHi[idx[a]];
        in[5][at + a] = T.lnLo[idx[a]];
    }
    return taken;
}

MRV_INLINE bool AnyTaken(const __mmask8 (&taken)[kGroups]) {
    unsigned any = 0;
    for (int g = 0; g < kGroups; ++g) any |= taken[g];
    return any != 0;
}

MRV_INLINE unsigned ExpMany(const Ext80* x, Ext80* y) {
    const Tables& T = GetTables();
    alignas(64) double in[5][kBlock], h[kBlock], l[kBlock];
    __mmask8 taken[kGroups];
    __m512i q[kGroups];
    unsigned zero = 0;
    for (int g = 0; g < kGroups; ++g) {
        unsigned z;
        taken[g] = ExpPrepare(x + 8 * g, in, 8 * g, q[g], z, T);
        zero |= z << (8 * g);
    }
    unsigned done = zero;
    if (AnyTaken(taken)) {
        ExpKernel<VG<V8, kGroups>>(in[0], in[1], in[2], in[3], in[4], h, l, T);
        for (int g = 0; g < kGroups; ++g)
            done |= Round8(_mm512_load_pd(h + 8 * g), _mm512_load_pd(l + 8 * g), q[g], taken[g], y + 8 * g) << (8 * g);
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
    alignas(64) double in[6][kBlock], h[kBlock], l[kBlock];
    __mmask8 taken[kGroups];
    for (int g = 0; g < kGroups; ++g) taken[g] = LnPrepare(x + 8 * g, in, 8 * g, T);
    if (!AnyTaken(taken)) return 0;
    LnKernel<VG<V8, kGroups>>(in[0], in[1], in[2], in[3], in[4], in[5], h, l, T);
    unsigned done = 0;
    for (int g = 0; g < kGroups; ++g)
        done |= Round8(_mm512_load_pd(h + 8 * g), _mm512_load_pd(l + 8 * g), I(0), taken[g], y + 8 * g) << (8 * g);
    return done;
}

// Fewer than kBlock arguments through a padded copy (pads on which the
// kernels are exact: exp 0 and ln 1).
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

unsigned WideExpBlock8(const Ext80* x, Ext80* y, int n) {
    return n == kBlock ? ExpMany(x, y) : Partial<ExpMany>(x, y, n, 0.0L);
}
unsigned WideLnBlock8(const Ext80* x, Ext80* y, int n) {
    return n == kBlock ? LnMany(x, y) : Partial<LnMany>(x, y, n, 1.0L);
}

}  // namespace crmath::detail

#pragma GCC pop_options

namespace crmath::detail {

bool Wide8Available() {
    static const bool yes = [] {
        __builtin_cpu_init();
        return WideAvailable() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
               __builtin_cpu_supports("avx512vl");
    }();
    return yes;
}

}  // namespace crmath::detail
