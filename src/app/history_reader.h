// A history read by a window (the History window, the movie export, the
// graphs): its steps, snapshots and graph samples as the application's
// values, so that a window needs no history or analysis header to read it. Every call reads the file as it is now. Errors throw
// AppError (a history error: the message names the file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/sampler.h"
#include "core/sim_state.h"
#include "persist/taon_record.h"

class HistoryFile;
struct WebPageOptions;
struct WebPageResult;

struct ReadSnapshotInfo {
    std::int64_t step = 0;
    std::string switches;  // as the history holds them, e.g. "Zazidovovi cool"
    std::string takenAt;   // e.g. "2026-12-17T03:44:26.123Z"
};

struct ReadSnapshot {
    ReadSnapshotInfo info;
    TaonFileRecord record;
    // The switches of the snapshot's step.
    StepSwitches Switches() const;
};

class HistoryReader {
public:
    explicit HistoryReader(const std::string& path);
    ~HistoryReader();
    HistoryReader(const HistoryReader&) = delete;
    HistoryReader& operator=(const HistoryReader&) = delete;

    const std::string& Path() const;
    std::vector<std::int64_t> Steps() const;
    bool Has(std::int64_t step) const;
    // The steps after `step`, in order (a listing extended as it grows).
    std::vector<std::int64_t> StepsAfter(std::int64_t step) const;
    // How many steps Steps and StepsAfter have listed so far (a window
    // that re-read its whole list every time would show here).
    std::int64_t StepsListed() const { return listed_; }
    // Changes whenever the snapshots may have changed.
    std::pair<std::int64_t, std::int64_t> ChangeMark() const;
    ReadSnapshot Read(std::int64_t step) const;
    // A graph's samples of every snapshot, in step order (read one at a time).
    std::vector<Sample> Samples(const std::vector<CurveSpec>& curves) const;
    // The web page of the history written to `out` (the analysis layer's
    // WriteWebPage: false when cancelled, throws as it does).
    bool WriteWebPage(const WebPageOptions& options, const std::string& out, WebPageResult* result,
                      const std::function<bool(std::size_t done, std::size_t total)>& progress) const;
    // The file itself, for the analysis layer's writers (the web page).
    const HistoryFile& File() const { return *file_; }

private:
    std::unique_ptr<HistoryFile> file_;
    mutable std::int64_t listed_ = 0;
};

// A snapshot's record written as a state file (the safe replace); no
// document's names change. Throws IoError.
void SaveSnapshotAs(const std::string& path, const TaonFileRecord& record);
