// The history file: exact round trips, exact restarts, batched commits, a
// recording killed mid-run, and the files and records it must refuse.
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <regex>
#include <thread>

#include "core/time_step.h"
#include "core/version.h"
#include "history/history_file.h"
#include "history/history_recorder.h"
#include "history/history_switches.h"
#include "history/history_test_util.h"
#include "persist/persist_test_util.h"
#include "support/record_of.h"
#include "support/sample_states.h"

namespace {

using ptest::X87;


// A state full of values a careless copy would change: NaNs with payloads
// (quiet and signalling), denormals, pseudo-denormals, -0, infinities, a
// presence byte of 2, and non-zero padding.
TaonFileRecord OddRecord() {
    // Starts from LatticeState so the fields not overwritten below still carry ordinary values;
    // X87 takes the sign-and-exponent word first, then the 64-bit significand.
    SimState s = LatticeState();
    s.dt = X87(0x0000, 0x0000000000000001ull);   // smallest denormal
    s.A1 = X87(0x7fff, 0xc000000000000123ull);   // quiet NaN with payload
    s.B1 = X87(0xffff, 0x8000000000000456ull);   // signalling NaN, negative
    s.A2 = X87(0x0000, 0x8000000000000000ull);   // pseudo-denormal
    s.B2 = -0.0L;
    s.C2 = X87(0x7fff, 0x8000000000000000ull);   // +inf
    s.D2 = X87(0xffff, 0x8000000000000000ull);   // -inf
    s.PosX[7] = X87(0x0000, 0x7fffffffffffffffull);  // largest denormal
    s.VelZ[60] = X87(0x7fff, 0x4000000000000001ull); // pseudo-NaN (unnormal)
    s.Present[3] = 2;
    // Slot 3 holds presence 2, not just 0 or 1, and slot 4 is absent; both must come back as
    // stored.
    s.Present[4] = 0;
    TaonFileRecord r;
    r.bytes.fill(0xA5);  // padding stays A5
    // PackTaonRecord writes s into r; bytes it does not write keep the fill, so comparing whole
    // records covers those gaps as well.
    PackTaonRecord(s, r);
    return r;
}

class HistoryTest : public ::testing::Test {
protected:
    // Each test gets its own temporary folder; H joins a file name to it, run.mrvh unless another
    // is given.
    ptest::TempDir dir;
    std::string H(const std::string& name = "run.mrvh") const { return dir / name; }
};

TEST_F(HistoryTest, SnapshotsComeBackByteForByteAfterReopening) {
    struct Case {
        std::int64_t step;
        TaonFileRecord record;
        StepSwitches sw;
    };
    StepSwitches all{true, true, true, true, true, true};
    StepSwitches some;
    some.Cool = some.Blockade = some.Pes1Out = true;
    // Steps are appended out of order, one negative and one at 2^40, beyond 32 bits; a default
    // TaonFileRecord is stored as it is.
    const std::vector<Case> cases = {
        {0, RecordOf(EasySquareState()), StepSwitches{}},
        {1, OddRecord(), all},
        {7, RecordOf(LatticeState()), some},
        {-3, TaonFileRecord{}, StepSwitches{}},                 // negative steps are kept too
        {std::int64_t{1} << 40, RecordOf(LatticeState(0.5L)), StepSwitches{}},
    };
    {
        // The Record handle lives in this block so it is closed, and its batch written, before the
        // file is opened for reading.
        HistoryFile h(H(), HistoryFile::Mode::Record);
        for (const Case& c : cases) h.Append(c.step, c.record, SwitchesText(c.sw));
        EXPECT_EQ(h.Count(), 5);
    }
    HistoryFile h(H(), HistoryFile::Mode::Read);
    EXPECT_EQ(h.Count(), 5);
    // Steps come back in ascending order whatever the order they were appended in.
    EXPECT_EQ(h.Steps(), (std::vector<std::int64_t>{-3, 0, 1, 7, std::int64_t{1} << 40}));
    // takenAt is UTC time to the millisecond: date and time joined by T, ending in Z.
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const HistorySnapshot s = h.Read(c.step);
        EXPECT_EQ(s.info.step, c.step);
        EXPECT_TRUE(s.record.bytes == c.record.bytes);
        EXPECT_EQ(s.info.switches, SwitchesText(c.sw));
        EXPECT_TRUE(std::regex_match(s.info.takenAt, iso)) << s.info.takenAt;
    }
    // The text is the mode word, Rovozivu when that switch is on and Zazidovovi otherwise, then
    // the words of the switches that are on, in a fixed order.
    EXPECT_EQ(h.Read(1).info.switches, "Rovozivu cool blockade pe-out pes1-out pes2-out");
    EXPECT_EQ(h.Read(7).info.switches, "Zazidovovi cool blockade pes1-out");

