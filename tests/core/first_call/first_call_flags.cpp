// A process whose first Ln or Exp call is the one named by its argument; it
// prints the IEEE flags raised at start-up (before main) and those raised
// by that call, as two decimal numbers. Run by tests/core/first_call_test.cpp,
// one fresh process per call, so that nothing before the call has used the
// functions.
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/ln_exp.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const int atStart = std::fetestexcept(FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
    const char* c = argv[1];
    volatile Ext80 arg = 0;  // read after the flags are cleared
    std::vector<Ext80> xs(3), ys(3);
    if (!std::strcmp(c, "exp-nan")) { arg = std::nanl(""); (void)crmath::Exp(arg); }
    else if (!std::strcmp(c, "exp+inf")) { arg = HUGE_VALL; (void)crmath::Exp(arg); }
    else if (!std::strcmp(c, "exp-inf")) { arg = -HUGE_VALL; (void)crmath::Exp(arg); }
    else if (!std::strcmp(c, "ln-nan")) { arg = std::nanl(""); (void)crmath::Ln(arg); }
    else if (!std::strcmp(c, "ln1")) { arg = 1; (void)crmath::Ln(arg); }
    else if (!std::strcmp(c, "ln2")) { arg = 2; (void)crmath::Ln(arg); }
    else if (!std::strcmp(c, "many-ln-ones")) { xs.assign(3, 1.0L); crmath::Ln(xs.data(), ys.data(), 3); }
    else if (!std::strcmp(c, "many-exp-zeros")) { xs.assign(20, 0.0L); ys.resize(20); crmath::Exp(xs.data(), ys.data(), 20); }
    else return 2;
    const int flags = std::fetestexcept(FE_ALL_EXCEPT);
    std::printf("%d %d\n", atStart, flags);
    return 0;
}
