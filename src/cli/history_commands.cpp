// The history commands: list (text or JSON), extract (one snapshot as a
// state file) and export (CSV or extended XYZ with 21 significant digits per
// value, written in pieces through the safe replace, with a progress bar on
// a terminal; or one web page with a player, analysis/web_page.h).
// An output that is the history itself (or one of its companion files) is
// refused before anything is read or written.
#include "cli/history_commands.h"

#include <iostream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/file_errors.h"
#include "cli/cli_args.h"
#include "cli/cli_errors.h"
#include "cli/progress.h"
#include "analysis/web_page.h"
#include "cli/same_file.h"
#include "history/history_file.h"
#include "history/history_switches.h"
#include "history/snapshot_csv.h"
#include "history/snapshot_extxyz.h"
#include "persist/atomic_write.h"
#include "persist/io_error.h"
#include "persist/state_file.h"

namespace {

// Misuse of the command line exits with 2, the same code that failed option reading returns.
int Usage(const std::string& message) {
    std::cerr << "morvane1-cli: " << message << "\n";
    return 2;
}

int List(const std::string& file, bool json) {
    HistoryFile h(file, HistoryFile::Mode::Read);
    auto rows = h.List();
    // Only the written forms of the switches are printed, and the times
    // (not covered by the checksum) escaped where they are not plain text,
    // so the listing never carries terminal control bytes or text that is
    // not UTF-8.
    for (auto& r : rows) {
        r.takenAt = ShownText(r.takenAt);
        try {
            // The parsed result is dropped; the call only checks that the stored text reads as
            // switches. A failure is thrown again with the snapshot's step in front.
            SwitchesFromText(r.switches);
        } catch (const HistoryError& e) {
            throw HistoryError(HistoryError::Kind::Other, file, "snapshot " + std::to_string(r.step) + ": " + e.what());
        }
    }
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
    // The snapshot's record is written as the state file directly, without being unpacked into a
    // state.
    AboutFile(out, [&] { WriteStateFile(out, snap.record); });
    return 0;
}

int Export(const std::string& file, const std::string& out, long long from, long long to, long long every,
           const SlotSelection& wanted, bool xyz) {
    HistoryFile h(file, HistoryFile::Mode::Read);
    long long total = 0, inRange = 0;
    // This counts the snapshots to export for the progress bar. inRange numbers the steps inside
    // [from, to], and each one whose number is a multiple of every is counted. For every 3 and
    // in-range steps 10, 20, 30, 40, the numbers 0 and 3 are counted, so total is 2.
    for (std::int64_t s : h.Steps()) total += s >= from && s <= to && inRange++ % every == 0;
    long long seen = 0;
    AboutFile(out, [&] {
        ReplacingFile csv(out);
        // Written in pieces of about 1 MB, so memory stays flat.
        std::string text = xyz ? "" : kSnapshotCsvHeader;
        Progress progress(total, "snapshots");
        long long done = 0;
        h.ForEach(from, to, [&](const HistorySnapshot& snap) {
            // seen numbers the snapshots ForEach hands over, so the every-th selection here
            // matches the count behind total.
            if (seen++ % every != 0) return;
            if (xyz) AppendSnapshotExtxyz(snap, wanted, text);
            else AppendSnapshotCsv(snap, wanted, text);
            // The buffer is flushed once it reaches 1 << 20 = 1,048,576 bytes.
            if (text.size() >= (1u << 20)) {
                csv.Write(text);
                text.clear();
            }
            progress.Update(++done);
        });
        // Whatever is left after the last snapshot is written before Commit.
        csv.Write(text);
        csv.Commit();
        // The progress bar is finished only after the file is committed.
        progress.Finish();
    });
    return 0;
}

int ExportHtml(const std::string& file, const std::string& out, long long from, long long to, long long every,
               const SlotSelection& wanted, WebLabel label, bool trails) {
    HistoryFile h(file, HistoryFile::Mode::Read);
    WebPageOptions o;
    o.firstStep = from;
    o.lastStep = to;
    // every is at most 1,000,000,000, so it fits in an int.
    o.every = static_cast<int>(every);
    o.shownSlots = wanted;
    // Slot 0 is never shown on the page, even when --slots was not given and every entry is true.
    o.shownSlots[0] = false;
    const std::size_t slash = file.find_last_of('/');
    // The page title is the history file's name without its folder.
    o.title = slash == std::string::npos ? file : file.substr(slash + 1);
    o.label = label;
    o.trails = trails;
    WebPageResult r;
    std::unique_ptr<Progress> progress;  // made when the number of snapshots is known
    try {
        AboutFile(out, [&] {
            WriteWebPage(h, o, out, &r, [&](std::size_t done, std::size_t total) {
                // Progress is created on the first callback, because only then is the total known;
                // the callback always returns true.
                if (!progress) progress = std::make_unique<Progress>(static_cast<long long>(total), "snapshots");
                progress->Update(static_cast<long long>(done));
                return true;
            });
        });
    } catch (const std::invalid_argument& e) {
        // An invalid_argument from writing the page is reported against the history file and exits
        // with 1.
        SayError(PathError(e.what(), file));
        return 1;
    }
    // Finish is called only if at least one callback created the bar.
    if (progress) progress->Finish();
    if (!r.message.empty()) std::cerr << "morvane1-cli: note: " << r.message << "\n";
    return 0;
}

}  // namespace

