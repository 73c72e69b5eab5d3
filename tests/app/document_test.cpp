// The document without any window: start-up, open, new, the figures,
// save, runs with stop, recording, restore and preview, and the order in
// which its listeners hear of each.
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/document.h"
#include "core/time_step.h"
#include "history/history_file.h"
#include "history/history_switches.h"
#include "persist/io_error.h"
#include "persist/persist_test_util.h"
#include "persist/start_file.h"
#include "support/sample_states.h"

namespace {

// Every notification as a word, in order.
struct Log : DocumentListener {
    std::vector<std::string> events;
    std::vector<StateChange> changes;
    std::string shownName;
    void FileNameChanged(const std::string& shown) override {
        events.push_back("name");
        shownName = shown;
    }
    void StateReplaced(const StateChange& c) override {
        events.push_back("replaced");
        changes.push_back(c);
    }
    void RunningChanged(bool running) override { events.push_back(running ? "running" : "stopping"); }
    std::function<void()> onStep;  // after the word
    void StepDone() override {
        events.push_back("step");
        if (onStep) onStep();
    }
    void RunFault(const std::string&) override { events.push_back("fault"); }
    void RunEnded() override { events.push_back("ended"); }
    void RecordingStopped(const std::string&) override { events.push_back("recording stopped"); }
    void CommentLoaded(const std::vector<std::string>&) override { events.push_back("comment"); }
    void PreviewChanged() override { events.push_back("preview"); }
    void VelocitiesNulled() override { events.push_back("nulled"); }
};

std::string RecordBytes(const SimState& s, std::uint8_t padding) {
    TaonFileRecord r;
    r.bytes.fill(padding);
    PackTaonRecord(s, r);
    return std::string(r.bytes.begin(), r.bytes.end());
}

bool SameStored(const SimState& a, const SimState& b) {
    TaonFileRecord ra, rb;
    PackTaonRecord(a, ra);
    PackTaonRecord(b, rb);
    return ra.bytes == rb.bytes;
}

class DocumentTest : public ::testing::Test {
protected:
    ptest::TempDir dir;
    Document doc;
    Log log;
    std::string startFile = dir / "Start.mv1";

    void SetUp() override { doc.AddListener(&log); }
    void TearDown() override { doc.RemoveListener(&log); }

    // A started document: the StartFile names `file` (empty: none).
    void StartWith(const std::string& file) {
        ptest::WriteBytes(startFile, file);
        doc.StartUp(startFile);
        log.events.clear();
        log.changes.clear();
    }
    std::string Write(const std::string& name, const SimState& s, std::uint8_t padding = 0) {
        ptest::WriteBytes(dir / name, RecordBytes(s, padding));
        return dir / name;
    }
};

}  // namespace

