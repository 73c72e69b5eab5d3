// Double-double arithmetic (a value as the unevaluated sum h + l of two
// doubles, |l| <= ulp(h)/2) over lane types: one double, four doubles in an
// AVX2 register, or G such registers side by side (core/ln_exp_wide8.cpp
// adds eight doubles in an AVX-512 register). Everything here is compiled
// for AVX2 and FMA (a file including it under a wider target adds its own)
// and may be called only where the processor has both; a file that defines
// MRV_DD_BASELINE before including it gets the same templates for the
// baseline x86-64 instruction set instead, without the AVX2 lane types, and
// adds its own lane type without a fused multiply-add
// (core/ln_exp_sse2.cpp).
// Error-free: TwoSum, FastTwoSum (|a| >= |b|), TwoProd (by the fused
// multiply-add, or by Dekker's splitting where the lane type has none; no
// operand or product here comes near overflow or underflow). Mul, MulD and
// AddNear are off by less than 2^-102 of their result where no
// cancellation occurs, and MulRaw, MulDRaw (not renormalised, or with a
// factor that is not) by less than 2^-101.5: without fusion, the cross
// products are rounded once more each (below 2^-104 of the result
// together), and a low word up to 2^-51 of its high word leaves out a term
// below 2^-104. AddExact is that close also where cancellation occurs.
#pragma once

#include <immintrin.h>

#ifndef MRV_DD_BASELINE
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif

