// A barrier between the phases of one run of the worker pool: each of the
// run's `parties` threads calls Arrive() once per phase, and it returns when
// all have arrived, every write made before any thread's Arrive() visible
// after it. The wait spins briefly, since the partner usually runs on
// another core and a phase lasts well under a millisecond; then it yields
// the processor, so that a partner the system has descheduled costs no
// spinning core. Limits: a party that never arrives (an exception it did
// not catch) holds the others for ever; every party must arrive at every
// phase.
#pragma once

#include <atomic>
#include <thread>

class SpinBarrier {
public:
    explicit SpinBarrier(int parties) : parties_(parties) {}
    SpinBarrier(const SpinBarrier&) = delete;
    SpinBarrier& operator=(const SpinBarrier&) = delete;

    void Arrive() {
        const unsigned gen = generation_.load(std::memory_order_acquire);
        if (arrived_.fetch_add(1, std::memory_order_acq_rel) + 1 == parties_) {
            arrived_.store(0, std::memory_order_relaxed);
            generation_.store(gen + 1, std::memory_order_release);
            return;
        }
        for (int spins = 0; generation_.load(std::memory_order_acquire) == gen; ++spins) {
            if (spins < 4000) __builtin_ia32_pause();
            else std::this_thread::yield();
        }
    }

private:
    const int parties_;
    std::atomic<int> arrived_{0};
    std::atomic<unsigned> generation_{0};
};
