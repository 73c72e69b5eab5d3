// The undo stack alone: snapshots stored and given back bit for bit, Undo
// and Redo moving entries between the lists, the limit, the memory taken,
// and the labels the menu shows.
#include <cmath>
#include <functional>
#include <iterator>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "app/undo_labels.h"
#include "app/undo_stack.h"
#include "figures/figures.h"
#include "support/record_of.h"
#include "support/sample_states.h"

namespace {

// Every Ext80 of a state, bit for bit (the 10 bytes of the value).
bool SameBits(const SimState& a, const SimState& b) {
    auto same = [](const SlotReals& x, const SlotReals& y) {
        for (std::size_t k = 0; k < x.size(); ++k)
            if (std::memcmp(&x[k], &y[k], 10) != 0) return false;
        return true;
    };
    const SlotReals* pa[] = {&a.ShownX, &a.ShownY, &a.ShownZ, &a.PosX, &a.NewPosX, &a.PosY, &a.NewPosY,
                             &a.PosZ, &a.NewPosZ, &a.VelX, &a.NewVelX, &a.VelY, &a.NewVelY, &a.VelZ, &a.NewVelZ};
    const SlotReals* pb[] = {&b.ShownX, &b.ShownY, &b.ShownZ, &b.PosX, &b.NewPosX, &b.PosY, &b.NewPosY,
                             &b.PosZ, &b.NewPosZ, &b.VelX, &b.NewVelX, &b.VelY, &b.NewVelY, &b.VelZ, &b.NewVelZ};
    for (int i = 0; i < 15; ++i)
        if (!same(*pa[i], *pb[i])) return false;
    const Ext80 va[] = {a.dt, a.A1, a.B1, a.A2, a.B2, a.C2, a.D2, a.A3, a.B3, a.C3, a.D3};
    const Ext80 vb[] = {b.dt, b.A1, b.B1, b.A2, b.B2, b.C2, b.D2, b.A3, b.B3, b.C3, b.D3};
    for (int i = 0; i < 11; ++i)
        if (std::memcmp(&va[i], &vb[i], 10) != 0) return false;
    return a.Present == b.Present && a.StepCounter == b.StepCounter && a.TaonCount == b.TaonCount;
}

DocumentSnapshot Snapshot(const SimState& s, std::uint64_t version, const std::string& name = "cube.mrv1") {
    DocumentSnapshot d;
    d.sim = s;
    d.record = RecordOf(s);
    d.currentFileName = d.shownName = name;
    d.goOn = true;
    d.version = version;
    return d;
}

// A state whose step counter says which one it is.
DocumentSnapshot Numbered(int n) {
    SimState s = EasySquareState();
    s.StepCounter = n;
    return Snapshot(s, static_cast<std::uint64_t>(n));
}

}  // namespace

