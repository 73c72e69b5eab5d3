// The windows' history reader over the history library's file.
#include "app/history_reader.h"

#include "analysis/history_samples.h"
#include "analysis/web_page.h"
#include "history/history_file.h"
#include "history/history_switches.h"
#include "persist/state_file.h"

// Turns the switch text kept in the snapshot's info into step switches by way of SwitchesFromText.
StepSwitches ReadSnapshot::Switches() const { return SwitchesFromText(info.switches); }

// Opens the history file for reading only; the reader owns it for its whole life.
HistoryReader::HistoryReader(const std::string& path)
    : file_(std::make_unique<HistoryFile>(path, HistoryFile::Mode::Read)) {}

// Defaulted here, where HistoryFile is complete, because the header only declares it for the
// unique_ptr.
HistoryReader::~HistoryReader() = default;

const std::string& HistoryReader::Path() const { return file_->Path(); }

std::vector<std::int64_t> HistoryReader::Steps() const {
    std::vector<std::int64_t> steps = file_->Steps();
    // Each listing adds its size to listed_, which StepsListed reports; the member is mutable so
    // that const calls can count. Example: Steps giving 10 steps, then StepsAfter giving 3, makes
    // 13.
    listed_ += static_cast<std::int64_t>(steps.size());
    return steps;
}

bool HistoryReader::Has(std::int64_t step) const { return file_->Has(step); }

std::vector<std::int64_t> HistoryReader::StepsAfter(std::int64_t step) const {
    std::vector<std::int64_t> steps = file_->StepsAfter(step);
    listed_ += static_cast<std::int64_t>(steps.size());
    return steps;
}

std::pair<std::int64_t, std::int64_t> HistoryReader::ChangeMark() const { return file_->ChangeMark(); }

ReadSnapshot HistoryReader::Read(std::int64_t step) const {
    HistorySnapshot s = file_->Read(step);
    // Moves the switches and time text out of the history's snapshot into the application's own
    // value.
    return ReadSnapshot{{s.info.step, std::move(s.info.switches), std::move(s.info.takenAt)}, s.record};
}

std::vector<Sample> HistoryReader::Samples(const std::vector<CurveSpec>& curves) const {
    return SamplesOfHistory(*file_, curves);
}

bool HistoryReader::WriteWebPage(const WebPageOptions& options, const std::string& out, WebPageResult* result,
                                 const std::function<bool(std::size_t, std::size_t)>& progress) const {
    // The leading :: calls the analysis layer's free function, not this member.
    return ::WriteWebPage(*file_, options, out, result, progress);
}

void SaveSnapshotAs(const std::string& path, const TaonFileRecord& record) { WriteStateFile(path, record); }
