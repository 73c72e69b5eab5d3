// The temporary files of safe replaces under way, kept where a signal
// handler can find them: a handler that ends the process removes them with
// RemovePendingTemporaryFiles, so an interrupted write leaves the old file
// and no litter. Entries live in a fixed table of 16 paths of at most 4095
// bytes; a write that finds no room is simply not known to the handler.
#pragma once

#include <signal.h>

// Records a temporary path; the entry number, or -1 when there is no room.
int RegisterPendingTemp(const char* path) noexcept;
// Forgets an entry (-1 is ignored).
void ReleasePendingTemp(int entry) noexcept;

// Unlinks every recorded path. Only async-signal-safe calls: for a signal
// handler that then ends the process with _exit.
void RemovePendingTemporaryFiles() noexcept;

// Holds back every catchable signal of the calling thread while it lives, so
// that creating and recording a temporary file, or renaming it and
// forgetting it, is never cut in two by a handler.
class SignalsHeld {
public:
    SignalsHeld() noexcept;
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t old_;
};
