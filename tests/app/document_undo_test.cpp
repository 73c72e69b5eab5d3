// Undo and Redo of the document without a window: for every command that
// changes the state, Undo gives back every bit of the state before it and
// Redo every bit of the state after it; a whole run is one step back; Undo
// is refused during a run and a preview; the modified marker follows the
// state last opened or saved; the list's limit.
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/document.h"
#include "app/undo_stack.h"
#include "persist/persist_test_util.h"
#include "persist/start_file.h"
#include "persist/state_file.h"
#include "support/sample_states.h"

namespace {

void Add(std::string& out, const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); }

// Everything Undo puts back, as bytes: the record Save would write (over
// the padding the document keeps), every bit of every copy of every slot,
// the step counter, the switches, spiral mode, the names Save uses and
// shows, and whether Go and "0" are on (`commands`: not during a run,
// whose control turns "0" off until it stops).
std::string Fingerprint(const Document& d, const std::string& shown, bool commands = true) {
    std::string out;
    TaonFileRecord r = d.Record();
    PackTaonRecord(d.Sim(), r);
    Add(out, r.bytes.data(), r.bytes.size());
    const SimState& s = d.Sim();
    for (const SlotReals* a : {&s.ShownX, &s.ShownY, &s.ShownZ, &s.PosX, &s.NewPosX, &s.PosY, &s.NewPosY, &s.PosZ,
                               &s.NewPosZ, &s.VelX, &s.NewVelX, &s.VelY, &s.NewVelY, &s.VelZ, &s.NewVelZ})
        for (const Ext80& v : *a) Add(out, &v, 10);
    Add(out, s.Present.data(), s.Present.size());
    Add(out, &s.StepCounter, sizeof s.StepCounter);
    const StepSwitches& sw = d.Switches();
    for (bool b : {sw.Rovozivu, sw.PeOut, sw.Pes1Out, sw.Pes2Out, sw.Cool, sw.Blockade, d.SpiralMode()})
        out += b ? '1' : '0';
    if (commands) out += std::string(d.Enabled().go ? "G" : "g") + (d.Enabled().nullVelocity ? "N" : "n");
    out += "|" + d.CurrentFileName() + "|" + shown;
    return out;
}

struct Shown : DocumentListener {
    std::string name;
    std::vector<StateSource> sources;
    int undoNews = 0;
    void FileNameChanged(const std::string& s) override { name = s; }
    void StateReplaced(const StateChange& c) override { sources.push_back(c.source); }
    void UndoChanged() override { ++undoNews; }
};

// A document with its listener, started from cube.mrv1.
struct Session {
    Document doc;
    Shown shown;
    Session() { doc.AddListener(&shown); }
    ~Session() { doc.RemoveListener(&shown); }
    std::string Now() const { return Fingerprint(doc, shown.name); }
};

class DocumentUndoTest : public ::testing::Test {
protected:
    ptest::TempDir dir;
    Session session;
    Document& doc = session.doc;
    Shown& shown = session.shown;
    std::string startFile = dir / "Start.mv1";

    std::string Write(const std::string& name, const SimState& s) {
        TaonFileRecord r;
        r.bytes.fill(0xA5);  // padding the document must carry along
        PackTaonRecord(s, r);
        WriteStateFile(dir / name, r);
        return dir / name;
    }
    // Started from cube.mrv1, then moved off it: a run, a switch and a
    // taon edited, so that the state is no file's.
    void StartEdited(Document& d) {
        ptest::WriteBytes(startFile, Write("cube.mrv1", LatticeState()));
        d.StartUp(startFile);
        RunRequest two;
        two.maxSteps = 2;
        d.Run(two);
        StepSwitches sw;
        sw.Blockade = true;
        d.SetSwitches(sw);
        TaonEdit e;
        e.slot = 5;
        e.x = 0.125L, e.y = -1, e.z = 2, e.u = 0.5L, e.v = 0, e.w = 0;
        e.present = true;
        d.CommitTaon(e);
    }
    void StartEdited() { StartEdited(doc); }
    std::string Now() const { return session.Now(); }
    std::string NowInARun() const { return Fingerprint(doc, shown.name, false); }
};

ParameterEdit Parameters(Ext80 dt) {
    ParameterEdit p;
    for (int i = 0; i < 11; ++i) p.values[i] = 0.5L + i;
    p.values[0] = dt;
    return p;
}

}  // namespace