bool ParseStepRange(const std::string& text, long long& from, long long& to) {
    const std::size_t colon = text.find(':');
    // There must be exactly one colon: "5" and "1:2:3" are refused.
    if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) return false;
    auto whole = [](const std::string& t, long long& v) {
        // At most 18 digits, so std::stoll cannot overflow (10^18 - 1 is below the largest long
        // long).
        if (t.empty() || t.size() > 18 || t.find_first_not_of("0123456789") != std::string::npos) return false;
        v = std::stoll(t);
        return true;
    };
    const std::string a = text.substr(0, colon), b = text.substr(colon + 1);
    // ":" alone is refused; one empty side keeps the caller's value for that end. For example,
    // ":500" leaves from as it was and sets to to 500.
    if (a.empty() && b.empty()) return false;
    // The work is done on copies, so from and to stay unchanged when either side is refused.
    long long x = from, y = to;
    if (!a.empty() && !whole(a, x)) return false;
    if (!b.empty() && !whole(b, y)) return false;
    from = x;
    to = y;
    return true;
}

bool ParseSlotList(const std::string& text, std::array<bool, 61>& wanted) {
    wanted.fill(false);
    if (text.empty()) return false;
    std::size_t pos = 0;
    auto number = [&](int& v) {
        const std::size_t start = pos;
        long n = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && n <= 1000) n = n * 10 + (text[pos++] - '0');
        v = static_cast<int>(n);
        // Valid slots are 1 to kMaxTaons; 0 and an empty number are refused.
        return pos > start && n >= 1 && n <= kMaxTaons;
    };
    for (;;) {
        int a, b;
        if (!number(a)) return false;
        b = a;
        if (pos < text.size() && text[pos] == '-') {
            ++pos;
            // A range must not run backwards: "5-3" is refused, and "5-5" gives one slot.
            if (!number(b) || b < a) return false;
        }
        for (int k = a; k <= b; ++k) wanted[k] = true;
        if (pos == text.size()) return true;
        // Only a comma may follow an item. A trailing comma is refused because the next number is
        // then empty; for example, "1,5,41-60" sets slots 1, 5 and 41 to 60.
        if (text[pos++] != ',') return false;
    }
}

