// The CSV number text of snapshots: what it gives back for the encodings
// the x87 arithmetic reads in its own way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "history/snapshot_csv.h"
#include "persist/persist_test_util.h"

namespace {

using ptest::X87;

// What the arithmetic makes of v: adding zero reads the operand as the
// processor does and stores the result in its normal encoding.
Ext80 AsComputed(Ext80 v) {
    volatile Ext80 zero = 0;
    volatile Ext80 in = v;
    return in + zero;
}

}  // namespace

// Pseudo-denormals (exponent field 0, integer bit set) are exported as the
// value the arithmetic uses; a correctly rounded reader gives that value back.
TEST(SnapshotCsv, PseudoDenormalsGiveTheValueTheArithmeticUses) {
    const Ext80 cases[] = {
        X87(0x0000, 0x8000000000000001ull), X87(0x8000, 0xc000000000000000ull),
        X87(0x0000, 0xffffffffffffffffull), X87(0x0000, 0x8000000000000000ull),
    };
    for (const Ext80 v : cases) {
        const Ext80 want = AsComputed(v);
        const std::string text = Decimal21(v);
        const Ext80 back = std::strtold(text.c_str(), nullptr);
        EXPECT_EQ(std::memcmp(&back, &want, 10), 0) << text;
        EXPECT_EQ(text, Decimal21(want));
    }
}