// The four starts of the StartFile: what is shown, the name, the state and
// whether Go is on.
TEST_F(DocumentTest, StartUpFollowsTheStartFile) {
    const std::string lattice = Write("lattice.mrv1", LatticeState());
    const struct {
        const char* name;
        std::optional<std::string> startLine;  // none: no StartFile
        bool spiral;
        std::string fileName, shown;
        bool go;
    } cases[] = {
        {"no StartFile", std::nullopt, true, "ZezozeDedezi", "", false},
        {"empty StartFile", "", true, "ZezozeDedezi", "", false},
        {"a state file", lattice, false, lattice, lattice, true},
        {"a missing file", dir / "gone.mrv1", false, dir / "gone.mrv1", "The easy square", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(startFile);
        if (c.startLine) ptest::WriteBytes(startFile, *c.startLine);
        Document d;
        Log l;
        d.AddListener(&l);
        d.StartUp(startFile);
        EXPECT_TRUE(std::filesystem::exists(startFile));
        EXPECT_EQ(d.SpiralMode(), c.spiral);
        EXPECT_EQ(d.CurrentFileName(), c.fileName);
        EXPECT_EQ(l.shownName, c.shown);
        EXPECT_EQ(d.Sim().TaonCount, 60);
        EXPECT_FALSE(d.Running());
        EXPECT_EQ(d.Enabled().go, c.go);
        ASSERT_FALSE(l.changes.empty());
        EXPECT_EQ(l.changes.back().source, StateSource::StartUp);
        EXPECT_EQ(l.events.back(), "replaced");
        if (c.startLine == lattice) {
            EXPECT_TRUE(SameStored(d.Sim(), LatticeState()));
        }
        if (c.fileName == dir / "gone.mrv1") {
            EXPECT_TRUE(SameStored(d.Sim(), EasySquareState(0)));
        }
    }
}

// Open: the name first, then the state; step 0; the StartFile remembers the
// file; and Save writes back the very bytes read, padding included.
TEST_F(DocumentTest, OpenThenSaveGivesBackTheFile) {
    StartWith("");
    const std::string path = Write("cube.mrv1", LatticeState(), 0x5A);
    doc.Restore(doc.Record(), 42, StepSwitches{});
    log.events.clear();
    log.changes.clear();
    doc.Open(path);
    EXPECT_EQ(log.events, (std::vector<std::string>{"name", "replaced"}));
    EXPECT_EQ(log.changes[0].source, StateSource::Open);
    EXPECT_TRUE(log.changes[0].stepReset && log.changes[0].parameters);
    EXPECT_EQ(doc.Sim().StepCounter, 0);
    EXPECT_FALSE(doc.SpiralMode());
    EXPECT_TRUE(SameStored(doc.Sim(), LatticeState()));
    EXPECT_EQ(ReadStartFile(startFile), path);
    EXPECT_TRUE(doc.Enabled().go && doc.Enabled().nullVelocity);

    std::filesystem::remove(path);
    doc.Save();
    EXPECT_EQ(ptest::ReadBytes(path), RecordBytes(LatticeState(), 0x5A));
}

// A failed Open keeps the state and the names of the state loaded before,
// so that Save still writes the file the state came from.
TEST_F(DocumentTest, FailedOpenKeepsStateAndNames) {
    const std::string path = Write("cube.mrv1", LatticeState());
    StartWith(path);
    const std::string startLine = doc.StartLine();
    for (const std::string& bad : {dir / "missing.mrv1", std::string(dir.path())}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(doc.Open(bad), IoError);
        EXPECT_EQ(doc.CurrentFileName(), path);
        EXPECT_EQ(doc.StartLine(), startLine);
        EXPECT_TRUE(SameStored(doc.Sim(), LatticeState()));
        EXPECT_EQ(log.shownName, path);  // the name box shows the loaded file again
    }
    EXPECT_EQ(ReadStartFile(startFile), path);
}

// A failed Open over the spiral leaves the spiral: Go and "0" stay off and
// Save writes nothing (it wrote the spiral's name as a state file before).
TEST_F(DocumentTest, FailedOpenOverTheSpiralLeavesTheSpiral) {
    StartWith("");
    ASSERT_TRUE(doc.SpiralMode());
    const EnabledCommands before = doc.Enabled();
    const std::string cwdFile = std::filesystem::current_path() / "ZezozeDedezi";
    ASSERT_FALSE(std::filesystem::exists(cwdFile));
    EXPECT_THROW(doc.Open(dir / "missing.mrv1"), IoError);
    EXPECT_TRUE(doc.SpiralMode());
    EXPECT_EQ(doc.Enabled().go, before.go);
    EXPECT_EQ(doc.Enabled().nullVelocity, before.nullVelocity);
    EXPECT_FALSE(doc.Enabled().go);
    EXPECT_EQ(doc.CurrentFileName(), "ZezozeDedezi");
    EXPECT_EQ(log.shownName, "File Name");
    doc.Save();
    EXPECT_FALSE(std::filesystem::exists(cwdFile));
}

// The figures switch Go and "0"; New after the editor puts its state in
// place at step 0.
TEST_F(DocumentTest, FiguresAndNewSwitchTheCommands) {
    StartWith(Write("cube.mrv1", LatticeState()));
    doc.Spiral();
    EXPECT_TRUE(doc.SpiralMode());
    EXPECT_FALSE(doc.Enabled().go);
    EXPECT_FALSE(doc.Enabled().nullVelocity);
    EXPECT_FALSE(doc.NullVelocity());
    doc.Save();  // nothing in spiral mode
    EXPECT_EQ(ptest::ReadBytes(dir / "cube.mrv1"), RecordBytes(LatticeState(), 0));

    EXPECT_TRUE(doc.Taons());
    EXPECT_FALSE(doc.SpiralMode());
    EXPECT_TRUE(doc.Enabled().go && doc.Enabled().nullVelocity);
    EXPECT_TRUE(SameStored(doc.Sim(), LatticeState()));

    doc.Restore(doc.Record(), 9, StepSwitches{});
    // The editor's OK: a parameter box without a number writes nothing.
    ParameterEdit p;
    for (auto& v : p.values) v = 1;
    p.values[0] = 0.002L;
    ParameterEdit broken = p;
    broken.values[3].reset();
    log.events.clear();
    EXPECT_FALSE(doc.AcceptEdits(dir / "new.mrv1", broken));
    EXPECT_FALSE(std::filesystem::exists(dir / "new.mrv1"));
    EXPECT_EQ(doc.Sim().B1, 1);  // taken over up to the box that failed
    EXPECT_TRUE(log.events.empty());
    EXPECT_TRUE(doc.AcceptEdits(dir / "new.mrv1", p));
    EXPECT_EQ(log.events, (std::vector<std::string>{"name", "replaced"}));
    EXPECT_EQ(log.changes.back().source, StateSource::New);
    EXPECT_EQ(doc.Sim().StepCounter, 0);
    EXPECT_EQ(doc.Sim().dt, 0.002L);
    EXPECT_EQ(doc.CurrentFileName(), dir / "new.mrv1");
    EXPECT_EQ(ReadStartFile(startFile), dir / "new.mrv1");
    TaonFileRecord written;
    ReadStateFile(dir / "new.mrv1", written);
    EXPECT_EQ(written.bytes, doc.Record().bytes);
}

// A run of n steps is n steps of the law, with the notifications in order;
// a Stop from a listener ends the run after the step under way.
TEST_F(DocumentTest, RunStepsAndStops) {
    StartWith(Write("cube.mrv1", LatticeState()));
    SimState expected = doc.Sim();
    for (int k = 0; k < 3; ++k) TimeStep(expected, doc.Switches(), 1);

    RunRequest three;
    three.maxSteps = 3;
    three.threads = 1;
    const RunOutcome out = doc.Run(three);
    EXPECT_EQ(out.steps, 3);
    EXPECT_FALSE(out.fault);
    EXPECT_EQ(doc.Sim().StepCounter, 3);
    EXPECT_FALSE(doc.Running());
    EXPECT_TRUE(SameStored(doc.Sim(), expected));
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"running", "step", "step", "step", "stopping", "ended"}));

    log.events.clear();
    RunRequest untilStopped;
    untilStopped.threads = 1;
    int seen = 0;
    log.onStep = [&] {
        if (++seen == 2) doc.Stop();
    };
    EXPECT_EQ(doc.Run(untilStopped).steps, 2);
    EXPECT_EQ(doc.Sim().StepCounter, 5);
    EXPECT_EQ(log.events, (std::vector<std::string>{"running", "step", "step", "stopping", "ended"}));
}

