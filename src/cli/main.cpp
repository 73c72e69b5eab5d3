// morvane1-cli: runs the simulation without a window.
//   square OUT [--dt V]        write the easy square
//   run IN OUT --steps N ... [--history H [--every K]]   load, step, save
//   info FILE [--json]         print a state file
//   history list|extract|export   read a history file (history_commands.h)
// Exit codes: 0 done, 1 failure, 2 usage error, 3 arithmetic fault in a run.
#include <CLI/CLI.hpp>
#include <iostream>
#include <thread>

#include "cli/cli_commands.h"
#include "cli/history_commands.h"
#include "core/ext80.h"

int main(int argc, char** argv) {
    CLI::App app{"Morvane1 command-line tool: runs the taon simulation without a window."};
    app.require_subcommand(1);

    std::string squareOut, dtText = "0";
    auto* square = app.add_subcommand("square", "Write the easy square as a state file.");
    square->add_option("OUT", squareOut, "State file to write")->required();
    square->add_option("--dt", dtText, "Time step (default 0)");

    std::string runIn, runOut;
    long long steps = 0;
    StepSwitches sw;
    int threads = 0;
    auto* run = app.add_subcommand("run", "Load a state file, run time steps, write the result.");
    run->add_option("IN", runIn, "State file to load")->required();
    run->add_option("OUT", runOut, "State file to write")->required();
    run->add_option("--steps", steps, "Number of time steps")->required()->check(CLI::NonNegativeNumber);
    run->add_flag("--rovozivu", sw.Rovozivu, "Rovozivu mode (default Zazidovovi)");
    run->add_flag("--cool", sw.Cool, "Damp velocities by 1 % per step");
    run->add_flag("--blockade", sw.Blockade, "Hold slots 20, 40 and 60 in place");
    run->add_flag("--pe-out", sw.PeOut, "Switch off the PE interaction");
    run->add_flag("--pes1-out", sw.Pes1Out, "Switch off the PES1 interaction");
    run->add_flag("--pes2-out", sw.Pes2Out, "Switch off the PES2 interaction");
    run->add_option("--threads", threads, "Threads for the step (default: all cores)")->check(CLI::PositiveNumber);
    std::string historyPath;
    long long every = 1;
    auto* historyOpt = run->add_option("--history", historyPath, "Record snapshots into this history file (.mrvh)");
    run->add_option("--every", every, "With --history: a snapshot every K steps (default 1)")
        ->check(CLI::PositiveNumber)
        ->needs(historyOpt);

    std::string infoFile;
    bool json = false;
    auto* info = app.add_subcommand("info", "Print a state file.");
    info->add_option("FILE", infoFile, "State file to print")->required();
    info->add_flag("--json", json, "Print as a JSON object");

    HistoryCommands history(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "morvane1-cli: " << e.what() << " (see --help)\n";
        return 2;
    }

    try {
        if (*square) return CmdSquare(squareOut, dtText);
        if (*run) return CmdRun(runIn, runOut, steps, sw, threads, historyPath, every);
        if (*info) return CmdInfo(infoFile, json);
        if (history.Chosen()) return history.Run();
    } catch (const std::exception& e) {
        std::cerr << "morvane1-cli: " << e.what() << "\n";
        return 1;
    }
    return 2;
}
