// The windows' history reader over the history library's file.
#include "app/history_reader.h"

#include "history/history_file.h"
#include "history/history_switches.h"
#include "persist/state_file.h"

StepSwitches ReadSnapshot::Switches() const { return SwitchesFromText(info.switches); }

HistoryReader::HistoryReader(const std::string& path)
    : file_(std::make_unique<HistoryFile>(path, HistoryFile::Mode::Read)) {}

HistoryReader::~HistoryReader() = default;

const std::string& HistoryReader::Path() const { return file_->Path(); }

std::vector<std::int64_t> HistoryReader::Steps() const { return file_->Steps(); }

bool HistoryReader::Has(std::int64_t step) const { return file_->Has(step); }

std::vector<std::int64_t> HistoryReader::StepsAfter(std::int64_t step) const { return file_->StepsAfter(step); }

std::pair<std::int64_t, std::int64_t> HistoryReader::ChangeMark() const { return file_->ChangeMark(); }

ReadSnapshot HistoryReader::Read(std::int64_t step) const {
    HistorySnapshot s = file_->Read(step);
    return ReadSnapshot{{s.info.step, std::move(s.info.switches), std::move(s.info.takenAt)}, s.record};
}

void SaveSnapshotAs(const std::string& path, const TaonFileRecord& record) { WriteStateFile(path, record); }