// A faulting step leaves the state of the last completed step and is told
// before the end of the run.
TEST_F(DocumentTest, FaultEndsTheRunAtTheLastCompletedStep) {
    StartWith(Write("pair.mrv1", CollidingPairState()));
    StepSwitches sw;
    sw.Blockade = true;
    sw.PeOut = sw.Pes1Out = sw.Pes2Out = true;
    doc.SetSwitches(sw);
    RunRequest r;
    r.maxSteps = 100;
    const RunOutcome out = doc.Run(r);
    ASSERT_TRUE(out.fault);
    EXPECT_LT(out.steps, 100);
    EXPECT_EQ(doc.Sim().StepCounter, out.steps);
    EXPECT_EQ(log.events.end()[-2], "fault");
    EXPECT_EQ(log.events.back(), "ended");
}

// Recording a run: the start, every K-th step and the last; a snapshot
// restored is the state of its step with its switches, and the next run
// from it equals the run that was recorded.
TEST_F(DocumentTest, RecordRestoreAndRunAgain) {
    StartWith(Write("cube.mrv1", LatticeState()));
    StepSwitches cool;
    cool.Cool = true;
    doc.SetSwitches(cool);
    doc.StartRecording(dir / "cube.mrvh", 2);
    RunRequest five;
    five.maxSteps = 5;
    doc.Run(five);
    const SimState afterFive = doc.Sim();
    EXPECT_EQ(doc.StopRecording(), "");

    const HistoryFile h(dir / "cube.mrvh", HistoryFile::Mode::Read);
    EXPECT_EQ(h.Steps(), (std::vector<std::int64_t>{0, 2, 4, 5}));
    const HistorySnapshot two = h.Read(2);

    log.events.clear();
    doc.Restore(two.record, 2, SwitchesFromText(two.info.switches));
    EXPECT_EQ(log.events, (std::vector<std::string>{"replaced"}));
    EXPECT_EQ(doc.Sim().StepCounter, 2);
    EXPECT_TRUE(doc.Switches().Cool);
    EXPECT_EQ(doc.Record().bytes, two.record.bytes);

    RunRequest three;
    three.maxSteps = 3;
    doc.Run(three);
    EXPECT_EQ(doc.Sim().StepCounter, 5);
    EXPECT_TRUE(SameStored(doc.Sim(), afterFive));
}

