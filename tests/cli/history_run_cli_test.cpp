// Recording runs from the command line into a history that holds one run:
// a history in use by another recorder, a run that would mix with the run
// a history holds, history continue, and a full disk.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <set>
#include <string>

#include "cli_process.h"
#include "history/history_file.h"
#include "history/history_recorder.h"
#include "history/history_test_util.h"
#include "persist/persist_test_util.h"
#include "persist/state_file.h"
#include "support/record_of.h"
#include "support/sample_states.h"

namespace {

// The record the recorders of these tests pack their snapshots into.
TaonFileRecord scratch;

using clitest::Cli;
using Result = clitest::CliResult;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

SimState Moving() {
    SimState s = EasySquareState(0.001L);
    SetTaon(s, 1, 0.212L, 0.212L, -0.212L, 0.5L, 0, 0);
    return s;
}


// Step and record of every snapshot.
std::vector<std::pair<std::int64_t, std::string>> Snapshots(const std::string& path) {
    std::vector<std::pair<std::int64_t, std::string>> out;
    HistoryFile(path, HistoryFile::Mode::Read).ForEach(INT64_MIN, INT64_MAX, [&](const HistorySnapshot& s) {
        out.emplace_back(s.info.step, std::string(s.record.bytes.begin(), s.record.bytes.end()));
    });
    return out;
}

class HistoryRunCliTest : public ::testing::Test {
protected:
    ptest::TempDir dir;
    std::string P(const std::string& name) const { return dir / name; }
    void Write(const std::string& name, const SimState& s) const { WriteStateFile(P(name), RecordOf(s)); }
    std::string Run(const std::string& in, const std::string& out, int steps, const std::string& more) const {
        return "run " + P(in) + " " + P(out) + " --steps " + std::to_string(steps) + " " + more;
    }
};

TEST_F(HistoryRunCliTest, AHistoryInUseIsNotRecordedIntoAndTheRunGoesOn) {
    Write("in.mrv1", Moving());
    ASSERT_EQ(Cli(Run("in.mrv1", "alone.mrv1", 5, "")).code, 0);
    HistoryRecorder holder(P("h.mrvh"), 1);
    holder.Start(0, LatticeState(), StepSwitches{}, StartRule::Refuse, scratch);
    const Result r = Cli(Run("in.mrv1", "out.mrv1", 5, "--history " + P("h.mrvh")));
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(Has(r.out, P("h.mrvh") + ": in use by another program")) << r.out;
    EXPECT_EQ(ptest::ReadBytes(P("out.mrv1")), ptest::ReadBytes(P("alone.mrv1")));
    EXPECT_EQ(holder.File().Steps(), (std::vector<std::int64_t>{0}));
}

TEST_F(HistoryRunCliTest, ARunIntoAHistoryOfAnotherRunIsRefusedUnlessTruncated) {
    Write("a.mrv1", Moving());
    Write("b.mrv1", LatticeState(0.001L));
    ASSERT_EQ(Cli(Run("a.mrv1", "a-out.mrv1", 6, "--history " + P("h.mrvh"))).code, 0);
    const auto before = Snapshots(P("h.mrvh"));
    const Result refused = Cli(Run("b.mrv1", "b-out.mrv1", 3, "--history " + P("h.mrvh")));
    EXPECT_EQ(refused.code, 1) << refused.out;
    EXPECT_TRUE(Has(refused.out, P("h.mrvh") + ": holds a different state at step 0")) << refused.out;
    EXPECT_TRUE(Has(refused.out, "--truncate-history")) << refused.out;
    EXPECT_FALSE(std::filesystem::exists(P("b-out.mrv1")));
    EXPECT_TRUE(Snapshots(P("h.mrvh")) == before) << "the history changed";

    // The same run again rewrites the same snapshots.
    EXPECT_EQ(Cli(Run("a.mrv1", "a-out.mrv1", 6, "--history " + P("h.mrvh"))).code, 0);
    EXPECT_TRUE(Snapshots(P("h.mrvh")) == before) << "the history changed";

    const Result truncated = Cli(Run("b.mrv1", "b-out.mrv1", 3, "--history " + P("h.mrvh") + " --truncate-history"));
    EXPECT_EQ(truncated.code, 0) << truncated.out;
    ASSERT_EQ(Cli(Run("b.mrv1", "b-alone.mrv1", 3, "--history " + P("b.mrvh"))).code, 0);
    EXPECT_TRUE(Snapshots(P("h.mrvh")) == Snapshots(P("b.mrvh"))) << "not the history of run b alone";
}

// --truncate-history records a repeated run afresh: the snapshots the first
// recording made and the repeat does not are gone.
TEST_F(HistoryRunCliTest, TruncateHistoryRecordsARepeatedRunAfresh) {
    Write("a.mrv1", Moving());
    ASSERT_EQ(Cli(Run("a.mrv1", "a-out.mrv1", 9, "--history " + P("h.mrvh"))).code, 0);
    ASSERT_EQ(Snapshots(P("h.mrvh")).size(), 10u);
    const Result r = Cli(Run("a.mrv1", "a-out.mrv1", 6, "--every 3 --history " + P("h.mrvh") + " --truncate-history"));
    ASSERT_EQ(r.code, 0) << r.out;
    ASSERT_EQ(Cli(Run("a.mrv1", "fresh.mrv1", 6, "--every 3 --history " + P("fresh.mrvh"))).code, 0);
    const auto got = Snapshots(P("h.mrvh"));
    EXPECT_EQ(got.size(), 3u);
    EXPECT_TRUE(got == Snapshots(P("fresh.mrvh"))) << "not the history of the repeated run alone";
}

// A run recorded in two parts, the second by history continue, equals the
// run made at once: the state written and every snapshot, byte for byte.
TEST_F(HistoryRunCliTest, AContinuedRunEqualsTheUninterruptedRun) {
    Write("in.mrv1", Moving());
    struct Case {
        int every;
        int first;
        std::string from;  // --from, or "" for the last snapshot
    };
    for (const Case& c : {Case{1, 7, ""}, Case{3, 9, ""}, Case{1, 12, "7"}}) {
        SCOPED_TRACE(c.every * 100 + c.first);
        const std::string every = " --every " + std::to_string(c.every);
        std::error_code ec;
        for (const char* f : {"whole.mrvh", "parts.mrvh"}) std::filesystem::remove(P(f), ec);
        ASSERT_EQ(Cli(Run("in.mrv1", "whole.mrv1", 20, "--cool --history " + P("whole.mrvh") + every)).code, 0);
        ASSERT_EQ(Cli(Run("in.mrv1", "part.mrv1", c.first, "--cool --history " + P("parts.mrvh") + every)).code, 0);
        const int from = c.from.empty() ? c.first : std::stoi(c.from);
        std::string args = "history continue " + P("parts.mrvh") + " --steps " + std::to_string(20 - from) + every +
                           " " + P("continued.mrv1");
        if (!c.from.empty()) {
            const Result refused = Cli(args + " --from " + c.from);
            EXPECT_EQ(refused.code, 1) << refused.out;
            EXPECT_TRUE(Has(refused.out, "--truncate-history")) << refused.out;
            args += " --from " + c.from + " --truncate-history";
        }
        const Result r = Cli(args);
        ASSERT_EQ(r.code, 0) << r.out;
        EXPECT_EQ(ptest::ReadBytes(P("continued.mrv1")), ptest::ReadBytes(P("whole.mrv1")));
        const auto whole = Snapshots(P("whole.mrvh"));
        const auto parts = Snapshots(P("parts.mrvh"));
        // The parts hold the snapshots of the whole run, and the step the
        // second part started from.
        std::vector<std::pair<std::int64_t, std::string>> extra;
        std::set_difference(parts.begin(), parts.end(), whole.begin(), whole.end(), std::back_inserter(extra));
        std::vector<std::pair<std::int64_t, std::string>> missing;
        std::set_difference(whole.begin(), whole.end(), parts.begin(), parts.end(), std::back_inserter(missing));
        EXPECT_TRUE(missing.empty()) << missing.size() << " snapshots of the whole run missing";
        for (const auto& [step, record] : extra) EXPECT_EQ(step, from) << "a snapshot the whole run lacks";
        EXPECT_EQ(HistoryFile(P("parts.mrvh"), HistoryFile::Mode::Read).Read(20).info.switches, "Zazidovovi cool");
    }
}

// A small file system of its own (needs root) as the full disk; unmounted
// at the end of the scope.
struct TinyDisk {
    std::string path;
    bool mounted = false;
    TinyDisk(const std::string& where, const std::string& size) : path(where) {
        std::filesystem::create_directory(path);
        mounted = mount("tmpfs", path.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }
    ~TinyDisk() {
        if (mounted) umount(path.c_str());
    }
    std::int64_t Free() const {
        struct statvfs fs;
        return statvfs(path.c_str(), &fs) == 0
                   ? static_cast<std::int64_t>(fs.f_bavail) * static_cast<std::int64_t>(fs.f_frsize)
                   : -1;
    }
    // Fills the disk with a file of its own until `room` bytes stay free.
    void LeaveFree(std::int64_t room) const {
        struct statvfs fs;
        ASSERT_EQ(statvfs(path.c_str(), &fs), 0);
        const std::int64_t free = static_cast<std::int64_t>(fs.f_bavail) * static_cast<std::int64_t>(fs.f_frsize);
        ASSERT_GT(free, room);
        ptest::WriteBytes(path + "/filler", std::string(static_cast<std::size_t>(free - room), 'f'));
    }
};

// The disk fills during a recorded run (on a small disk the first batch
// does not fit; on a larger one a later batch, after the earlier ones were
// copied into the file): the recording stops with "Disk full", the history
// keeps what fitted as a gapless prefix and gives its log's room back, and
// the run's result is written as a run without a history writes it.
TEST_F(HistoryRunCliTest, OnAFullDiskTheRunsResultIsStillWritten) {
    Write("in.mrv1", LatticeState(0.0001L));
    ASSERT_EQ(Cli(Run("in.mrv1", "alone.mrv1", 400, "")).code, 0);
    for (const char* size : {"384k", "1536k"}) {
        SCOPED_TRACE(size);
        const TinyDisk disk(P(std::string("tiny") + size), size);
        if (!disk.mounted) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
        const std::string mnt = disk.path;
        const std::int64_t before = disk.Free();
        const Result r =
            Cli("run " + P("in.mrv1") + " " + mnt + "/out.mrv1 --steps 400 --history " + mnt + "/h.mrvh");
        EXPECT_EQ(r.code, 1) << r.out;
        // The recording went on until the next snapshot did not fit: what
        // is left free is what one more commit would have needed (its log
        // and the file's growth, a few pages) and the log index the run's
        // connection gave back as it closed.
        const std::int64_t after = disk.Free();
        EXPECT_LT(after, 96 * 1024) << "of " << before;
        EXPECT_TRUE(Has(r.out, "recording stopped: " + mnt + "/h.mrvh: Disk full")) << r.out;
        EXPECT_FALSE(Has(r.out, "out.mrv1")) << r.out;
        EXPECT_EQ(ptest::ReadBytes(mnt + "/out.mrv1"), ptest::ReadBytes(P("alone.mrv1")));
        // The log was given back: nothing waits in it, the file holds all.
        struct stat st;
        EXPECT_TRUE(stat((mnt + "/h.mrvh-wal").c_str(), &st) != 0 || st.st_size == 0) << st.st_size;
        EXPECT_EQ(htest::Sql(mnt + "/h.mrvh").Value("PRAGMA integrity_check"), "ok");
        const auto kept = Snapshots(mnt + "/h.mrvh");
        ASSERT_GT(kept.size(), 1u);
        for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i].first, static_cast<std::int64_t>(i));
    }
}