namespace crmath::detail {

// The kernels built on these must be one straight run of instructions for
// the processor to overlap the groups' chains.
#define MRV_INLINE inline __attribute__((always_inline))

// One lane type's loads, stores, constants and fused multiply-add.
template <class V>
struct Lane;

#ifndef MRV_DD_BASELINE
template <>
struct Lane<double> {
    static constexpr bool kFused = true;
    static constexpr int kWidth = 1;
    static MRV_INLINE double Load(const double* p) { return *p; }
    static MRV_INLINE void Store(double* p, double v) { *p = v; }
    static MRV_INLINE double Splat(double v) { return v; }
    static MRV_INLINE double Fma(double a, double b, double c) { return __builtin_fma(a, b, c); }
    static MRV_INLINE double Fms(double a, double b, double c) { return __builtin_fma(a, b, -c); }
};

// Four doubles in an AVX2 register (the intrinsics' __m256d without its
// aliasing attribute, so that it can be a template argument).
typedef double V4 __attribute__((vector_size(32)));

template <>
struct Lane<V4> {
    static constexpr bool kFused = true;
    static constexpr int kWidth = 4;
    static MRV_INLINE V4 Load(const double* p) { return _mm256_loadu_pd(p); }
    static MRV_INLINE void Store(double* p, V4 v) { _mm256_storeu_pd(p, v); }
    static MRV_INLINE V4 Splat(double v) { return _mm256_set1_pd(v); }
    static MRV_INLINE V4 Fma(V4 a, V4 b, V4 c) { return _mm256_fmadd_pd(a, b, c); }
    static MRV_INLINE V4 Fms(V4 a, V4 b, V4 c) { return _mm256_fmsub_pd(a, b, c); }
};
#endif

// G registers of the lane type B side by side: independent chains the
// processor overlaps, where one register alone waits on its own long chain.
template <class B, int G>
struct VG {
    B v[G];
};
template <class B, int G>
MRV_INLINE VG<B, G> operator+(VG<B, G> a, VG<B, G> b) {
    for (int g = 0; g < G; ++g) a.v[g] += b.v[g];
    return a;
}
template <class B, int G>
MRV_INLINE VG<B, G> operator-(VG<B, G> a, VG<B, G> b) {
    for (int g = 0; g < G; ++g) a.v[g] -= b.v[g];
    return a;
}
template <class B, int G>
MRV_INLINE VG<B, G> operator*(VG<B, G> a, VG<B, G> b) {
    for (int g = 0; g < G; ++g) a.v[g] *= b.v[g];
    return a;
}
template <class B, int G>
MRV_INLINE VG<B, G> operator-(VG<B, G> a) {
    for (int g = 0; g < G; ++g) a.v[g] = -a.v[g];
    return a;
}

template <class B, int G>
struct Lane<VG<B, G>> {
    using One = Lane<B>;
    static constexpr bool kFused = One::kFused;
    static constexpr int kWidth = One::kWidth * G;
    static MRV_INLINE VG<B, G> Load(const double* p) {
        VG<B, G> r;
        for (int g = 0; g < G; ++g) r.v[g] = One::Load(p + One::kWidth * g);
        return r;
    }
    static MRV_INLINE void Store(double* p, VG<B, G> v) {
        for (int g = 0; g < G; ++g) One::Store(p + One::kWidth * g, v.v[g]);
    }
    static MRV_INLINE VG<B, G> Splat(double d) {
        VG<B, G> r;
        for (int g = 0; g < G; ++g) r.v[g] = One::Splat(d);
        return r;
    }
    static MRV_INLINE VG<B, G> Fma(VG<B, G> a, VG<B, G> b, VG<B, G> c) {
        for (int g = 0; g < G; ++g) a.v[g] = One::Fma(a.v[g], b.v[g], c.v[g]);
        return a;
    }
    static MRV_INLINE VG<B, G> Fms(VG<B, G> a, VG<B, G> b, VG<B, G> c) {
        for (int g = 0; g < G; ++g) a.v[g] = One::Fms(a.v[g], b.v[g], c.v[g]);
        return a;
    }
};

template <class V>
struct DD {
    V h, l;
};

template <class V>
MRV_INLINE DD<V> TwoSum(V a, V b) {
    const V s = a + b;
    const V bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// |a| >= |b| or a = 0.
template <class V>
MRV_INLINE DD<V> FastTwoSum(V a, V b) {
    const V s = a + b;
    return {s, b - (s - a)};
}

// Dekker's splitting: a = hi + lo exactly, each with at most 26
// significant bits, so that products of halves are exact.
template <class V>
MRV_INLINE DD<V> DekkerSplit(V a) {
    const V c = Lane<V>::Splat(0x1p27 + 1) * a;
    const V hi = c - (c - a);
    return {hi, a - hi};
}

template <class V>
MRV_INLINE DD<V> TwoProd(V a, V b) {
    const V p = a * b;
    if constexpr (Lane<V>::kFused) {
        return {p, Lane<V>::Fms(a, b, p)};
    } else {
        const DD<V> x = DekkerSplit(a), y = DekkerSplit(b);
        return {p, ((x.h * y.h - p) + x.h * y.l + x.l * y.h) + x.l * y.l};
    }
}

// TwoProd where a is a whole number below 2^26 in magnitude (an index or an
// exponent): without fusion only b is split, since a is its own high half.
template <class V>
MRV_INLINE DD<V> TwoProdSmall(V a, V b) {
    if constexpr (Lane<V>::kFused) {
        return TwoProd(a, b);
    } else {
        const V p = a * b;
        const DD<V> y = DekkerSplit(b);
        return {p, (a * y.h - p) + a * y.l};
    }
}

// a * b before renormalisation: the low word below 2^-51 of the high one
// (instead of 2^-53), for a sum that renormalises next (AddNear, AddNearD,
// AddExact take such an operand with the same bounds); also as the factor
// b of another product.
template <class V>
MRV_INLINE DD<V> MulRaw(DD<V> a, DD<V> b) {
    DD<V> p = TwoProd(a.h, b.h);
    p.l = Lane<V>::Fma(a.h, b.l, Lane<V>::Fma(a.l, b.h, p.l));
    return p;
}

template <class V>
MRV_INLINE DD<V> MulDRaw(DD<V> a, V b) {
    DD<V> p = TwoProd(a.h, b);
    p.l = Lane<V>::Fma(a.l, b, p.l);
    return p;
}

template <class V>
MRV_INLINE DD<V> Mul(DD<V> a, DD<V> b) {
    const DD<V> p = MulRaw(a, b);
    return FastTwoSum(p.h, p.l);
}

template <class V>
MRV_INLINE DD<V> MulD(DD<V> a, V b) {
    const DD<V> p = MulDRaw(a, b);
    return FastTwoSum(p.h, p.l);
}

// a + b where |a| > 2|b| (no cancellation).
template <class V>
MRV_INLINE DD<V> AddNear(DD<V> a, DD<V> b) {
    DD<V> s = FastTwoSum(a.h, b.h);
    s.l = s.l + (a.l + b.l);
    return FastTwoSum(s.h, s.l);
}

// a + b for a double a with |a| > 2|b|: AddNear with a zero low word.
template <class V>
MRV_INLINE DD<V> AddNearD(V a, DD<V> b) {
    DD<V> s = FastTwoSum(a, b.h);
    s.l = s.l + b.l;
    return FastTwoSum(s.h, s.l);
}

// a + b for any a and b, cancellation included.
template <class V>
MRV_INLINE DD<V> AddExact(DD<V> a, DD<V> b) {
    DD<V> s = TwoSum(a.h, b.h);
    const DD<V> t = TwoSum(a.l, b.l);
    s.l = s.l + t.h;
    s = FastTwoSum(s.h, s.l);
    s.l = s.l + t.l;
    return FastTwoSum(s.h, s.l);
}

template <class V>
MRV_INLINE DD<V> Neg(DD<V> a) {
    return {-a.h, -a.l};
}

}  // namespace crmath::detail

#ifndef MRV_DD_BASELINE
#pragma GCC pop_options
#endif
