// A one-line progress bar with the step rate and the time still to go (ETA,
// from the mean rate so far), drawn on stderr only while stderr is a terminal.
#pragma once

#include <chrono>

class Progress {
public:
    // unit names what is counted in the rate ("steps/s", "snapshots/s").
    explicit Progress(long long total, const char* unit = "steps");
    void Update(long long done);
    void Finish();
    double Rate(long long done) const;

private:
    long long total_;
    const char* unit_;
    bool tty_;
    std::chrono::steady_clock::time_point start_, lastDraw_;
};
