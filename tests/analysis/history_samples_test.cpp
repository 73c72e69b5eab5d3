// Graph samples over the snapshots of a recorded history: one per snapshot
// in step order, each the quantities of that snapshot's state.
#include <gtest/gtest.h>

#include <filesystem>

#include "analysis/history_samples.h"
#include "core/time_step.h"
#include "history/history_recorder.h"
#include "support/sample_states.h"

TEST(HistorySamples, OneSamplePerSnapshotWithItsValues) {
    // The process id in the folder name keeps concurrent test runs apart.
    const auto dir = std::filesystem::temp_directory_path() / ("morvane1-hs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "run.mrvh").string();
    SimState s = EasySquareState(0.001L);
    s.Present[3] = 0;  // slot 3 empty: its distance is a gap
    const StepSwitches sw;
    std::vector<SimState> recorded;
    {
        // The test expects snapshots at steps 0, 4 and 8 and the mark at 10, so recorded keeps a
        // copy of s for each of them.
        HistoryRecorder rec(path, 4);
        TaonFileRecord buf;
        rec.Start(0, s, sw, StartRule::Refuse, buf);
        recorded.push_back(s);
        for (int k = 1; k <= 10; ++k) {
            TimeStep(s, sw, 1);
            // The counter is set to k so that each recorded state carries the step it is filed
            // under.
            s.StepCounter = k;
            rec.AfterStep(k, s, sw, buf);
            if (k % 4 == 0) recorded.push_back(s);
        }
        rec.Mark(10, s, sw, buf);
        recorded.push_back(s);
        rec.Flush();
    }
    const std::vector<CurveSpec> curves = {{QuantityKind::Distance, 1, 2}, {QuantityKind::Distance, 1, 3},
                                           {QuantityKind::Kinetic}, {QuantityKind::CentreDrift}};
    const std::vector<Sample> samples = SamplesOfHistory(path, curves);
    ASSERT_EQ(samples.size(), 4u);
    const std::int32_t steps[] = {0, 4, 8, 10};
    // The drift samples are compared with the centre of the first snapshot, so SamplesOfHistory
    // must measure drift from that same snapshot.
    const auto reference = CentreOfPresent(recorded[0]);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(samples[i].step, steps[i]);
        for (std::size_t c = 0; c < curves.size(); ++c)
            EXPECT_EQ(samples[i].values[c], Evaluate(recorded[i], curves[c], reference)) << i << " " << c;
    }
    // Slot 3 is absent, so the distance 1–3 at step 8 has no value.
    EXPECT_FALSE(samples[2].values[1]);
    // Distance 1–2 changes between steps 0 and 10, which shows the samples come from the moved
    // states.
    EXPECT_NE(samples[0].values[0], samples[3].values[0]);
    EXPECT_THROW(SamplesOfHistory((dir / "missing.mrvh").string(), curves), HistoryError);
    std::filesystem::remove_all(dir);
}