    // What another SQLite client sees.
    htest::Sql sql(H());
    // The meta table holds key–value pairs: format name and number, program name and version,
    // arithmetic name and creation time.
    EXPECT_EQ(sql.Value("SELECT value FROM meta WHERE key='format'"), "morvane1-history 2");
    EXPECT_EQ(sql.Value("SELECT value FROM meta WHERE key='program'"),
              std::string(kProgramName) + " " + kProgramVersion);
    EXPECT_EQ(sql.Value("SELECT value FROM meta WHERE key='math'"), kArithmeticName);
    EXPECT_TRUE(std::regex_match(sql.Value("SELECT value FROM meta WHERE key='created_at'"), iso));
    // The file is left in write-ahead-log mode.
    EXPECT_EQ(sql.Value("PRAGMA journal_mode"), "wal");
    // SQLite's own hex of the stored blob must equal its hex of a literal built from OddRecord's
    // bytes, so the stored record is the packed bytes, NaN payloads and padding included.
    EXPECT_EQ(sql.Value("SELECT hex(record) FROM snapshot WHERE step=1"),
              sql.Value("SELECT hex(x'" + [] {
                  static const char* d = "0123456789ABCDEF";
                  std::string hex;
                  // Each byte becomes two uppercase digits, high nibble first: 0xA5 gives "A5".
                  for (std::uint8_t b : OddRecord().bytes) hex += {d[b >> 4], d[b & 15]};
                  return hex;
              }() + "')"));
}

TEST_F(HistoryTest, AppendingAStepAgainReplacesItsSnapshot) {
    HistoryFile h(H(), HistoryFile::Mode::Record);
    h.Append(5, RecordOf(EasySquareState()), "Zazidovovi");
    // A second Append of step 5 replaces both the record and the switches text; the count stays 1.
    h.Append(5, OddRecord(), "Rovozivu cool");
    EXPECT_EQ(h.Count(), 1);
    EXPECT_TRUE(h.Read(5).record.bytes == OddRecord().bytes);
    EXPECT_EQ(h.Read(5).info.switches, "Rovozivu cool");
}

TEST_F(HistoryTest, SwitchesTextReadsBack) {
    // bits runs through all 64 combinations of the six switches, bit 0 for Rovozivu up to bit 5
    // for Pes2Out.
    for (int bits = 0; bits < 64; ++bits) {
        const StepSwitches sw{(bits & 1) != 0,  (bits & 2) != 0,  (bits & 4) != 0,
                              (bits & 8) != 0,  (bits & 16) != 0, (bits & 32) != 0};
        const StepSwitches back = SwitchesFromText(SwitchesText(sw));
        EXPECT_EQ(SwitchesText(back), SwitchesText(sw));
        EXPECT_EQ(back.Rovozivu, sw.Rovozivu);
        EXPECT_EQ(back.Cool, sw.Cool);
        EXPECT_EQ(back.Blockade, sw.Blockade);
        EXPECT_EQ(back.PeOut, sw.PeOut);
        EXPECT_EQ(back.Pes1Out, sw.Pes1Out);
        EXPECT_EQ(back.Pes2Out, sw.Pes2Out);
    }
    // Refused: empty text, no mode word, an unknown word, and two mode words.
    for (const char* bad : {"", "cool", "Zazidovovi warm", "Rovozivu Zazidovovi"})
        EXPECT_THROW(SwitchesFromText(bad), HistoryError) << bad;
}

