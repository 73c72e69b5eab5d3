// Continuing a recorded run: the snapshot to start from, its switches, and
// the run loop of the run command recording into the same history.
#include "cli/history_continue.h"

#include <iostream>
#include <limits>

#include "cli/cli_args.h"
#include "cli/run_command.h"
#include "cli/run_history.h"
#include "cli/same_file.h"
#include "cli/state_io.h"
#include "history/history_switches.h"
#include "persist/state_file.h"

namespace {

// Prints the message after the tool's name on stderr and returns 2, the usage-error exit code, so
// each check can simply return its result.
int Usage(const std::string& message) {
    std::cerr << "morvane1-cli: " << message << "\n";
    return 2;
}

}  // namespace

// The CLI::Option pointers kept in o let RunContinue tell an option that was given from one left
// out, since the text fields only hold strings.
CLI::App* AddContinueCommand(CLI::App& history, ContinueOptions& o) {
    CLI::App* c = history.add_subcommand(
        "continue", "Continue a recorded run from its last snapshot (or --from S), recording into the same history.");
    c->add_option("HISTORY", o.file, "History file")->required();
    c->add_option("OUT", o.out, "State file to write the last state to (optional)");
    o.fromOpt = c->add_option("--from", o.fromText, "Step of the snapshot to continue from (default: the last)")
                    ->type_name("S");
    c->add_option("--steps", o.stepsText, "Number of time steps")->required()->type_name("N");
    o.everyOpt = c->add_option("--every", o.everyText, "A snapshot every K steps (default 1)")->type_name("K");
    o.threadsOpt =
        c->add_option("--threads", o.threadsText, "Threads for the step, at least 1 (default: all cores)")
            ->type_name("N");
    c->add_flag("--truncate-history", o.truncate,
                "Continue from a step before the last snapshot, dropping the snapshots after it");
    return c;
}

int RunContinue(const ContinueOptions& c) {
    RunOptions o;
    o.out = c.out;
    o.historyPath = c.file;
    // threads stays 0 unless --threads is given, and 0 in RunOptions means all cores; from is
    // replaced by the last snapshot's step when --from is absent.
    long long from = 0, threads = 0;
    // Every whole-number option is read before any file is opened, so a malformed or out-of-range
    // value exits with 2 and leaves the history untouched.
    if (!ReadWholeOption("--steps", c.stepsText, 0, kMaxSteps, o.steps,
                         " steps (the largest count of the 32-bit step counter)"))
        return 2;
    if (*c.everyOpt && !ReadWholeOption("--every", c.everyText, 1, kMaxSteps, o.every)) return 2;
    if (*c.threadsOpt &&
        !ReadWholeOption("--threads", c.threadsText, 1, std::numeric_limits<int>::max(), threads))
        return 2;
    if (*c.fromOpt && !ReadWholeOption("--from", c.fromText, 0, kMaxSteps, from)) return 2;
    o.threads = static_cast<int>(threads);
    if (c.file.empty()) return Usage("no history file named");
    // With inputIsHistory true, an OUT that names the history's -wal, -shm or -journal companion
    // is refused too, not only the history itself.
    if (const std::string clash = SameFileClash(o.out, c.file, true); !o.out.empty() && !clash.empty())
        return Usage(clash);
    // The output's room first (held until the run has saved), then the history.
    const auto room = o.out.empty() ? nullptr : ReserveOutput(o.out);

    // The snapshot continued from is the record of the run: its padding goes
    // into the later snapshots and the output.
    TaonFileRecord record;
    RunHistory history(c.file, o.every);
    HistoryRecorder* rec = history.Recorder();
    // A null recorder means the history is held by another program; RunHistory has already printed
    // the message.
    if (!rec) return 1;  // in use by another program (said)
    const HistoryFile& h = rec->File();
    // last is the final entry of Steps(), or nothing for an empty history, which cannot be
    // continued and is reported as a failure.
    const std::optional<std::int64_t> last = h.Count() > 0 ? std::optional(h.Steps().back()) : std::nullopt;
    if (!last) throw HistoryError(HistoryError::Kind::Other, c.file, "holds no snapshot to continue from");
    if (!*c.fromOpt) from = *last;
    // Continuing from an earlier snapshot would leave later snapshots of the old run behind, so it
    // is allowed only with --truncate-history.
    if (from < *last && !c.truncate)
        throw HistoryError(HistoryError::Kind::Other, c.file,
                           "step " + std::to_string(from) + " is not the last snapshot (" + std::to_string(*last) +
                               "); --truncate-history drops the snapshots after it and continues from there");
    // This is written as a subtraction so that from + steps is never computed. Since steps is at
    // most kMaxSteps, the right side is never negative. For example, with from at kMaxSteps - 10
    // and --steps 20, the run is refused.
    if (from > kMaxSteps - o.steps)
        return Usage("--steps: step " + std::to_string(from) + " and " + std::to_string(o.steps) +
                     " more pass the 32-bit step counter's " + std::to_string(kMaxSteps));
    // The snapshot's record becomes the run's record, and its switches text sets the mode and
    // switches, because continue has no switch flags of its own.
    const HistorySnapshot snap = h.Read(from);
    record = snap.record;
    SimState s = StateFromRecord(record);
    o.sw = SwitchesFromText(snap.info.switches);
    // RunFrom then drops the snapshots from `from` on and answers a conflict with DropLater.
    o.truncateHistory = c.truncate;
    return RunFrom(s, from, o, history, record);
}
