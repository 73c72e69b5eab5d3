// SIGINT and SIGTERM during a command, in one of two ways:
//  - FinishStep (commands that run steps): the handler only records the first
//    signal; the run loop reads it between two steps, finishes its file work
//    and exits with 128 + the signal number. Later signals change nothing, so
//    a second Ctrl+C cannot cut a write short.
//  - StopNow (commands that only read and write files): the handler removes
//    the temporary file of a safe replace under way, prints
//    "morvane1-cli: interrupted" and ends the process with 128 + the signal
//    number at once, wherever it is (in SQLite, in a write): the output
//    stays as it was. Nothing has to poll.
// The FinishStep handlers are installed before any constructor and before
// main (a preinit function of the program, interrupt.cpp), so a signal in
// the first moments of a command is recorded too; only one that comes while
// the system is still loading the libraries ends the process by the default
// action. SIGKILL cannot be caught: outputs are written into files without
// a name (persist/atomic_write.h), so it leaves a temporary file beside the
// output only where the file system has no such files.
#pragma once

enum class InterruptMode { FinishStep, StopNow };

// Installs the handlers (with SA_RESTART, so system calls are resumed). When
// StopNow follows FinishStep and a signal was already recorded, the process
// ends at once as the StopNow handler would.
void CatchInterrupts(InterruptMode mode);

// The first signal caught, or 0.
int InterruptSignal();

// The exit code after a signal: 130 for SIGINT, 143 for SIGTERM.
inline int InterruptExitCode(int sig) { return 128 + sig; }