// Only the 64 written forms are read: any other text, even with the same
// words, is refused, and the message shows the text escaped.
TEST_F(HistoryTest, SwitchesOtherThanTheWrittenFormsAreRefused) {
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"Zazidovovi blockade cool", R"(The switches "Zazidovovi blockade cool" are not one of the written forms)"},
        {"Zazidovovi  cool", R"(The switches "Zazidovovi  cool" are not one of the written forms)"},
        {"Zazidovovi cool cool", R"(The switches "Zazidovovi cool cool" are not one of the written forms)"},
        {"Rovozivu ", R"(The switches "Rovozivu " are not one of the written forms)"},
        {"Rovozivucool", R"(The switches "Rovozivucool" are not one of the written forms)"},
        {"Zazidovovi\tcool\r", R"(The switches "Zazidovovi\tcool\r" are not one of the written forms)"},
        {"Zazidovovi\ncool\x1b[2J", R"(The switches "Zazidovovi\ncool\x1b[2J" are not one of the written forms)"},
        {" Zazidovovi", R"(The switches " Zazidovovi" do not start with a mode)"},
        {"\xc3\xa9t\xe9 \"cool\"", R"(The switches "\xc3\xa9t\xe9 \"cool\"" do not start with a mode)"},
    };
    // A text read without an exception fails the case; only HistoryError is caught, so any other
    // exception type fails the test too.
    for (const auto& c : cases) {
        try {
            SwitchesFromText(c.text);
            ADD_FAILURE() << "read: " << c.text;
        } catch (const HistoryError& e) {
            EXPECT_STREQ(e.what(), c.says);
        }
    }
}

// Recording every third step, then restarting from snapshots: K more steps
// from snapshot S with its recorded switches give the bytes of snapshot S+K.
TEST_F(HistoryTest, RestartFromASnapshotGivesTheUninterruptedRunsBytes) {
    StepSwitches sw;
    sw.Cool = sw.Blockade = true;
    SimState s = LatticeState(0.002L);
    {
        // With 3, AfterStep keeps only every third step; Mark keeps the step it is given whatever
        // its number.
        HistoryRecorder rec(H(), 3);
        TaonFileRecord buf;
        rec.Mark(0, s, sw, buf);
        for (int step = 1; step <= 20; ++step) {
            TimeStep(s, sw, 1);
            rec.AfterStep(step, s, sw, buf);
        }
        rec.Mark(20, s, sw, buf);
        rec.Mark(20, s, sw, buf);  // the same step once only
    }
    HistoryFile h(H(), HistoryFile::Mode::Read);
    // So 0 and 20 come from Mark, 3 to 18 from AfterStep, and the second Mark at 20 added no row.
    EXPECT_EQ(h.Steps(), (std::vector<std::int64_t>{0, 3, 6, 9, 12, 15, 18, 20}));
    EXPECT_TRUE(h.Read(20).record.bytes == RecordOf(s).bytes);
    for (auto [from, to] : {std::pair{0, 20}, {3, 9}, {9, 20}, {18, 20}}) {
        SCOPED_TRACE(from);
        const HistorySnapshot snap = h.Read(from);
        SimState r;
        r.TaonCount = 60;
        UnpackTaonRecord(r, snap.record);
        // The restart uses only what the history holds: the unpacked record and the switches
        // parsed back from their text.
        const StepSwitches recorded = SwitchesFromText(snap.info.switches);
        // This takes to − from steps: from 3, six steps reach the snapshot at 9.
        for (int k = from; k < to; ++k) TimeStep(r, recorded, 1);
        EXPECT_TRUE(RecordOf(r).bytes == h.Read(to).record.bytes);
    }
}

TEST_F(HistoryTest, SnapshotsAreCommittedInBatchesOfAtMostHalfASecond) {
    HistoryFile h(H(), HistoryFile::Mode::Record);
    htest::Sql other(H());
    h.Append(1, TaonFileRecord{}, "Zazidovovi");
    h.Append(2, TaonFileRecord{}, "Zazidovovi");
    // Another connection sees no rows while the two appends wait in the open batch, yet Count on h
    // already includes them.
    EXPECT_EQ(other.Value("SELECT count(*) FROM snapshot"), "0");  // still in the batch
    EXPECT_EQ(h.Count(), 2);
    // Sleeping 50 ms past the commit interval makes the batch due; CommitIfDue then commits it.
    std::this_thread::sleep_for(kHistoryCommitInterval + std::chrono::milliseconds(50));
    h.CommitIfDue();
    EXPECT_EQ(other.Value("SELECT count(*) FROM snapshot"), "2");
    h.Append(3, TaonFileRecord{}, "Zazidovovi");
    // Flush commits at once, without waiting for the interval.
    h.Flush();
    EXPECT_EQ(other.Value("SELECT count(*) FROM snapshot"), "3");
}

