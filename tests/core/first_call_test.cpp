// The first Ln or Exp call of a process raises exactly the flags every later
// call raises: nothing is prepared on first use. Each case runs in a fresh
// process (tests/core/first_call/first_call_flags.cpp), so that no earlier
// call has prepared anything; start-up itself leaves no flag either.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdio>
#include <string>

namespace {

// The flags at start-up and after the call, or {-1, -1} where the helper
// did not run.
std::pair<int, int> FirstCallFlags(const std::string& which) {
    const std::string command = std::string(FIRST_CALL_FLAGS) + " " + which;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return {-1, -1};
    int start = -1, flags = -1;
    if (std::fscanf(p, "%d %d", &start, &flags) != 2) start = flags = -1;
    if (pclose(p) != 0) return {-1, -1};
    return {start, flags};
}

}  // namespace

TEST(FirstCall, RaisesExactlyTheFlagsOfEveryLaterCall) {
    struct Case {
        const char* which;
        int flags;
    };
    const Case cases[] = {
        {"exp-nan", 0},           {"exp+inf", 0},        {"exp-inf", 0},
        {"ln-nan", 0},            {"ln1", 0},            {"ln2", FE_INEXACT},
        {"many-ln-ones", 0},      {"many-exp-zeros", 0},
    };
    for (const Case& c : cases) {
        const auto [start, flags] = FirstCallFlags(c.which);
        EXPECT_EQ(start, 0) << c.which << ": flags raised at start-up";
        EXPECT_EQ(flags, c.flags) << c.which;
    }
}
