// Terminal progress bar for long runs.
#include "cli/progress.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// "m:ss", or "h:mm:ss" from an hour on.
std::string Clock(double seconds) {
    // The value is rounded to the nearest second: 59.6 s becomes 60, giving "1:00", and 3725 s
    // gives "1:02:05".
    const long long s = static_cast<long long>(seconds + 0.5);
    char buf[48];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
    return buf;
}

}  // namespace

Progress::Progress(long long total, const char* unit)
    : total_(total), unit_(unit), tty_(isatty(STDERR_FILENO) != 0), start_(std::chrono::steady_clock::now()), lastDraw_(start_) {}

double Progress::Rate(long long done) const {
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    return secs > 0 ? static_cast<double>(done) / secs : 0.0;
}

void Progress::Update(long long done) {
    if (!tty_) return;
    const auto now = std::chrono::steady_clock::now();
    // Redraws happen at most every 100 ms, but the final count always draws, so the bar ends full.
    if (done != total_ && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    constexpr int width = 40;
    // For example, 250 of 1000 fills 40*250/1000 = 10 cells; a total of 0 shows a full bar and
    // avoids dividing by zero.
    const int filled = total_ > 0 ? static_cast<int>(width * done / total_) : width;
    std::fprintf(stderr, "\r[");
    for (int k = 0; k < width; ++k) std::fputc(k < filled ? '#' : '.', stderr);
    const double rate = Rate(done);
    // A zero rate, when nothing is done or no time has passed, shows "?" instead of dividing by
    // zero.
    const std::string eta = rate > 0 ? Clock(static_cast<double>(total_ - done) / rate) : std::string("?");
    std::fprintf(stderr, "] %lld/%lld  %.1f %s/s  ETA %s ", done, total_, rate, unit_, eta.c_str());
    std::fflush(stderr);
}

void Progress::Finish() {
    // The line is ended only on a terminal, so messages printed after the run do not land on the
    // bar.
    if (tty_) std::fputc('\n', stderr);
}