// A child records every step of a run and is killed by SIGKILL while
// running. The file must open, pass the integrity check, hold every step
// from 0 without a gap, keep all snapshots taken more than half a second
// before the kill, and each snapshot must be the literal step's result.
TEST_F(HistoryTest, KilledRecordingLeavesAnIntactHistory) {
    const std::string path = H();
    constexpr int kSignalAt = 1000;
    StepSwitches sw;
    sw.Cool = true;
    const SimState start = [] {
        SimState s = EasySquareState(0.01L);
        s.VelX[1] = s.NewVelX[1] = 0.5L;
        s.VelY[2] = s.NewVelY[2] = -0.25L;
        return s;
    }();

    // The pipe tells the parent when the child has recorded step kSignalAt.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        try {
            SimState s = start;
            HistoryRecorder rec(path, 1);
            TaonFileRecord buf;
            rec.Mark(0, s, sw, buf);
            // The loop has no end: the child stops only when killed or when something throws.
            for (std::int64_t step = 1;; ++step) {
                TimeStep(s, sw, 1);
                rec.AfterStep(step, s, sw, buf);
                if (step == kSignalAt) (void)!write(fds[1], "x", 1);
                // Pausing 400 µs a step keeps the run going for many more steps before the kill
                // comes.
                usleep(400);
            }
        } catch (...) {
        }
        // _exit leaves without running exit handlers, so the child never goes on into the parent's
        // test code.
        _exit(1);
    }
    close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    // Waits up to 60 s for the byte; timing out fails the test.
    ASSERT_EQ(poll(&p, 1, 60000), 1) << "the child never reached step " << kSignalAt;
    char c;
    ASSERT_EQ(read(fds[0], &c, 1), 1);
    close(fds[0]);
    // Running 1200 ms past step kSignalAt, well over the half-second commit interval, means steps
    // beyond 1000 must be committed before the kill.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // The child must have died from the kill, not from an exception ending in _exit(1).
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    {
        htest::Sql sql(path);
        // Checked through a separate plain SQLite connection, before HistoryFile opens the file.
        EXPECT_EQ(sql.Value("PRAGMA integrity_check"), "ok");
    }
    HistoryFile h(path, HistoryFile::Mode::Read);
    const std::vector<std::int64_t> steps = h.Steps();
    ASSERT_GT(steps.size(), static_cast<std::size_t>(kSignalAt));
    SimState s = start;
    std::int64_t expected = 0;
    // Replays from start with ReferenceTimeStep while the child used TimeStep, so each snapshot
    // must match the reference stepping byte for byte, with steps arriving 0, 1, 2 in order.
    h.ForEach(0, steps.back(), [&](const HistorySnapshot& snap) {
        ASSERT_EQ(snap.info.step, expected);
        ASSERT_EQ(snap.info.switches, "Zazidovovi cool");
        ASSERT_TRUE(snap.record.bytes == RecordOf(s).bytes) << "step " << expected;
        ReferenceTimeStep(s, sw);
        ++expected;
    });
    // expected ends equal to the number of steps, so the file held nothing besides 0 to the last
    // step.
    EXPECT_EQ(expected, static_cast<std::int64_t>(steps.size()));
}

