// SIGINT and SIGTERM during a command: the handler only records the first
// signal; the run loop reads it between two steps, finishes its file work
// and exits with 128 + the signal number. Later signals change nothing, so a
// second Ctrl+C cannot cut a write short. SIGKILL cannot be caught: a
// temporary file beside the output may then remain.
#pragma once

// Installs the handlers (with SA_RESTART, so system calls are resumed).
void CatchInterrupts();

// The first signal caught, or 0.
int InterruptSignal();

// The exit code after a signal: 130 for SIGINT, 143 for SIGTERM.
inline int InterruptExitCode(int sig) { return 128 + sig; }