// Packing keeps every bit, of the odd values too, and of every copy: the
// per-step copies and the shown points where they differ (the spiral, a
// state between the two halves of a step) and where they do not.
TEST(UndoSnapshot, PackingGivesBackEveryBit) {
    SimState spiral;
    spiral.TaonCount = 60;
    FigureState fig{true, 1};
    BuildFigure(spiral, fig);  // Shown* hold the figure's points

    SimState odd = LatticeState();
    odd.PosX[3] = -0.0L;
    odd.VelY[7] = std::numeric_limits<Ext80>::denorm_min();
    odd.NewPosZ[9] = std::numeric_limits<Ext80>::quiet_NaN();
    odd.NewVelX[60] = std::numeric_limits<Ext80>::infinity();
    odd.ShownY[1] = 1e-4000L;
    odd.A3 = std::numeric_limits<Ext80>::max();
    odd.StepCounter = -7;
    odd.Present[0] = 3;

    const struct {
        const char* name;
        SimState s;
    } cases[] = {{"lattice", LatticeState()}, {"spiral", spiral}, {"odd values", odd}, {"zero", SimState{}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentSnapshot d = Snapshot(c.s, 42, "/runs/a b.mrv1");
        d.record.bytes.fill(0x5A);
        d.switches.Cool = d.switches.Rovozivu = true;
        d.figure = fig;
        d.shownName = "The easy square";
        d.nullOn = false;
        const DocumentSnapshot back = UnpackSnapshot(PackSnapshot(d));
        EXPECT_TRUE(SameBits(back.sim, c.s));
        EXPECT_EQ(back.record.bytes, d.record.bytes);
        EXPECT_TRUE(back.switches.Cool && back.switches.Rovozivu && !back.switches.Blockade);
        EXPECT_TRUE(back.figure.SpiralMode);
        EXPECT_EQ(back.figure.FigureKind, 1);
        EXPECT_EQ(back.currentFileName, "/runs/a b.mrv1");
        EXPECT_EQ(back.shownName, "The easy square");
        EXPECT_TRUE(back.goOn);
        EXPECT_FALSE(back.nullOn);
        EXPECT_EQ(back.version, 42u);
        EXPECT_TRUE(SameState(back, d));
    }
}

// SameState sees one changed bit anywhere and ignores the version.
TEST(UndoSnapshot, SameStateSeesOneBit) {
    const DocumentSnapshot a = Snapshot(LatticeState(), 1);
    DocumentSnapshot b = a;
    b.version = 2;
    EXPECT_TRUE(SameState(a, b));
    const std::function<void(DocumentSnapshot&)> changes[] = {
        [](DocumentSnapshot& d) { d.sim.NewVelZ[60] = std::nextafter(d.sim.NewVelZ[60], 1.0L); },
        [](DocumentSnapshot& d) { d.sim.ShownX[1] = -d.sim.ShownX[1]; },
        [](DocumentSnapshot& d) { d.sim.StepCounter++; },
        [](DocumentSnapshot& d) { d.record.bytes[3783] ^= 1; },
        [](DocumentSnapshot& d) { d.switches.Blockade = true; },
        [](DocumentSnapshot& d) { d.currentFileName += "x"; },
        [](DocumentSnapshot& d) { d.figure.SpiralMode = true; },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        DocumentSnapshot c = a;
        changes[i](c);
        EXPECT_FALSE(SameState(a, c));
    }
}

// Undo gives the states back newest first, Redo forward again; each keeps
// the state it replaced for the other; a new command clears Redo.
TEST(UndoStack, UndoAndRedoWalkTheStates) {
    UndoStack st;
    EXPECT_FALSE(st.CanUndo());
    EXPECT_FALSE(st.CanRedo());
    EXPECT_EQ(st.UndoLabel(), "");
    // States 0 -> 1 -> 2 -> 3 by three commands.
    st.Push("one", Numbered(0));
    st.Push("two", Numbered(1));
    st.Push("three", Numbered(2));
    EXPECT_EQ(st.UndoLabel(), "three");
    EXPECT_EQ(st.Undo(Numbered(3)).sim.StepCounter, 2);
    EXPECT_EQ(st.Undo(Numbered(2)).sim.StepCounter, 1);
    EXPECT_EQ(st.UndoLabel(), "one");
    EXPECT_EQ(st.RedoLabel(), "two");
    EXPECT_EQ(st.Redo(Numbered(1)).sim.StepCounter, 2);
    EXPECT_EQ(st.RedoLabel(), "three");
    EXPECT_EQ(st.Redo(Numbered(2)).sim.StepCounter, 3);
    EXPECT_FALSE(st.CanRedo());
    EXPECT_EQ(st.UndoCount(), 3u);

    st.Undo(Numbered(3));
    ASSERT_TRUE(st.CanRedo());
    st.Push("four", Numbered(2));
    EXPECT_FALSE(st.CanRedo());
    EXPECT_EQ(st.UndoLabel(), "four");
    EXPECT_EQ(st.UndoCount(), 3u);
}

// 1,000 levels are kept; the 1,001st command drops the oldest; Undo and Redo
// move entries without growing the lists. The memory of 1,000 full-lattice
// levels stays under 10 MB (the records are shared).
TEST(UndoStack, KeepsTheLimitAndDropsTheOldest) {
    UndoStack st;
    ASSERT_GE(st.Levels(), 1000u);
    SimState s = LatticeState();
    for (int n = 0; n <= 1000; ++n) {
        s.StepCounter = n;
        st.Push("step " + std::to_string(n), Snapshot(s, static_cast<std::uint64_t>(n)));
    }
    EXPECT_EQ(st.UndoCount(), 1000u);
    const std::size_t bytes = st.Bytes();
    EXPECT_LT(bytes, 10u * 1000 * 1000);
    EXPECT_GT(bytes, 1000u * 3660);  // positions and velocities at least
    int oldest = -1;
    while (st.CanUndo()) oldest = st.Undo(Numbered(0)).sim.StepCounter;
    EXPECT_EQ(oldest, 1);  // state 0 went with the 1,001st command
    EXPECT_EQ(st.RedoCount(), 1000u);

    UndoStack small(3);
    for (int n = 0; n < 5; ++n) small.Push(std::to_string(n), Numbered(n));
    EXPECT_EQ(small.UndoCount(), 3u);
    EXPECT_EQ(small.UndoLabel(), "4");
    small.Undo(Numbered(5));
    small.Undo(Numbered(4));
    EXPECT_EQ(small.UndoCount() + small.RedoCount(), 3u);
    EXPECT_EQ(small.Undo(Numbered(3)).sim.StepCounter, 2);
    EXPECT_FALSE(small.CanUndo());
}

TEST(UndoLabels, MenuNames) {
    const struct {
        std::string got, want;
    } cases[] = {
        {undo_label::Grouped(0), "0"},
        {undo_label::Grouped(999), "999"},
        {undo_label::Grouped(1000), "1,000"},
        {undo_label::Grouped(-1234567), "-1,234,567"},
        {undo_label::Grouped(std::numeric_limits<std::int64_t>::min()), "-9,223,372,036,854,775,808"},
        {undo_label::Run(1), "Run (1 step)"},
        {undo_label::Run(3000), "Run (3,000 steps)"},
        {undo_label::Open("/home/u/runs/cube.mrv1"), "Open 'cube.mrv1'"},
        {undo_label::Open("cube.mrv1"), "Open 'cube.mrv1'"},
        {undo_label::EditTaon(17), "Edit Taon 17"},
        {undo_label::Restore(2710), "Restore Snapshot 2,710"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    StepSwitches a, b;
    b.Cool = true;
    EXPECT_EQ(undo_label::Switches(a, b), "Cool");
    EXPECT_EQ(undo_label::Switches(b, a), "Cool");
    b.Rovozivu = true;
    EXPECT_EQ(undo_label::Switches(a, b), "Switches");
    a.Rovozivu = true;
    EXPECT_EQ(undo_label::Switches(a, StepSwitches{}), "Zazidovovi");
}
