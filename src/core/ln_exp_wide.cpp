// The first tier of the correctly rounded Ln and Exp: double-double
// arithmetic with FMA, four arguments at a time in AVX2 registers or one in
// a scalar register, compiled for AVX2 and FMA and called only where the
// processor has both (core/ln_exp.cpp decides at run time). Arguments it
// does not take (special values, denormal inputs or results, overflow) and
// results its rounding test cannot decide go to the integer tier
// (core/ln_exp.cpp), which is itself backed by the exact MPFR path, so
// every result has the same bits whichever tier gives it.
//
// Double-double (dd): a value h + l with |l| <= ulp(h)/2. TwoSum, TwoProd
// (with FMA) and FastTwoSum are exact; a dd product or sum of two dd
// values is off by less than 2^-102 of its size where no cancellation
// occurs (AddExact below is used where one can).
//
// Exp(x), |x| < 2^14, x = xh + xl exactly (xh: the first 53 bits of x's
// 64, xl the other 11). k = nearest to xh*256/ln2, j = k mod 256,
// q = floor(k/256). r = x - k*(A + B + C), ln2/256 = A + B + C to about
// 160 bits, A with 28 bits so k*A (k < 2^22) and xh - k*A are exact; the
// low word gathers xl (< 2^-39), the low part of k*B and k*C in three
// roundings of < 2^-93 each, so r is a dd off by < 2^-91.4, |r| < 2^-9.52.
// Then
//   exp(x) = 2^q * T[j] * (1 + p),  p = r (1 + r (1/2 + r a3)),
//   a3 = 1/6 + r (1/24 + r (1/120 + r (1/720 + r/5040))),
// the series cut after r^7 leaving |r|^8/8! < 2^-91.5. The part of a3
// after 1/6 is taken in double on r's high word: off by < 2^-65.5, times
// r^3 < 2^-94; 1/6 is a dd constant; the three dd products and two dd sums
// of the Horner steps and the final T[j] + T[j] p (T[j] a dd, nearest to
// 106 bits) add < 2^-99. Relative error of the result: < 2^-91.4 +
// 2^-91.5 + 2^-94 + 2^-99 < 2^-90. (Measured over 2 million arguments
// against MPFR at 300 bits: 2^-91.0 at most.)
//
// Ln(x), x = m * 2^E, m in [1, 2) with 64 bits, m = mh + ml (first 53 bits
// and the other 11). i = the first 8 bits of m after the point; c_i the
// nearest double to 1/(1 + (i + 1/2)/256), except c_0 = 1 and c_255 = 1/2
// with E + 1 in place of E; z = m c_i - 1, formed exactly (TwoProd) but
// for one rounding of the low word: off by < 2^-104; |z| < 2^-8.99, and
// |z| < 2^-8 only for i = 0. ln x = E ln2 - ln c_i + z P(z),
// P(z) = sum_{n=0..10} (-z)^n/(n+1), leaving < |z| 2^-91.6. P's terms from
// (-z)^5/6 on are taken in double on z's high word (< |z| 2^-93 after the
// factor z^5 < 2^-40), the rest by dd Horner steps (< |z| 2^-100).
// - Near 1 (E = 0 with i = 0 or 255): ln x = z P(z) alone, relative error
//   < 2^-91.6 + 2^-93 + 2^-100 + 2^-96 (z's low word, relative to
//   |z| >= 2^-63 only when z is exact) < 2^-90.
// - Elsewhere |ln x| >= 2^-9.01. E ln2: E ln2H exact (|E| < 2^15), E ln2M
//   by TwoProd, E ln2L in double (ln 2 to about 144 bits): off by < 2^-120.
//   -ln c_i to 106 bits. The three exact dd sums lose at most 2^8 to
//   cancellation (|E ln2 - ln c_i| >= 2^-8.4 when E = -1, against 2^-0.5):
//   < 2^-94 relative. z P(z) is off by < |z| 2^-91 and |z| < 2^-8.99 <=
//   2^0.02 |ln x|: < 2^-90.9 relative. In all: < 2^-90 relative. (Measured
//   over 2 million arguments: 2^-97.0 elsewhere and 2^-91.5 near 1.)
//
// Rounding test: with the dd result h + l and a bound of 2^-84 of its value
// (64 times the error bound), l is measured in units of the 64-bit grid at
// h; the result is decided when that fraction's distance to the nearest
// whole unit is below 1/2 - 2^-20 (2^-84 of a value below 2^64 units), that
// is when no value within the bound lies across a rounding midpoint. Just
// below a power of two (h = 2^e, l < 0) the grid halves; that case is left
// to the integer tier. Of arguments at random, about one in 2^19 goes
// there.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "core/double_double.h"
#include "core/ln_exp_tables.h"
#include "core/ln_exp_wide.h"