// A run on a disk that holds every snapshot, with little to spare: the
// room check asks for what each commit needs, no more, and the run that
// kept every snapshot succeeds.
TEST_F(HistoryRunCliTest, ARunThatKeptEverySnapshotOnASmallDiskSucceeds) {
    Write("in.mrv1", LatticeState(0.0001L));
    const TinyDisk disk(P("tiny"), "500k");
    if (!disk.mounted) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    const std::int64_t before = disk.Free();
    const Result r = Cli("run " + P("in.mrv1") + " " + disk.path + "/out.mrv1 --steps 300 --every 4 --cool --blockade"
                         " --history " + disk.path + "/h.mrvh");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_FALSE(Has(r.out, "recording stopped")) << r.out;
    const auto kept = Snapshots(disk.path + "/h.mrvh");
    ASSERT_EQ(kept.size(), 76u);
    for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i].first, static_cast<std::int64_t>(4 * i));
    // 76 snapshots of about 4 KB each and the output: most of the disk.
    EXPECT_LT(disk.Free(), before - 76 * 3784 - 3784) << "of " << before;
}

// A disk too full for the history's first snapshot: the run is refused
// before its first step, and nothing is left behind, neither the history
// (nor its -wal and -shm) nor the output's temporary file. A history that
// was there before keeps its snapshots.
TEST_F(HistoryRunCliTest, ADiskFullAtTheStartRefusesTheRunAndLeavesNothing) {
    Write("in.mrv1", Moving());
    for (const std::int64_t room : {40 * 1024, 56 * 1024, 72 * 1024}) {
        SCOPED_TRACE(room);
        const TinyDisk disk(P("tiny" + std::to_string(room)), "1536k");
        if (!disk.mounted) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
        disk.LeaveFree(room);
        const Result r =
            Cli("run " + P("in.mrv1") + " " + disk.path + "/out.mrv1 --steps 5 --history " + disk.path + "/h.mrvh");
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_TRUE(Has(r.out, disk.path + "/h.mrvh: Disk full")) << r.out;
        EXPECT_FALSE(Has(r.out, "steps/s")) << "the run went on: " << r.out;
        EXPECT_EQ(ptest::Entries(disk.path), (std::set<std::string>{"filler"}));
    }
}
}  // namespace
