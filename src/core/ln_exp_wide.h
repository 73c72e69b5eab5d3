// The double-double tier of the correctly rounded Ln and Exp
// (core/ln_exp_wide.cpp, core/ln_exp_wide8.cpp) for processors with AVX2
// and FMA, and its two-lane form for every x86-64 processor
// (core/ln_exp_sse2.cpp). Internal to core/ln_exp.cpp.
#pragma once

#include "core/ext80.h"

namespace crmath::detail {

// True where the processor has AVX2 and FMA; call nothing below otherwise.
bool WideAvailable();

// Arguments taken at once by the block calls below.
constexpr int kWideBlock = 16;

// Up to kWideBlock arguments (n <= kWideBlock): y[a] is written, correctly
// rounded, for every a whose bit is set in the result; the others are left
// to the integer tier.
unsigned WideLnBlock(const Ext80* x, Ext80* y, int n);
unsigned WideExpBlock(const Ext80* x, Ext80* y, int n);

// One argument of Exp: true when y was written.
bool WideExp1(Ext80 x, Ext80& y);

// The same blocks in AVX-512 registers, eight lanes at a time
// (core/ln_exp_wide8.cpp), where the processor has AVX-512 F, DQ and VL
// besides AVX2 and FMA; call them only where Wide8Available().
bool Wide8Available();
unsigned WideLnBlock8(const Ext80* x, Ext80* y, int n);
unsigned WideExpBlock8(const Ext80* x, Ext80* y, int n);

// The same blocks in SSE2 registers of two lanes, without a fused
// multiply-add: on every x86-64 processor.
unsigned WideLnBlock2(const Ext80* x, Ext80* y, int n);
unsigned WideExpBlock2(const Ext80* x, Ext80* y, int n);

}  // namespace crmath::detail