namespace crmath::detail {
namespace {

using u64 = std::uint64_t;
using i64 = std::int64_t;

inline u64 Bits(double d) {
    u64 b;
    std::memcpy(&b, &d, 8);
    return b;
}
inline double FromBits(u64 b) {
    double d;
    std::memcpy(&d, &b, 8);
    return d;
}
inline double Pow2(int e) { return FromBits(static_cast<u64>(e + 1023) << 52); }  // -1022 <= e <= 1023


// The rounding test and the Ext80 result of h + l times 2^scale; false
// where the test cannot decide or the result is not a normal Ext80.
inline bool RoundResult(double h, double l, int scale, Ext80* out) {
    const u64 hb = Bits(h);
    const bool neg = (hb >> 63) != 0;
    const int eb = static_cast<int>((hb >> 52) & 0x7ff);
    if (eb < 64 || eb > 2000) return false;  // zero or far outside the results' range
    const u64 mh = (hb & ((u64{1} << 52) - 1)) | (u64{1} << 52);
    const double al = neg ? -l : l;
    const double L = al * Pow2(63 - (eb - 1023));  // l in units of the 64-bit grid, exact
    const double n = (L + 0x1.8p52) - 0x1.8p52;     // nearest whole unit
    const double f = L - n;                           // exact
    if (!(f < 0.5 - 0x1p-20 && f > -0.5 + 0x1p-20)) return false;
    if (mh == (u64{1} << 52) && al < 0) return false;
    const u64 M = (mh << 11) + static_cast<u64>(static_cast<i64>(n));
    const int biased = eb - 1023 + kBias + scale;
    if (biased <= 0 || biased >= 0x7fff) return false;
    const std::uint16_t se = static_cast<std::uint16_t>(biased | (neg ? 0x8000 : 0));
    std::memcpy(out, &M, 8);
    std::memcpy(reinterpret_cast<char*>(out) + 8, &se, 2);
    return true;
}

#pragma GCC push_options
#pragma GCC target("avx2,fma")

// The Exp kernel over arrays of the lane's width: xh + xl the argument,
// k its reduction index, th + tl = 2^(j/256); writes the dd result.
template <class V>
MRV_INLINE void ExpKernel(const double* xh, const double* xl, const double* k, const double* th, const double* tl,
                      double* h, double* l, const Tables& T) {
    using L = Lane<V>;
    const V kd = L::Load(k);
    const V t1 = L::Fma(-kd, L::Splat(T.l256A), L::Load(xh));  // exact
    const DD<V> p2 = TwoProd(kd, L::Splat(T.l256B));
    const DD<V> s = TwoSum(t1, -p2.h);
    const V lo = ((s.l + L::Load(xl)) - p2.l) - kd * L::Splat(T.l256C);
    const DD<V> r = TwoSum(s.h, lo);

    V q = L::Fma(r.h, L::Splat(1.0 / 5040), L::Splat(1.0 / 720));
    q = L::Fma(r.h, q, L::Splat(1.0 / 120));
    q = L::Fma(r.h, q, L::Splat(1.0 / 24));
    const DD<V> sixth = {L::Splat(0x1.5555555555555p-3), L::Splat(0x1.5555555555555p-57)};
    const DD<V> a3 = AddNear(sixth, DD<V>{r.h * q, L::Splat(0.0)});
    const DD<V> a2 = AddNear(DD<V>{L::Splat(0.5), L::Splat(0.0)}, Mul(r, a3));
    const DD<V> a1 = AddNear(DD<V>{L::Splat(1.0), L::Splat(0.0)}, Mul(r, a2));
    const DD<V> p = Mul(r, a1);
    const DD<V> t = {L::Load(th), L::Load(tl)};
    const DD<V> y = AddNear(t, Mul(t, p));
    L::Store(h, y.h);
    L::Store(l, y.l);
}

// The Ln kernel: mh + ml the mantissa, c the reduction factor, e the
// exponent, ch + cl = -ln c; writes the dd result.
template <class V>
MRV_INLINE void LnKernel(const double* mh, const double* ml, const double* c, const double* e, const double* ch,
                     const double* cl, double* h, double* l, const Tables& T) {
    using L = Lane<V>;
    const V cv = L::Load(c);
    const DD<V> pm = TwoProd(L::Load(mh), cv);
    const DD<V> z = TwoSum(pm.h - L::Splat(1.0), L::Fma(L::Load(ml), cv, pm.l));

    // P(z) = 1 - z (1/2 - z (1/3 - z (1/4 - z (1/5 - z t)))), t in double.
    V t = L::Fma(-z.h, L::Splat(1.0 / 11), L::Splat(1.0 / 10));
    t = L::Fma(-z.h, t, L::Splat(1.0 / 9));
    t = L::Fma(-z.h, t, L::Splat(1.0 / 8));
    t = L::Fma(-z.h, t, L::Splat(1.0 / 7));
    t = L::Fma(-z.h, t, L::Splat(1.0 / 6));
    const DD<V> fifth = {L::Splat(0x1.999999999999ap-3), L::Splat(-0x1.999999999999ap-57)};
    const DD<V> quarter = {L::Splat(0.25), L::Splat(0.0)};
    const DD<V> third = {L::Splat(0x1.5555555555555p-2), L::Splat(0x1.5555555555555p-56)};
    const DD<V> half = {L::Splat(0.5), L::Splat(0.0)};
    const DD<V> one = {L::Splat(1.0), L::Splat(0.0)};
    DD<V> u = AddNear(fifth, Neg(MulD(z, t)));
    u = AddNear(quarter, Neg(Mul(z, u)));
    u = AddNear(third, Neg(Mul(z, u)));
    u = AddNear(half, Neg(Mul(z, u)));
    u = AddNear(one, Neg(Mul(z, u)));
    const DD<V> zp = Mul(z, u);

    const V ev = L::Load(e);
    const DD<V> em = TwoProd(ev, L::Splat(T.ln2M));
    const DD<V> eln2 = FastTwoSum(ev * L::Splat(T.ln2H), em.h);
    const DD<V> a = {eln2.h, eln2.l + (em.l + ev * L::Splat(T.ln2L))};
    const DD<V> y = AddExact(AddExact(a, DD<V>{L::Load(ch), L::Load(cl)}), zp);
    L::Store(h, y.h);
    L::Store(l, y.l);
}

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

// Arguments the Ln kernel takes: positive normal values other than 1.
MRV_INLINE bool LnArgument(Ext80 x, double& mh, double& ml, double& e, int& i) {
    const auto [m, exp, neg] = Split(x);
    if (neg || exp == 0 || exp == 0x7fff || !(m >> 63)) return false;
    int E = static_cast<int>(exp) - kBias;
    if (E == 0 && m == (u64{1} << 63)) return false;
    i = static_cast<int>((m >> 55) & 255);
    if (i == 255) E += 1;
    mh = static_cast<double>(static_cast<i64>(m >> 11)) * 0x1p-52;
    ml = static_cast<double>(static_cast<i64>(m & 0x7ff)) * 0x1p-63;
    e = E;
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

MRV_INLINE bool LnOne(Ext80 x, Ext80& y) {
    const Tables& T = GetTables();
    double mh, ml, e, h, l;
    int i;
    if (!LnArgument(x, mh, ml, e, i)) return false;
    LnKernel<double>(&mh, &ml, &T.lnCd[i], &e, &T.lnHi[i], &T.lnLo[i], &h, &l, T);
    return RoundResult(h, l, 0, &y);
}

// Four arguments in AVX2 registers: the 64-bit mantissas and the
// sign-and-exponent words.
struct Four {
    __m256i m, se;
};

MRV_INLINE Four Load4(const Ext80* x) {
    const auto* p = reinterpret_cast<const long long*>(x);
    return {_mm256_i64gather_epi64(p, _mm256_setr_epi64x(0, 2, 4, 6), 8),
            _mm256_and_si256(_mm256_i64gather_epi64(p, _mm256_setr_epi64x(1, 3, 5, 7), 8), _mm256_set1_epi64x(0xffff))};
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
    __m256i ok = _mm256_and_si256(taken, AsInt(_mm256_cmp_pd(absf, _mm256_set1_pd(0.5 - 0x1p-20), _CMP_LT_OQ)));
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

// The Exp kernel's inputs for four arguments, at column `at` of `in`;
// returns the lanes taken and their scales 2^q.
MRV_INLINE __m256i ExpPrepare(const Ext80* x, double (*in)[kBlock], int at, __m256i& q, unsigned& zero,
                                const Tables& T) {
    const Four v = Load4(x);
    // Finite x <= -2^14: exp x is +0 (with the underflow flag).
    zero = static_cast<unsigned>(_mm256_movemask_pd(AsDouble(InRange(v.se, 0x8000 + kBias + 14, 0xffff))));
    const __m256i exp = _mm256_and_si256(v.se, I(0x7fff));
    const __m256i sign = _mm256_slli_epi64(_mm256_srli_epi64(v.se, 15), 63);
    // 2^-66 <= |x| < 2^14 with the mantissa's top bit set.
    const __m256i taken = _mm256_and_si256(_mm256_cmpgt_epi64(I(0), v.m), InRange(exp, kBias - 66, kBias + 14));
    const __m256i E = _mm256_and_si256(taken, _mm256_sub_epi64(exp, I(kBias)));  // 0 in the others
    const __m256i hiBits = _mm256_or_si256(
        _mm256_or_si256(sign, _mm256_slli_epi64(_mm256_add_epi64(E, I(1023)), 52)),
        _mm256_and_si256(_mm256_srli_epi64(v.m, 11), I((1ll << 52) - 1)));
    const __m256d xh = AsDouble(_mm256_and_si256(taken, hiBits));
    const __m256d xl = AsDouble(_mm256_and_si256(taken, _mm256_or_si256(AsInt(LowWord(v.m, E)), sign)));
    const __m256d kd =
        _mm256_round_pd(_mm256_mul_pd(xh, _mm256_set1_pd(T.inv256d)), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256i j = _mm256_and_si256(ToInt(kd), I(255));
    q = ToInt(_mm256_round_pd(_mm256_mul_pd(kd, _mm256_set1_pd(1.0 / 256)), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
    _mm256_store_pd(in[0] + at, xh);
    _mm256_store_pd(in[1] + at, xl);
    _mm256_store_pd(in[2] + at, kd);
    _mm256_store_pd(in[3] + at, _mm256_i64gather_pd(T.expHi, j, 8));
    _mm256_store_pd(in[4] + at, _mm256_i64gather_pd(T.expLo, j, 8));
    return taken;
}

// The Ln kernel's inputs for four arguments; returns the lanes taken.
MRV_INLINE __m256i LnPrepare(const Ext80* x, double (*in)[kBlock], int at, const Tables& T) {
    const Four v = Load4(x);
    const __m256i exp = _mm256_and_si256(v.se, I(0x7fff));
    // Positive normal values (x = 1 gives 0, which the rounding test leaves).
    const __m256i taken = _mm256_and_si256(_mm256_cmpgt_epi64(I(0), v.m), InRange(v.se, 1, 0x7fff));
    const __m256i i = _mm256_and_si256(_mm256_srli_epi64(v.m, 55), I(255));
    const __m256i E = _mm256_sub_epi64(_mm256_sub_epi64(exp, I(kBias)), _mm256_cmpeq_epi64(i, I(255)));
    const __m256d mh = AsDouble(
        _mm256_or_si256(I(1023ll << 52), _mm256_and_si256(_mm256_srli_epi64(v.m, 11), I((1ll << 52) - 1))));
    _mm256_store_pd(in[0] + at, _mm256_blendv_pd(_mm256_set1_pd(1.5), mh, AsDouble(taken)));
    _mm256_store_pd(in[1] + at, AsDouble(_mm256_and_si256(taken, AsInt(LowWord(v.m, I(0))))));
    _mm256_store_pd(in[2] + at, _mm256_i64gather_pd(T.lnCd, i, 8));
    _mm256_store_pd(in[3] + at, AsDouble(_mm256_and_si256(taken, AsInt(ToDouble(E)))));
    _mm256_store_pd(in[4] + at, _mm256_i64gather_pd(T.lnHi, i, 8));
    _mm256_store_pd(in[5] + at, _mm256_i64gather_pd(T.lnLo, i, 8));
    return taken;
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
    ExpKernel<VG<kGroups>>(in[0], in[1], in[2], in[3], in[4], h, l, T);
    unsigned done = zero;
    for (int g = 0; g < kGroups; ++g)
        done |= Round4(_mm256_load_pd(h + 4 * g), _mm256_load_pd(l + 4 * g), q[g], taken[g], y + 4 * g) << (4 * g);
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
    LnKernel<VG<kGroups>>(in[0], in[1], in[2], in[3], in[4], in[5], h, l, T);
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
    return n == kBlock ? ExpMany(x, y) : Partial<ExpMany>(x, y, n, 1.0L);
}
unsigned WideLnBlock(const Ext80* x, Ext80* y, int n) {
    return n == kBlock ? LnMany(x, y) : Partial<LnMany>(x, y, n, 2.0L);
}
bool WideExp1(Ext80 x, Ext80& y) { return ExpOne(x, y); }
bool WideLn1(Ext80 x, Ext80& y) { return LnOne(x, y); }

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
