// The tables of the correctly rounded logarithm and exponential, computed
// once per process, when it loads, with GNU MPFR at 256 bits and rounded to
// the formats of core/ln_exp_tables.h; and the exact slow path: MPFR at 64 bits
// with the Ext80 exponent range and denormals, which MPFR rounds correctly
// for every argument.
#include <mpfr.h>

#include "core/float_mode.h"
#include "core/ln_exp.h"
#include "core/ln_exp_tables.h"

namespace crmath::detail {
namespace {

// Holds an MPFR value of the given precision for one scope.
struct Big {
    explicit Big(mpfr_prec_t prec) { mpfr_init2(v, prec); }
    ~Big() { mpfr_clear(v); }
    Big(const Big&) = delete;
    Big& operator=(const Big&) = delete;
    mpfr_t v;
};

// floor or nearest of v * 2^shift as an unsigned 128-bit integer (v >= 0,
// the result below 2^128), split as hi * 2^64 + lo.
u128 Scaled(const mpfr_t v, long shift, mpfr_rnd_t rnd) {
    Big t(mpfr_get_prec(v) + 8);
    mpfr_mul_2si(t.v, v, shift, MPFR_RNDN);  // exact
    mpz_t z;
    mpz_init(z);
    mpfr_get_z(z, t.v, rnd);
    const u64 lo = mpz_getlimbn(z, 0);
    const u64 hi = mpz_size(z) > 1 ? mpz_getlimbn(z, 1) : 0;
    mpz_clear(z);
    return (static_cast<u128>(hi) << 64) | lo;
}

// floor(v * 2^176) for 0 <= v < 2^16, as hi * 2^64 + lo.
void Truncated176(const mpfr_t v, u128& hi, u64& lo) {
    Big t(mpfr_get_prec(v) + 8);
    mpfr_mul_2si(t.v, v, 176, MPFR_RNDN);  // exact
    mpz_t z;
    mpz_init(z);
    mpfr_get_z(z, t.v, MPFR_RNDZ);
    const std::size_t n = mpz_size(z);
    lo = n > 0 ? mpz_getlimbn(z, 0) : 0;
    const u64 mid = n > 1 ? mpz_getlimbn(z, 1) : 0;
    const u64 top = n > 2 ? mpz_getlimbn(z, 2) : 0;
    hi = (static_cast<u128>(top) << 64) | mid;
    mpz_clear(z);
}

// v split into doubles: the first with `bits` significant bits, then
// nearest doubles of what remains.
void SplitDoubles(const mpfr_t v, int bits, double* out, int count) {
    Big rest(mpfr_get_prec(v)), part(bits);
    mpfr_set(rest.v, v, MPFR_RNDN);
    for (int k = 0; k < count; ++k) {
        mpfr_set_prec(part.v, k == 0 ? bits : 53);
        mpfr_set(part.v, rest.v, MPFR_RNDN);
        out[k] = mpfr_get_d(part.v, MPFR_RNDN);  // exact
        mpfr_sub_d(rest.v, rest.v, out[k], MPFR_RNDN);
    }
}

Tables Build() {
    static_assert(sizeof(mp_limb_t) == 8, "64-bit GMP limbs");
    Tables t{};
    const mpfr_prec_t prec = 256;
    Big a(prec), ln2(prec);
    mpfr_const_log2(ln2.v, MPFR_RNDN);
    for (int j = 0; j < 256; ++j) {
        mpfr_set_si_2exp(a.v, j, -8, MPFR_RNDN);
        mpfr_exp2(a.v, a.v, MPFR_RNDN);
        t.expT[j] = Scaled(a.v, 124, MPFR_RNDN);
        double hl[2];
        SplitDoubles(a.v, 53, hl, 2);
        t.expHi[j] = hl[0];
        t.expLo[j] = hl[1];
    }
    for (int i = 0; i < 256; ++i) {
        if (i == 0 || i == 255) {
            t.lnCd[i] = i == 0 ? 1.0 : 0.5;
            t.lnHi[i] = t.lnLo[i] = 0.0;
            continue;
        }
        mpfr_set_ui(a.v, 512 + 2 * i + 1, MPFR_RNDN);
        mpfr_ui_div(a.v, 512, a.v, MPFR_RNDN);
        t.lnCd[i] = mpfr_get_d(a.v, MPFR_RNDN);
        mpfr_set_d(a.v, t.lnCd[i], MPFR_RNDN);
        mpfr_log(a.v, a.v, MPFR_RNDN);
        mpfr_neg(a.v, a.v, MPFR_RNDN);
        double hl[2];
        SplitDoubles(a.v, 53, hl, 2);
        t.lnHi[i] = hl[0];
        t.lnLo[i] = hl[1];
    }
    for (int i = 1; i < 255; ++i) {
        const u64 d = 512 + 2 * i + 1;  // 2^16 / ((512 + 2i + 1) / 512), nearest
        t.lnC[i] = ((u64{1} << 25) + d / 2) / d;
        mpfr_set_ui_2exp(a.v, t.lnC[i], -16, MPFR_RNDN);
        mpfr_log(a.v, a.v, MPFR_RNDN);
        mpfr_neg(a.v, a.v, MPFR_RNDN);
        t.lnL[i] = Scaled(a.v, 124, MPFR_RNDN);
    }
    Truncated176(ln2.v, t.ln2Hi, t.ln2Lo);
    mpfr_div_2si(a.v, ln2.v, 8, MPFR_RNDN);
    Truncated176(a.v, t.l256Hi, t.l256Lo);
    mpfr_ui_div(a.v, 256, ln2.v, MPFR_RNDN);
    t.inv256 = static_cast<u64>(Scaled(a.v, 54, MPFR_RNDN));
    t.inv256d = mpfr_get_d(a.v, MPFR_RNDN);
    double parts[3];
    SplitDoubles(ln2.v, 38, parts, 3);
    t.ln2H = parts[0];
    t.ln2M = parts[1];
    t.ln2L = parts[2];
    mpfr_div_2si(a.v, ln2.v, 8, MPFR_RNDN);
    SplitDoubles(a.v, 28, parts, 3);
    t.l256A = parts[0];
    t.l256B = parts[1];
    t.l256C = parts[2];
    mpfr_free_cache();
    return t;
}

// f at 64 bits in the Ext80 exponent range, denormals included.
Ext80 Exact(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), Ext80 x) {
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    mpfr_set_emin(-16444);
    mpfr_set_emax(16384);
    Ext80 out;
    {
        Big a(64), y(64);
        mpfr_set_ld(a.v, x, MPFR_RNDN);  // exact
        int inex = f(y.v, a.v, MPFR_RNDN);
        inex = mpfr_subnormalize(y.v, inex, MPFR_RNDN);
        out = mpfr_get_ld(y.v, MPFR_RNDN);  // exact
    }
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    return out;
}

}  // namespace

namespace {

// Built under the proven floating-point modes; whatever flags MPFR's
// conversions raise are dropped with the scope, so that no call of Ln or Exp
// ever raises a flag for the tables.
Tables BuildQuietly() {
    const ProvenFloatMode mode;
    return Build();
}

const Tables& BuiltOnce() {
    static const Tables t = BuildQuietly();
    return t;
}

// The tables are built when the program or module is loaded, before any
// other initialiser of it (priority 101) can call Ln or Exp, so no call
// builds them and the first call raises exactly the flags of every later one.
__attribute__((constructor(101))) void BuildAtLoad() { (void)BuiltOnce(); }

}  // namespace

const Tables& GetTables() { return BuiltOnce(); }

Ext80 SlowLn(Ext80 x) { return Exact(mpfr_log, x); }
Ext80 SlowExp(Ext80 x) { return Exact(mpfr_exp, x); }

}  // namespace crmath::detail
