// The interrupt handlers: one lock-free atomic written by the deferring
// handler; the stopping handler uses only async-signal-safe calls (unlink,
// write, _exit).
#include "cli/interrupt.h"

#include <unistd.h>

#include <atomic>
#include <csignal>

#include "persist/pending_temp.h"

namespace {

std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnInterrupt(int sig) {
    int none = 0;
    g_signal.compare_exchange_strong(none, sig);
}

extern "C" void StopOnInterrupt(int sig) {
    RemovePendingTemporaryFiles();
    static const char kMessage[] = "morvane1-cli: interrupted\n";
    (void)!write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    _exit(InterruptExitCode(sig));
}

}  // namespace

void CatchInterrupts(InterruptMode mode) {
    struct sigaction sa {};
    sa.sa_handler = mode == InterruptMode::StopNow ? StopOnInterrupt : OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaddset(&sa.sa_mask, SIGINT);  // one handler at a time
    sigaddset(&sa.sa_mask, SIGTERM);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    if (mode == InterruptMode::StopNow && g_signal.load() != 0) StopOnInterrupt(g_signal.load());
}

int InterruptSignal() { return g_signal.load(); }

namespace {

// The handlers that record a signal are in place before anything else of the
// program runs: the dynamic loader calls the program's preinit functions
// before the constructors of its libraries and its own. (Only a signal that
// comes while the loader is still mapping the libraries, before any code of
// the program can run, ends it by the default action.)
void CatchInterruptsFirst(int, char**, char**) { CatchInterrupts(InterruptMode::FinishStep); }

}  // namespace

__attribute__((section(".preinit_array"), used)) static void (*const kCatchInterruptsFirst)(int, char**, char**) =
    CatchInterruptsFirst;