TEST_F(HistoryTest, FilesThatAreNotHistoriesAreRefusedAndLeftAlone) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;  // nullptr: nothing made
        HistoryFile::Mode mode;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"state file", [](const std::string& p) { WriteStateFile(p, RecordOf(LatticeState())); },
         HistoryFile::Mode::Record, ": not a Morvane1 history file"},
        {"text file", [](const std::string& p) { ptest::WriteBytes(p, "step,slot\n1,2\n"); },
         HistoryFile::Mode::Read, ": not a Morvane1 history file"},
        {"other database",
         [](const std::string& p) { htest::Sql(p).Exec("CREATE TABLE people(name TEXT)"); },
         HistoryFile::Mode::Record, ": not a Morvane1 history file"},
        {"newer format",
         [](const std::string& p) {
             { HistoryFile h(p, HistoryFile::Mode::Record); }
             htest::Sql(p).Exec("UPDATE meta SET value='morvane1-history 3' WHERE key='format'");
         },
         HistoryFile::Mode::Read, ": a history of format 'morvane1-history 3'"},
        {"empty file, read", [](const std::string& p) { ptest::WriteBytes(p, ""); }, HistoryFile::Mode::Read,
         ": not a Morvane1 history file"},
        {"missing file, read", nullptr, HistoryFile::Mode::Read, ": File not found"},
        {"missing folder", nullptr, HistoryFile::Mode::Record, ": Path not found"},
        {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }, HistoryFile::Mode::Record,
         ": Not a regular file"},
        {"folder, read", [](const std::string& p) { std::filesystem::create_directory(p); },
         HistoryFile::Mode::Read, ": Not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the missing-folder case puts the file inside a subfolder that does not exist.
        const std::string path = std::string(c.name) == "missing folder" ? H("nowhere/x.mrvh") : H(c.name);
        if (c.make) c.make(path);
        // Only a regular file has contents to compare afterwards; missing paths and folders skip
        // that check.
        const bool isFile = std::filesystem::is_regular_file(path);
        const std::string before = isFile ? ptest::ReadBytes(path) : "";
        try {
            HistoryFile h(path, c.mode);
            ADD_FAILURE() << "opened";
        } catch (const HistoryError& e) {
            // "path: message" put together by the front end; the message
            // alone never carries the path.
            EXPECT_EQ(PathMessage(e).rfind(path + c.message, 0), 0u) << PathMessage(e);
            EXPECT_EQ(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        if (isFile) {
            // A refused file keeps its bytes, even one opened in Record mode.
            EXPECT_EQ(ptest::ReadBytes(path), before);
        }
    }
}

TEST_F(HistoryTest, ARecordOfTheWrongLengthIsRefusedWhenRead) {
    {
        HistoryFile h(H(), HistoryFile::Mode::Record);
        for (int step = 0; step < 3; ++step) h.Append(step, RecordOf(LatticeState()), "Zazidovovi");
    }
    // Step 1 is cut to 100 bytes and step 2 gets one byte more, 3785 against the 3784 a record
    // holds.
    htest::Sql(H()).Exec("UPDATE snapshot SET record = substr(record, 1, 100) WHERE step = 1;"
                         "UPDATE snapshot SET record = record || x'00' WHERE step = 2");
    HistoryFile h(H(), HistoryFile::Mode::Read);
    // Listing steps does not look at the records, so it succeeds; reading a bad one fails.
    EXPECT_EQ(h.Steps().size(), 3u);  // listing still works
    EXPECT_NO_THROW(h.Read(0));
    for (auto [step, bytes] : {std::pair{1, "100 bytes"}, {2, "3785 bytes"}}) {
        try {
            h.Read(step);
            ADD_FAILURE() << "read step " << step;
        } catch (const HistoryError& e) {
            EXPECT_NE(std::string(e.what()).find("step " + std::to_string(step)), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(std::string(bytes) + " instead of the 3784"), std::string::npos)
                << e.what();
        }
    }
    // A range that covers a bad record fails as a whole.
    EXPECT_THROW(h.ForEach(0, 5, [](const HistorySnapshot&) {}), HistoryError);
    try {
        h.Read(9);
        ADD_FAILURE();
    } catch (const HistoryError& e) {
        // A step with no row is a separate error, with the path in front of the message.
        EXPECT_NE(PathMessage(e).find(": no snapshot at step 9"), std::string::npos) << PathMessage(e);
    }
}

TEST_F(HistoryTest, ATruncatedFileIsReportedAsDamaged) {
    {
        HistoryFile h(H(), HistoryFile::Mode::Record);
        for (int step = 0; step < 200; ++step) h.Append(step, RecordOf(LatticeState()), "Zazidovovi");
    }
    // Halving the file cuts off part of its data; the error may come at opening or during ForEach,
    // and either way it mentions damage.
    std::filesystem::resize_file(H(), std::filesystem::file_size(H()) / 2);
    try {
        HistoryFile h(H(), HistoryFile::Mode::Read);
        h.ForEach(0, 199, [](const HistorySnapshot&) {});
        ADD_FAILURE() << "read a truncated file";
    } catch (const HistoryError& e) {
        EXPECT_NE(PathMessage(e).find(": damaged"), std::string::npos) << PathMessage(e);
    }
}

// A recording that runs out of room fails with a write error naming the
// file; what was committed before, and what of the failed batch still
// fitted, stays readable. A file size limit stands
// in for a full disk: SQLite reports it as "Disk full" when the write is cut
// short and as a disk I/O error when it is refused outright.
TEST_F(HistoryTest, ADiskFullFailureKeepsTheCommittedSnapshots) {
    const std::string path = H();
    const std::string out = ptest::RunInChild([&] {
        // Ignoring SIGXFSZ makes a write past the limit fail with an error rather than end the
        // process.
        signal(SIGXFSZ, SIG_IGN);
        // 256 KiB as both soft and hard limit on the size of files this process writes.
        const rlimit limit{256 * 1024, 256 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        HistoryRecorder rec(path, 1);
        TaonFileRecord buf;
        const SimState s = LatticeState();
        for (int step = 0; step < 1000; ++step) {
            try {
                rec.AfterStep(step, s, StepSwitches{}, buf);
                // Flushing at every tenth step commits each group of ten, so a failure leaves the
                // earlier whole groups committed; the assertion below asks for at least one.
                if (step % 10 == 9) rec.Flush();
            } catch (const HistoryError& e) {
                // The message goes back to the parent as the child's result.
                return PathMessage(e);
            }
        }
        return std::string("no failure");
    });
    EXPECT_TRUE(out == path + ": Disk full" || out == path + ": cannot write the file (disk I/O error)") << out;
    htest::Sql sql(path);
    EXPECT_EQ(sql.Value("PRAGMA integrity_check"), "ok");
    HistoryFile h(path, HistoryFile::Mode::Read);
    ASSERT_GE(h.Count(), 10);
    // The snapshots that fit, in order from the start, without a gap.
    std::int64_t expected = 0;
    // Snapshots must run from step 0 without a gap, each holding the same LatticeState record.
    h.ForEach(0, 1000, [&](const HistorySnapshot& snap) {
        EXPECT_EQ(snap.info.step, expected++);
        EXPECT_TRUE(snap.record.bytes == RecordOf(LatticeState()).bytes) << snap.info.step;
    });
    EXPECT_EQ(expected, h.Count());
}

TEST_F(HistoryTest, AFileLockedByAnotherProgramIsReportedAsLocked) {
    { HistoryFile h(H(), HistoryFile::Mode::Record); }
    htest::Sql other(H());
    other.Exec("BEGIN EXCLUSIVE");
    // Opening succeeds even while the other connection holds its exclusive transaction; the lock
    // shows at Append.
    HistoryFile h(H(), HistoryFile::Mode::Record);
    try {
        h.Append(1, TaonFileRecord{}, "Zazidovovi");
        ADD_FAILURE() << "appended";
    } catch (const HistoryError& e) {
        // The message leaves the path out; it travels in e.path.
        EXPECT_EQ(std::string(e.what()), "locked by another program");
        EXPECT_EQ(e.path, H());
    }
    other.Exec("ROLLBACK");
    // After the rollback the same handle appends and commits.
    h.Append(1, TaonFileRecord{}, "Zazidovovi");  // usable again once the lock is gone
    h.Flush();
    EXPECT_EQ(HistoryFile(H(), HistoryFile::Mode::Read).Count(), 1);
}

}  // namespace

// A reader of a history nobody records into leaves the folder as it found
// it: no log (-wal) or log index (-shm) beside the file after it closes.
TEST_F(HistoryTest, AReaderLeavesNoLogFilesBehind) {
    {
        // The recorder is closed when this block ends, and must leave no -wal file.
        HistoryRecorder rec(H(), 1);
        TaonFileRecord buf;
        rec.Mark(0, LatticeState(), StepSwitches{}, buf);
    }
    ASSERT_FALSE(std::filesystem::exists(H() + "-wal"));
    {
        HistoryFile h(H(), HistoryFile::Mode::Read);
        EXPECT_EQ(h.Steps(), (std::vector<std::int64_t>{0}));
        // Reads a snapshot as well as listing, so the reader runs real queries before it closes.
        h.Read(0);
    }
    EXPECT_FALSE(std::filesystem::exists(H() + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(H() + "-shm"));
}
