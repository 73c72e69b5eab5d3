// morvane1-cli: runs the simulation without a window.
//   square OUT [--dt V]        write the easy square
//   run IN OUT --steps N ... [--history H [--every K]]   load, step, save
//   info FILE [--json]         print a state file
//   history list|extract|export|continue   read a history file, or continue
//                              its run (history_commands.h)
// Exit codes: 0 done, 1 failure, 2 usage error, 3 arithmetic fault in a run,
// 130 / 143 after SIGINT / SIGTERM (a run finishes its step and writes its
// output first; every other command stops at once, its output as it was).
#include <CLI/CLI.hpp>
#include <iostream>
#include <limits>

#include "cli/cli_args.h"
#include "cli/cli_commands.h"
#include "cli/cli_errors.h"
#include "cli/history_commands.h"
#include "cli/interrupt.h"
#include "cli/run_command.h"
#include "cli/same_file.h"
#include "cli/unknown_command.h"
#include "core/version.h"

namespace {

int Usage(const std::string& message) {
    std::cerr << "morvane1-cli: " << message << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Until the command is known, a signal is only recorded (see below); the
    // handlers that do so are installed before main (interrupt.cpp).

    CLI::App app{"Morvane1 command-line tool: runs the taon simulation without a window."};
    app.require_subcommand(1);
    app.set_version_flag("--version",
                         std::string(kProgramName) + "-cli " + kProgramVersion + "\n" + kProgramCopyright + "\n" +
                             kProgramLicence,
                         "Print the program's name, version and licence");

    std::string squareOut, dtText = "0";
    auto* square = app.add_subcommand("square", "Write the easy square as a state file.");
    square->add_option("OUT", squareOut, "State file to write")->required();
    square->add_option("--dt", dtText, "Time step (default 0)");

    RunOptions run;
    std::string stepsText, threadsText;
    const std::string maxSteps = std::to_string(kMaxSteps);
    auto* runCmd = app.add_subcommand("run", "Load a state file, run time steps, write the result.");
    runCmd->add_option("IN", run.in, "State file to load")->required();
    runCmd->add_option("OUT", run.out, "State file to write")->required();
    runCmd->add_option("--steps", stepsText,
                       "Number of time steps, 0 to " + maxSteps +
                           " (the step counter is 32-bit, as in the window program)")
        ->required()
        ->type_name("N");
    runCmd->add_flag("--rovozivu", run.sw.Rovozivu, "Rovozivu mode (default Zazidovovi)");
    runCmd->add_flag("--cool", run.sw.Cool, "Damp velocities by 1 % per step");
    runCmd->add_flag("--blockade", run.sw.Blockade, "Hold slots 20, 40 and 60 in place");
    runCmd->add_flag("--pe-out", run.sw.PeOut, "Switch off the PE interaction");
    runCmd->add_flag("--pes1-out", run.sw.Pes1Out, "Switch off the PES1 interaction");
    runCmd->add_flag("--pes2-out", run.sw.Pes2Out, "Switch off the PES2 interaction");
    auto* threadsOpt =
        runCmd->add_option("--threads", threadsText, "Threads for the step, at least 1 (default: all cores)")
            ->type_name("N");
    auto* historyOpt =
        runCmd->add_option("--history", run.historyPath, "Record snapshots into this history file (.mrvh)");
    std::string everyText;
    auto* everyOpt = runCmd->add_option("--every", everyText, "With --history: a snapshot every K steps (default 1)")
                         ->type_name("K")
                         ->needs(historyOpt);
    runCmd->add_flag("--truncate-history", run.truncateHistory,
                     "With --history: drop the history's snapshots from the run's first step on and record afresh")
        ->needs(historyOpt);

    std::string infoFile;
    bool json = false;
    auto* info = app.add_subcommand("info", "Print a state file.");
    info->add_option("FILE", infoFile, "State file to print")->required();
    info->add_flag("--json", json, "Print as a JSON object");

    HistoryCommands history(app);

    if (const std::string unknown = UnknownCommand(app, argc, argv); !unknown.empty())
        return Usage(unknown + " (see --help)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "morvane1-cli: " << e.what() << " (see --help)\n";
        return 2;
    }

    // A command that runs steps finishes its step and writes its output on a
    // signal; the commands that only write files stop at once.
    if (*square || *info || history.StopsAtOnce()) CatchInterrupts(InterruptMode::StopNow);

    if (*square && squareOut.empty()) return Usage("no output file named");
    if (*runCmd) {
        if (run.out.empty()) return Usage("no output file named");
        if (!ReadWholeOption("--steps", stepsText, 0, kMaxSteps, run.steps,
                             " steps (the largest count of the 32-bit step counter)"))
            return 2;
        long long threads = 0;
        if (*threadsOpt && !ReadWholeOption("--threads", threadsText, 1, std::numeric_limits<int>::max(), threads))
            return 2;
        run.threads = static_cast<int>(threads);
        if (*everyOpt && !ReadWholeOption("--every", everyText, 1, kMaxSteps, run.every)) return 2;
        if (*historyOpt) {
            if (run.historyPath.empty()) return Usage("--history: no file named");
            for (const std::string* other : {&run.out, &run.in})
                if (const std::string clash = SameFileClash(*other, run.historyPath, true); !clash.empty())
                    return Usage(clash);
        }
    }

    try {
        int code = 2;
        if (*square) code = CmdSquare(squareOut, dtText);
        if (*runCmd) return CmdRun(run);
        if (*info) code = CmdInfo(infoFile, json);
        // A signal ends the file commands at once (their handler exits);
        // `history continue` answers for its own as `run` does.
        if (history.Chosen()) code = history.Run();
        return code;
    } catch (const std::exception& e) {
        SayError(e);
        return 1;
    }
}
