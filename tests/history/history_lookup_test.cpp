// Lookups from the table's index (the last step at or before a number), the
// change mark a reader keeps its step list against (another connection's
// commit, this connection's own write), the meta values, and the listings'
// refusal of steps out of order.
#include <gtest/gtest.h>

#include "history/history_file.h"
#include "history/history_test_util.h"
#include "persist/persist_test_util.h"

namespace {

class HistoryLookup : public ::testing::Test {
protected:
    ptest::TempDir dir;
    std::string path = dir / "run.mrvh";
    TaonFileRecord record{};
};

TEST_F(HistoryLookup, LastStepUpToAnswersEveryCase) {
    HistoryFile h(path, HistoryFile::Mode::Record);
    EXPECT_EQ(h.LastStepUpTo(100), std::nullopt);
    for (std::int64_t step : {0, 10, 20, 30}) h.Append(step, record, "Zazidovovi");
    const std::pair<std::int64_t, std::optional<std::int64_t>> cases[] = {
        {-1, std::nullopt}, {0, 0}, {9, 0}, {10, 10}, {29, 20}, {30, 30}, {INT64_MAX, 30}};
    for (const auto& [asked, found] : cases) EXPECT_EQ(h.LastStepUpTo(asked), found) << asked;
}

TEST_F(HistoryLookup, TheChangeMarkMovesWithEveryWriteAndOnlyThen) {
    HistoryFile w(path, HistoryFile::Mode::Record);
    w.Append(0, record, "Zazidovovi");
    w.Flush();
    HistoryFile r(path, HistoryFile::Mode::Read);
    const auto readerMark = r.ChangeMark();
    auto writerMark = w.ChangeMark();
    EXPECT_EQ(r.ChangeMark(), readerMark);  // reading changes nothing
    (void)r.Steps();
    EXPECT_EQ(r.ChangeMark(), readerMark);

    w.Append(1, record, "Zazidovovi");  // uncommitted: the writer sees it, the reader not yet
    EXPECT_NE(w.ChangeMark(), writerMark);
    EXPECT_EQ(r.ChangeMark(), readerMark);
    w.Flush();
    EXPECT_NE(r.ChangeMark(), readerMark);
    EXPECT_EQ(r.Steps(), (std::vector<std::int64_t>{0, 1}));

    writerMark = w.ChangeMark();
    const auto before = r.ChangeMark();
    {
        htest::Sql other(path);  // another program
        other.Exec("DELETE FROM snapshot WHERE step = 1");
    }
    EXPECT_NE(r.ChangeMark(), before);
    EXPECT_NE(w.ChangeMark(), writerMark);
    EXPECT_EQ(w.Steps(), (std::vector<std::int64_t>{0}));
}

TEST_F(HistoryLookup, TheCountOfTheOpeningHoldsUntilAnotherProgramCommits) {
    HistoryFile w(path, HistoryFile::Mode::Record);
    for (std::int64_t step : {0, 1, 2}) w.Append(step, record, "Zazidovovi");
    w.Flush();
    HistoryFile r(path, HistoryFile::Mode::Read);
    EXPECT_EQ(r.CountIfCurrent(), 3);
    EXPECT_EQ(w.CountIfCurrent(), 3);  // its own writes are counted as it makes them
    w.Append(3, record, "Zazidovovi");
    w.Append(3, record, "Zazidovovi");  // a replacement adds nothing
    EXPECT_EQ(w.CountIfCurrent(), 4);
    EXPECT_EQ(r.CountIfCurrent(), 3);  // not committed yet
    w.Flush();
    EXPECT_EQ(r.CountIfCurrent(), std::nullopt);  // another connection committed: count again
    HistoryFile again(path, HistoryFile::Mode::Read);
    EXPECT_EQ(again.CountIfCurrent(), 4);
}

TEST_F(HistoryLookup, MetaValues) {
    { HistoryFile w(path, HistoryFile::Mode::Record); }
    HistoryFile r(path, HistoryFile::Mode::Read);
    EXPECT_EQ(r.MetaValue("format"), kHistoryFormat);
    EXPECT_EQ(r.MetaValue("created_at"), r.CreatedAt());
    EXPECT_EQ(r.MetaValue("program").rfind("morvane1 ", 0), 0u);
    EXPECT_FALSE(r.MetaValue("math").empty());
    EXPECT_EQ(r.MetaValue("no such key"), "");
}

}  // namespace