// Each command: Undo gives the exact state before it, Redo the exact state
// after it, as often as one goes back and forth; the menu names it.
TEST_F(DocumentUndoTest, UndoAndRedoGiveBackEveryBitOfEachCommand) {
    const std::string other = Write("other.mrv1", EasySquareState(0.0625L));
    const struct {
        const char* label;
        std::function<void(Document&)> command;
    } commands[] = {
        {"Null Velocity", [](Document& d) { EXPECT_TRUE(d.NullVelocity()); }},
        {"Open 'other.mrv1'", [&](Document& d) { EXPECT_TRUE(d.Open(other)); }},
        {"New", [&](Document& d) { EXPECT_TRUE(d.AcceptEdits(dir / "new.mrv1", Parameters(0.03125L))); }},
        {"Edit Taon 17",
         [](Document& d) {
             TaonEdit e;
             e.slot = 17;
             e.x = 1, e.y = 2, e.z = 3, e.u = -1, e.v = -2, e.w = -3;
             e.present = false;
             d.CommitTaon(e);
         }},
        {"Parameters", [](Document& d) { d.TakeParameters(Parameters(0.25L)); }},
        {"Parameters", [&](Document& d) { EXPECT_TRUE(d.SaveCopy(dir / "copy.mrv1", Parameters(0.75L))); }},
        {"dt", [](Document& d) { d.SetDt(-0.0078125L); }},
        {"Cool",
         [](Document& d) {
             StepSwitches sw = d.Switches();
             sw.Cool = true;
             d.SetSwitches(sw);
         }},
        {"Spiral", [](Document& d) { d.Spiral(); }},
        {"Taons", [](Document& d) { EXPECT_TRUE(d.Taons()); }},
        {"Restore Snapshot 2,710",
         [](Document& d) {
             TaonFileRecord r;
             PackTaonRecord(EasySquareState(0.5L), r);
             StepSwitches sw;
             sw.Rovozivu = true;
             d.Restore(r, 2710, sw);
         }},
        {"Run (3 steps)",
         [](Document& d) {
             RunRequest three;
             three.maxSteps = 3;
             EXPECT_EQ(d.Run(three).steps, 3);
         }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.label);
        Session one;
        Document& d = one.doc;
        StartEdited(d);
        const std::string before = one.Now();
        const std::size_t levels = d.UndoList().UndoCount();
        c.command(d);
        const std::string after = one.Now();
        ASSERT_TRUE(before != after);
        EXPECT_EQ(d.UndoList().UndoCount(), levels + 1);
        EXPECT_EQ(d.UndoLabel(), c.label);
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(d.Undo());
            EXPECT_TRUE(one.Now() == before);
            EXPECT_EQ(d.RedoLabel(), c.label);
            EXPECT_EQ(one.shown.sources.back(), StateSource::Undo);
            ASSERT_TRUE(d.Redo());
            EXPECT_TRUE(one.Now() == after);
            EXPECT_EQ(d.UndoLabel(), c.label);
        }
    }
}

// A command that changes nothing leaves no entry: the same dt again, the
// switches as they are (the window sets them whenever it shows a state).
TEST_F(DocumentUndoTest, NoEntryForNoChange) {
    StartEdited();
    const std::size_t levels = doc.UndoList().UndoCount();
    doc.SetDt(doc.Sim().dt);
    doc.SetSwitches(doc.Switches());
    doc.TakeParameters(ParameterEdit{});  // no value at all
    EXPECT_EQ(doc.UndoList().UndoCount(), levels);
}

// Undo walks back through the commands in order and Redo forward; a new
// command after an Undo clears Redo.
TEST_F(DocumentUndoTest, UndoWalksBackAndANewCommandClearsRedo) {
    StartEdited();
    std::vector<std::string> states{Now()};
    for (Ext80 dt : {0.5L, 0.25L, 0.125L}) {
        doc.SetDt(dt);
        states.push_back(Now());
    }
    for (int k = 3; k > 0; --k) {
        ASSERT_TRUE(doc.Undo());
        EXPECT_TRUE(Now() == states[k - 1]);
    }
    ASSERT_TRUE(doc.Redo());
    EXPECT_TRUE(Now() == states[1]);
    doc.NullVelocity();
    EXPECT_FALSE(doc.Enabled().redo);
    EXPECT_FALSE(doc.Redo());
    EXPECT_EQ(doc.UndoLabel(), "Null Velocity");
}

