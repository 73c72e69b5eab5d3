// Graph samples over the snapshots of a history file.
#include "analysis/history_samples.h"

#include <limits>

#include "history/history_file.h"

std::vector<Sample> SamplesOfHistory(const std::string& path, const std::vector<CurveSpec>& curves) {
    // The history object is opened for reading and lives only for this call.
    return SamplesOfHistory(HistoryFile(path, HistoryFile::Mode::Read), curves);
}

std::vector<Sample> SamplesOfHistory(const HistoryFile& file, const std::vector<CurveSpec>& curves) {
    Sampler sp;
    sp.curves = curves;
    sp.capacity = 0;  // every snapshot is kept
    // The full int64 range hands ForEach every snapshot in the file.
    file.ForEach(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                 [&](const HistorySnapshot& snap) {
                     SimState s = StateFromRecord(snap.record);
                     // TakeSample stores s.StepCounter, so the snapshot's recorded step is put
                     // there, narrowed to int32.
                     s.StepCounter = static_cast<std::int32_t>(snap.info.step);
                     // The wall time 0 is never used: capacity 0 turns thinning off, and the first
                     // snapshot's centre becomes the drift reference.
                     TakeSample(sp, s, 0);
                 });
    return std::move(sp.samples);
}