HistoryCommands::HistoryCommands(CLI::App& app) {
    history_ = app.add_subcommand(
        "history", "List, extract, export or continue the snapshots of a history file (.mrvh).");
    // Exactly one of list, extract, export or continue must follow "history".
    history_->require_subcommand(1);

    list_ = history_->add_subcommand("list", "Print step, time and switches of every snapshot.");
    list_->add_option("HISTORY", file_, "History file")->required();
    list_->add_flag("--json", json_, "Print as a JSON array");

    extract_ = history_->add_subcommand("extract", "Write one snapshot as a state file.");
    extract_->add_option("HISTORY", file_, "History file")->required();
    extract_->add_option("--step", stepText_, "Step of the snapshot")->required()->type_name("S");
    extract_->add_option("OUT", out_, "State file to write")->required();

    export_ = history_->add_subcommand(
        "export",
        "Write positions and velocities of the snapshots as CSV or extended XYZ (trajectory viewers, ASE), or as one "
        "web page that plays them in a browser.");
    export_->add_option("HISTORY", file_, "History file")->required();
    export_->add_option("OUT", out_, "File to write")->required();
    export_->add_option("--format", format_,
                        "csv (default), xyz (extended XYZ, one frame per snapshot) or html (one self-contained web "
                        "page with a 3-D player)")
        ->check(CLI::IsMember({"csv", "xyz", "html"}));
    fromOpt_ = export_->add_option("--from", fromText_, "First step (default: the first snapshot)")->type_name("S");
    toOpt_ = export_->add_option("--to", toText_, "Last step (default: the last snapshot)")->type_name("S");
    // CLI11 refuses --steps together with --from or --to.
    stepsOpt_ = export_->add_option("--steps", stepsText_, "Step range A:B (both included; A: or :B leave one end open)")
                    ->type_name("A:B")
                    ->excludes(fromOpt_)
                    ->excludes(toOpt_);
    everyOpt_ = export_->add_option("--every", everyText_, "Every K-th snapshot of the range, from its first")
                    ->type_name("K");
    export_->add_option("--slots", slots_, "Slots to export, e.g. 1,5,41-60 (default: all)");
    export_->add_option("--label", labelText_, "html: the label over the view: none, step or time (step and time)")
        ->check(CLI::IsMember({"none", "step", "time"}));
    export_->add_flag("--trails", trails_, "html: trails switched on when the page opens");

    continue_ = AddContinueCommand(*history_, continueOptions_);
}

bool HistoryCommands::Chosen() const { return history_->parsed(); }

// Continue is left out here; only list, extract and export end the tool after their own work.
bool HistoryCommands::StopsAtOnce() const { return *list_ || *extract_ || *export_; }

int HistoryCommands::Run() {
    constexpr long long kMaxStep = std::numeric_limits<std::int64_t>::max();
    if (*list_) return List(file_, json_);
    if (*continue_) return RunContinue(continueOptions_);
    if (*extract_ || *export_) {
        if (out_.empty()) return Usage("no output file named");
        // The output is checked against the history file before anything is read or written.
        if (const std::string clash = SameFileClash(out_, file_, true); !clash.empty()) return Usage(clash);
    }
    if (*extract_) {
        long long step = 0;
        if (!ReadWholeOption("--step", stepText_, 0, kMaxStep, step)) return 2;
        return Extract(file_, step, out_);
    }
    if (*export_) {
        // Without --from the lower end is the smallest long long, so every step up to `to` is
        // taken.
        long long from = std::numeric_limits<long long>::min(), to = kMaxStep;
        if (*fromOpt_ && !ReadWholeOption("--from", fromText_, 0, kMaxStep, from)) return 2;
        if (*toOpt_ && !ReadWholeOption("--to", toText_, 0, kMaxStep, to)) return 2;
        // An open end in --steps keeps the default set above.
        if (*stepsOpt_ && !ParseStepRange(stepsText_, from, to))
            return Usage("--steps: expected a step range A:B, A: or :B of whole numbers");
        long long every = 1;
        // every is at least 1, so the modulo in the count and in the export never divides by zero.
        if (*everyOpt_ && !ReadWholeOption("--every", everyText_, 1, 1000000000, every)) return 2;
        SlotSelection wanted;
        if (slots_.empty()) {
            // Without --slots every entry is set, slot 0 included.
            wanted.fill(true);
        } else if (!ParseSlotList(slots_, wanted)) {
            return Usage("--slots: expected slot numbers from 1 to 60 and ranges like 41-60, separated by commas");
        }
        // from > to is checked only after all options are read, and the message names whichever
        // option set the range.
        if (from > to) return Usage(*stepsOpt_ ? "--steps: the first step is after the last" : "--from is after --to");
        if (format_ == "html") {
            // Anything but "none" or "step" gives StepAndTime, including when --label was not
            // given.
            const WebLabel label = labelText_ == "none" ? WebLabel::None
                                   : labelText_ == "step" ? WebLabel::Step
                                                          : WebLabel::StepAndTime;
            return ExportHtml(file_, out_, from, to, every, wanted, label, trails_);
        }
        return Export(file_, out_, from, to, every, wanted, format_ == "xyz");
    }
    // Reached only when none of the history subcommands was parsed.
    return 2;
}