// A run on the worker is one entry from the state before Go to its end;
// Undo and Redo are off while it runs and until its end is delivered.
TEST_F(DocumentUndoTest, ARunIsOneStepBackAndUndoWaitsForItsEnd) {
    StartEdited();
    std::atomic<int> wakes{0};
    doc.SetWake([&] { ++wakes; }, std::chrono::milliseconds(0));
    const std::string beforeGo = Now();
    const std::size_t levels = doc.UndoList().UndoCount();
    doc.Run(RunRequest{});
    ASSERT_TRUE(doc.Running());
    EXPECT_FALSE(doc.Enabled().undo);
    EXPECT_FALSE(doc.Undo());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (doc.Sim().StepCounter < 12 && std::chrono::steady_clock::now() < end) {
        doc.Deliver();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    doc.Stop();
    EXPECT_FALSE(doc.Enabled().undo);  // the worker may still be on its last step
    doc.WaitForRunEnd();
    const std::int32_t steps = doc.Sim().StepCounter - 2;
    const std::string afterRun = Now();
    EXPECT_EQ(doc.UndoList().UndoCount(), levels + 1);
    EXPECT_EQ(doc.UndoLabel(), "Run (" + std::to_string(steps) + " steps)");
    EXPECT_TRUE(doc.Enabled().undo);
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(Now() == beforeGo);
    ASSERT_TRUE(doc.Redo());
    EXPECT_TRUE(Now() == afterRun);
}

// A command during a run splits it: the run so far, then the command, then
// the rest of the run, each one step back.
TEST_F(DocumentUndoTest, ACommandDuringARunSplitsTheRun) {
    StartEdited();
    const std::string beforeGo = Now();
    RunRequest five;
    five.maxSteps = 5;
    std::string beforeDt, afterDt;
    struct AtStep : DocumentListener {
        std::function<void()> f;
        void StepDone() override { f(); }
    } at;
    at.f = [&] {
        if (doc.Sim().StepCounter != 4) return;
        beforeDt = NowInARun();
        doc.SetDt(0.0625L);
        afterDt = NowInARun();
    };
    doc.AddListener(&at);
    doc.Run(five);
    doc.RemoveListener(&at);
    ASSERT_FALSE(beforeDt.empty());
    EXPECT_EQ(doc.UndoLabel(), "Run (3 steps)");
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(NowInARun() == afterDt);
    EXPECT_EQ(doc.UndoLabel(), "dt");
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(NowInARun() == beforeDt);
    EXPECT_EQ(doc.UndoLabel(), "Run (2 steps)");
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(Now() == beforeGo);
}

// A preview hides the live state: Undo and Redo are off and do nothing.
TEST_F(DocumentUndoTest, UndoIsRefusedDuringAPreview) {
    StartEdited();
    doc.SetDt(0.5L);
    ASSERT_TRUE(doc.Undo());
    const std::string live = Now();
    doc.BeginPreview(EasySquareState(), StepSwitches{}, 7);
    EXPECT_FALSE(doc.Enabled().undo || doc.Enabled().redo);
    EXPECT_FALSE(doc.Undo());
    EXPECT_FALSE(doc.Redo());
    doc.EndPreview();
    EXPECT_TRUE(Now() == live);
    EXPECT_TRUE(doc.Enabled().undo && doc.Enabled().redo);
}

// Modified: off as opened or saved; on after a change; off again when Undo
// returns to the saved state; on after undoing past a save, off when Redo
// comes back to it; Save writes the state Undo put back.
TEST_F(DocumentUndoTest, ModifiedFollowsTheStateLastOpenedOrSaved) {
    const std::string cube = Write("cube.mrv1", LatticeState());
    ptest::WriteBytes(startFile, cube);
    doc.StartUp(startFile);
    EXPECT_FALSE(doc.Modified());
    doc.SetDt(0.5L);
    EXPECT_TRUE(doc.Modified());
    doc.Undo();
    EXPECT_FALSE(doc.Modified());
    doc.Redo();
    EXPECT_TRUE(doc.Modified());
    doc.Save();
    EXPECT_FALSE(doc.Modified());
    const std::string saved = ptest::ReadBytes(cube);
    doc.Undo();
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(ptest::ReadBytes(cube), saved);  // Undo touches no file
    doc.Redo();
    EXPECT_FALSE(doc.Modified());
    doc.Undo();
    doc.Save();
    EXPECT_FALSE(doc.Modified());
    TaonFileRecord r;
    ReadStateFile(cube, r);
    SimState back;
    UnpackTaonRecord(back, r);
    EXPECT_EQ(back.dt, LatticeState().dt);

    doc.SetDt(0.25L);
    EXPECT_TRUE(doc.Modified());
    ASSERT_TRUE(doc.Open(Write("other.mrv1", EasySquareState())));
    EXPECT_FALSE(doc.Modified());
    doc.Undo();  // the edited state Open replaced
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(doc.Sim().dt, 0.25L);
    EXPECT_GT(shown.undoNews, 0);
}

// The list keeps 1,000 commands and lets the oldest go.
TEST_F(DocumentUndoTest, KeepsAThousandLevels) {
    StartEdited();
    const std::string first = Now();
    for (int k = 1; k <= 1001; ++k) doc.SetDt(static_cast<Ext80>(k));
    EXPECT_EQ(doc.UndoList().UndoCount(), kUndoLevels);
    int undone = 0;
    while (doc.Undo()) ++undone;
    EXPECT_EQ(undone, 1000);
    EXPECT_EQ(doc.Sim().dt, 1);  // dt = 1 was the oldest one kept
    EXPECT_TRUE(Now() != first);
}