// While a snapshot is previewed nothing may change or save the live state:
// the commands are off, "0" does nothing, the shown state and switches are
// the snapshot's; the end of the preview gives back what was there.
TEST_F(DocumentTest, PreviewTouchesNothing) {
    StartWith(Write("cube.mrv1", LatticeState()));
    const SimState live = doc.Sim();
    SimState snapshot = EasySquareState();
    StepSwitches sw;
    sw.Rovozivu = true;
    sw.Blockade = true;

    doc.BeginPreview(snapshot, sw, 40);
    const EnabledCommands e = doc.Enabled();
    EXPECT_FALSE(e.go || e.nullVelocity || e.figures || e.open || e.newState || e.save || e.saveAs || e.editState);
    EXPECT_FALSE(doc.NullVelocity());
    EXPECT_EQ(doc.Run(RunRequest{}).steps, 0);
    std::filesystem::remove(dir / "cube.mrv1");
    doc.Save();
    EXPECT_FALSE(std::filesystem::exists(dir / "cube.mrv1"));
    EXPECT_TRUE(SameStored(doc.Sim(), live));
    EXPECT_TRUE(SameStored(doc.ShownState(), snapshot));
    EXPECT_TRUE(doc.ShownSwitches().Rovozivu && doc.ShownSwitches().Blockade);
    EXPECT_FALSE(doc.Switches().Rovozivu);

    doc.EndPreview();
    EXPECT_TRUE(doc.Enabled().go && doc.Enabled().nullVelocity && doc.Enabled().save);
    EXPECT_TRUE(SameStored(doc.ShownState(), live));
    EXPECT_TRUE(doc.NullVelocity());
    for (int k = 1; k <= 60; ++k) EXPECT_EQ(doc.Sim().VelX[k] + doc.Sim().NewVelZ[k], 0) << k;
    EXPECT_EQ(log.events, (std::vector<std::string>{"preview", "preview", "nulled"}));

    // Open is off during a preview, whoever asks (File > Open, a drop, the
    // command line): nothing is read and the preview stays.
    const std::string square = Write("square.mrv1", EasySquareState());
    const SimState nulled = doc.Sim();
    doc.BeginPreview(LatticeState(), sw, 3);
    EXPECT_FALSE(doc.Open(square));
    EXPECT_NE(doc.Previewed(), nullptr);
    EXPECT_TRUE(SameStored(doc.Sim(), nulled));
    doc.EndPreview();
    EXPECT_TRUE(doc.Open(square));
    EXPECT_TRUE(SameStored(doc.Sim(), EasySquareState()));
}

// "0" during a run does nothing; Open during a run turns "0" on again as
// the original window does, and the Stop keeps it on.
TEST_F(DocumentTest, NullVelocityFollowsTheRunControl) {
    const std::string path = Write("cube.mrv1", LatticeState());
    StartWith(path);
    RunRequest r;
    int steps = 0;
    log.onStep = [&] {
        if (++steps == 1) {
            EXPECT_FALSE(doc.Enabled().nullVelocity);
            EXPECT_FALSE(doc.Enabled().figures);
            EXPECT_FALSE(doc.NullVelocity());
            doc.Open(path);
            EXPECT_TRUE(doc.Enabled().nullVelocity);
            EXPECT_FALSE(doc.NullVelocity());  // still running
            doc.Stop();
        }
    };
    doc.Run(r);
    EXPECT_TRUE(doc.Enabled().nullVelocity);
    EXPECT_TRUE(doc.Enabled().figures);
}
