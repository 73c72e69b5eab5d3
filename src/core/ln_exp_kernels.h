// The double-double kernels of the correctly rounded Ln and Exp over any
// lane type of core/double_double.h, shared by the AVX2 form
// (core/ln_exp_wide.cpp), the AVX-512 form (core/ln_exp_wide8.cpp) and the
// SSE2 form (core/ln_exp_sse2.cpp) of the first tier; the rounding test's
// threshold is in core/ln_exp_round.h. Compiled for AVX2 and FMA (a file
// including it under a wider target adds its own; the SSE2 form defines
// MRV_DD_BASELINE first, see core/double_double.h). Error bounds:
//
// Double-double (dd): a value h + l with |l| <= ulp(h)/2. TwoSum, TwoProd
// (with FMA) and FastTwoSum are exact; a dd product or sum of two dd
// values is off by less than 2^-102 of its size where no cancellation
// occurs (AddExact below is used where one can). The products below are
// left unnormalised (MulRaw, MulDRaw: the sum after each renormalises) and
// are off by less than 2^-101.5; the sums of the bounds below allow for it.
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
// Without a fused multiply-add (the two-lane SSE2 form,
// core/ln_exp_sse2.cpp), every bound above still holds with room to spare:
// TwoProd is exact by Dekker's splitting; in Exp, k*A is exact by itself
// (k < 2^23, A with 28 bits), so r is the same; each double Horner step of
// a3 and of P's tail rounds one product more (below 2^-69 of the tail in
// all), so a3's tail is off by < 2^-65.4 and adds < 2^-93.9; Mul and MulD
// round their cross products once more each (< 2^-105 of the product), so
// the dd steps add < 2^-99 still; in Ln, ml*c is rounded before the sum
// (z off by < 2^-103, z exact near 1 where c is 1 or 1/2), < 2^-94 of
// |ln x| elsewhere. Relative error: < 2^-90 in both functions.
//
// Rounding test: with the dd result h + l and a bound of 2^-84 of its value
// (64 times the error bound), l is measured in units of the 64-bit grid at
// h; the result is decided when that fraction's distance to the nearest
// whole unit is below 1/2 - 2^-20 (2^-84 of a value below 2^64 units), that
// is when no value within the bound lies across a rounding midpoint. Just
// below a power of two (h = 2^e, l < 0) the grid halves; that case is left
// to the integer tier. Of arguments at random, about one in 2^19 goes
// there.
#pragma once

#include "core/double_double.h"
#include "core/ln_exp_round.h"
#include "core/ln_exp_tables.h"

#ifndef MRV_DD_BASELINE
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif

namespace crmath::detail {

// The Exp kernel over arrays of the lane's width: xh + xl the argument,
// k its reduction index, th + tl = 2^(j/256); writes the dd result.
template <class V>
MRV_INLINE void ExpKernel(const double* xh, const double* xl, const double* k, const double* th, const double* tl,
                      double* h, double* l, const Tables& T) {
    using L = Lane<V>;
    const V kd = L::Load(k);
    const V t1 = L::Fma(-kd, L::Splat(T.l256A), L::Load(xh));  // exact
    const DD<V> p2 = TwoProdSmall(kd, L::Splat(T.l256B));
    const DD<V> s = TwoSum(t1, -p2.h);
    const V lo = ((s.l + L::Load(xl)) - p2.l) - kd * L::Splat(T.l256C);
    const DD<V> r = TwoSum(s.h, lo);

    V q = L::Fma(r.h, L::Splat(1.0 / 5040), L::Splat(1.0 / 720));
    q = L::Fma(r.h, q, L::Splat(1.0 / 120));
    q = L::Fma(r.h, q, L::Splat(1.0 / 24));
    const DD<V> sixth = {L::Splat(0x1.5555555555555p-3), L::Splat(0x1.5555555555555p-57)};
    // The products are left unnormalised: the sums after them renormalise.
    const DD<V> a3 = AddNear(sixth, DD<V>{r.h * q, L::Splat(0.0)});
    const DD<V> a2 = AddNearD(L::Splat(0.5), MulRaw(r, a3));
    const DD<V> a1 = AddNearD(L::Splat(1.0), MulRaw(r, a2));
    const DD<V> p = MulRaw(r, a1);
    const DD<V> t = {L::Load(th), L::Load(tl)};
    const DD<V> y = AddNear(t, MulRaw(t, p));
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
    const DD<V> third = {L::Splat(0x1.5555555555555p-2), L::Splat(0x1.5555555555555p-56)};
    // The products are left unnormalised: the sums after them renormalise.
    DD<V> u = AddNear(fifth, Neg(MulDRaw(z, t)));
    u = AddNearD(L::Splat(0.25), Neg(MulRaw(z, u)));
    u = AddNear(third, Neg(MulRaw(z, u)));
    u = AddNearD(L::Splat(0.5), Neg(MulRaw(z, u)));
    u = AddNearD(L::Splat(1.0), Neg(MulRaw(z, u)));
    const DD<V> zp = MulRaw(z, u);

    const V ev = L::Load(e);
    const DD<V> em = TwoProdSmall(ev, L::Splat(T.ln2M));
    const DD<V> eln2 = FastTwoSum(ev * L::Splat(T.ln2H), em.h);
    const DD<V> a = {eln2.h, eln2.l + (em.l + ev * L::Splat(T.ln2L))};
    const DD<V> y = AddExact(AddExact(a, DD<V>{L::Load(ch), L::Load(cl)}), zp);
    L::Store(h, y.h);
    L::Store(l, y.l);
}

}  // namespace crmath::detail

#ifndef MRV_DD_BASELINE
#pragma GCC pop_options
#endif
