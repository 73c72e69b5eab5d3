// The table of pending temporary files: each entry is claimed with a
// lock-free atomic, filled, then marked ready; the handler reads only ready
// entries.
#include "persist/pending_temp.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

enum : int { kFree = 0, kFilling = 1, kReady = 2 };

struct Entry {
    std::atomic<int> state{kFree};
    char path[4096];
};
static_assert(std::atomic<int>::is_always_lock_free);

Entry g_entries[16];

}  // namespace

int RegisterPendingTemp(const char* path) noexcept {
    const std::size_t len = std::strlen(path);
    if (len >= sizeof g_entries[0].path) return -1;
    for (int i = 0; i < 16; ++i) {
        int expected = kFree;
        if (!g_entries[i].state.compare_exchange_strong(expected, kFilling)) continue;
        std::memcpy(g_entries[i].path, path, len + 1);
        g_entries[i].state.store(kReady);
        return i;
    }
    return -1;
}

void ReleasePendingTemp(int entry) noexcept {
    if (entry >= 0 && entry < 16) g_entries[entry].state.store(kFree);
}

void RemovePendingTemporaryFiles() noexcept {
    for (Entry& e : g_entries)
        if (e.state.load() == kReady) unlink(e.path);
}

SignalsHeld::SignalsHeld() noexcept {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old_);
}

SignalsHeld::~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
