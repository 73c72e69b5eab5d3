// The history commands: list (text or JSON), extract (one snapshot as a
// state file) and export (CSV with 21 significant digits per value, written
// in pieces, with a progress bar on a terminal).
#include "cli/history_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>

#include "cli/progress.h"
#include "history/history_file.h"
#include "history/snapshot_csv.h"
#include "persist/io_error.h"
#include "persist/state_file.h"

namespace {

int Usage(const std::string& message) {
    std::cerr << "morvane1-cli: " << message << "\n";
    return 2;
}

int List(const std::string& file, bool json) {
    HistoryFile h(file, HistoryFile::Mode::Read);
    const auto rows = h.List();
    if (json) {
        nlohmann::ordered_json j = nlohmann::ordered_json::array();
        for (const auto& r : rows) j.push_back({{"step", r.step}, {"switches", r.switches}, {"taken_at", r.takenAt}});
        std::cout << j.dump(2) << "\n";
    } else {
        for (const auto& r : rows) std::cout << r.step << ' ' << r.takenAt << ' ' << r.switches << "\n";
    }
    return 0;
}

int Extract(const std::string& file, long long step, const std::string& out) {
    HistoryFile h(file, HistoryFile::Mode::Read);
    const HistorySnapshot snap = h.Read(step);
    try {
        WriteStateFile(out, snap.record);
    } catch (const AppError& e) {
        throw AppError(out + ": " + e.what());
    }
    return 0;
}

// The CSV goes straight to the file in pieces of about 1 MB; a failed write
// removes the partial file.
class CsvOut {
public:
    explicit CsvOut(const std::string& path) : path_(path) {
        f_ = std::fopen(path.c_str(), "wb");
        if (!f_) throw AppError(path + ": " + IoErrorFromErrno(errno, path).what());
    }
    ~CsvOut() {
        if (f_) {
            std::fclose(f_);
            std::remove(path_.c_str());
        }
    }
    void Put(std::string& text, bool force) {
        if (text.empty() || (!force && text.size() < (1u << 20))) return;
        if (std::fwrite(text.data(), 1, text.size(), f_) != text.size()) Fail(errno);
        text.clear();
    }
    void Close() {
        const bool bad = std::fflush(f_) != 0;
        const int err = errno;
        const int rc = std::fclose(f_);
        f_ = nullptr;
        if (bad || rc != 0) {
            std::remove(path_.c_str());
            throw AppError(path_ + ": " + IoErrorFromErrno(bad ? err : errno).what());
        }
    }

private:
    [[noreturn]] void Fail(int err) { throw AppError(path_ + ": " + IoErrorFromErrno(err).what()); }
    std::string path_;
    std::FILE* f_ = nullptr;
};

int Export(const std::string& file, const std::string& out, long long from, long long to, const SlotSelection& wanted) {
    HistoryFile h(file, HistoryFile::Mode::Read);
    long long total = 0;
    for (std::int64_t s : h.Steps()) total += s >= from && s <= to;
    CsvOut csv(out);
    std::string text = kSnapshotCsvHeader;
    Progress progress(total, "snapshots");
    long long done = 0;
    h.ForEach(from, to, [&](const HistorySnapshot& snap) {
        AppendSnapshotCsv(snap, wanted, text);
        csv.Put(text, false);
        progress.Update(++done);
    });
    csv.Put(text, true);
    csv.Close();
    progress.Finish();
    return 0;
}

}  // namespace

bool ParseSlotList(const std::string& text, std::array<bool, 61>& wanted) {
    wanted.fill(false);
    if (text.empty()) return false;
    std::size_t pos = 0;
    auto number = [&](int& v) {
        const std::size_t start = pos;
        long n = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && n <= 1000) n = n * 10 + (text[pos++] - '0');
        v = static_cast<int>(n);
        return pos > start && n >= 1 && n <= kMaxTaons;
    };
    for (;;) {
        int a, b;
        if (!number(a)) return false;
        b = a;
        if (pos < text.size() && text[pos] == '-') {
            ++pos;
            if (!number(b) || b < a) return false;
        }
        for (int k = a; k <= b; ++k) wanted[k] = true;
        if (pos == text.size()) return true;
        if (text[pos++] != ',') return false;
    }
}

HistoryCommands::HistoryCommands(CLI::App& app) {
    history_ = app.add_subcommand(
        "history", "List, extract, export or continue the snapshots of a history file (.mrvh).");
    history_->require_subcommand(1);

    list_ = history_->add_subcommand("list", "Print step, time and switches of every snapshot.");
    list_->add_option("HISTORY", file_, "History file")->required();
    list_->add_flag("--json", json_, "Print as a JSON array");

    extract_ = history_->add_subcommand("extract", "Write one snapshot as a state file.");
    extract_->add_option("HISTORY", file_, "History file")->required();
    extract_->add_option("--step", step_, "Step of the snapshot")->required();
    extract_->add_option("OUT", out_, "State file to write")->required();

    export_ = history_->add_subcommand("export", "Write positions and velocities of the snapshots as CSV.");
    export_->add_option("HISTORY", file_, "History file")->required();
    export_->add_option("OUT", out_, "CSV file to write")->required();
    fromOpt_ = export_->add_option("--from", from_, "First step (default: the first snapshot)");
    toOpt_ = export_->add_option("--to", to_, "Last step (default: the last snapshot)");
    export_->add_option("--slots", slots_, "Slots to export, e.g. 1,5,41-60 (default: all)");

    continue_ = AddContinueCommand(*history_, continueOptions_);
}

bool HistoryCommands::Chosen() const { return history_->parsed(); }

int HistoryCommands::Run() {
    if (*list_) return List(file_, json_);
    if (*continue_) return RunContinue(continueOptions_);
    if (*extract_) {
        if (out_.empty()) return Usage("no output file named");
        return Extract(file_, step_, out_);
    }
    if (*export_) {
        if (out_.empty()) return Usage("no output file named");
        SlotSelection wanted;
        if (slots_.empty()) {
            wanted.fill(true);
        } else if (!ParseSlotList(slots_, wanted)) {
            return Usage("--slots: expected slot numbers from 1 to 60 and ranges like 41-60, separated by commas");
        }
        const long long from = *fromOpt_ ? from_ : std::numeric_limits<long long>::min();
        const long long to = *toOpt_ ? to_ : std::numeric_limits<long long>::max();
        if (from > to) return Usage("--from is after --to");
        return Export(file_, out_, from, to, wanted);
    }
    return 2;
}
