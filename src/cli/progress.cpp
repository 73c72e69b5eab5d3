// Terminal progress bar for long runs.
#include "cli/progress.h"

#include <unistd.h>

#include <cstdio>

Progress::Progress(long long total)
    : total_(total), tty_(isatty(STDERR_FILENO) != 0), start_(std::chrono::steady_clock::now()), lastDraw_(start_) {}

double Progress::Rate(long long done) const {
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    return secs > 0 ? static_cast<double>(done) / secs : 0.0;
}

void Progress::Update(long long done) {
    if (!tty_) return;
    const auto now = std::chrono::steady_clock::now();
    if (done != total_ && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    constexpr int width = 40;
    const int filled = total_ > 0 ? static_cast<int>(width * done / total_) : width;
    std::fprintf(stderr, "\r[");
    for (int k = 0; k < width; ++k) std::fputc(k < filled ? '#' : '.', stderr);
    std::fprintf(stderr, "] %lld/%lld  %.1f steps/s", done, total_, Rate(done));
    std::fflush(stderr);
}

void Progress::Finish() {
    if (tty_) std::fputc('\n', stderr);
}
