// A small persistent pool of worker threads for the time step.
//
// Rules:
// - Run(count, threads, fn) splits [0, count) into `threads` contiguous
//   chunks, calls fn(begin, end, chunk) once per chunk (the calling thread
//   takes chunk 0, workers the others) and returns when every chunk is done.
//   The split depends only on count and threads, never on timing, so a
//   computation that writes disjoint results per chunk is deterministic.
// - threads is capped to 1..MaxThreads() (the workers plus the caller);
//   threads == 1 or count < 2 runs fn(0, count, 0) on the caller alone.
// - Callers take turns: Run may be called from any number of threads at
//   once; each call waits until the previous one has finished, so callers
//   never see each other's chunks.
// - A chunk that throws does not end the process or the other chunks: every
//   chunk runs to its end, then Run rethrows, in the calling thread, the
//   exception of the lowest-numbered chunk that threw.
// - fn must not call Run of the same pool (it would wait for itself).
// - Hand-over: where the pool has no more threads than the processor has
//   cores, an idle worker spins for a short while (kSpin) before it sleeps,
//   and so does the caller waiting for the workers' chunks, since waking a
//   sleeping thread costs tens of microseconds, more than a step's serial
//   part; a steady stream of runs then hands over without a system call.
// - Fork: after fork() the child has none of the parent's worker threads.
//   Shared() then builds a fresh pool in the child on first use (the old
//   one is left untouched, never joined). A pool made with the constructor
//   is not usable in a child.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
public:
    explicit WorkerPool(int workers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void Run(int count, int threads, const std::function<void(int, int, int)>& fn);
    int MaxThreads() const { return static_cast<int>(workers_.size()) + 1; }

    // The process-wide pool, one worker fewer than the cores; in a forked
    // child, a new one.
    static WorkerPool& Shared();

private:
    void Loop(int index);
    // Runs one chunk, keeping its exception for Run.
    void RunChunk(int begin, int end, int chunk);
    // Spins until done() or kSpin has passed (at once where the pool does
    // not spin); true when done() held.
    template <class Done>
    bool SpinFor(Done done) const;

    static constexpr std::chrono::microseconds kSpin{50};

    std::vector<std::thread> workers_;
    std::mutex turn_;  // held by the caller whose Run is under way
    std::mutex mu_;
    std::condition_variable wake_, done_;
    const std::function<void(int, int, int)>* task_ = nullptr;
    bool spin_ = false;  // whether idle threads spin before they sleep
    int count_ = 0, threads_ = 0;
    // Read by spinning threads without mu_: the run's number (raised under
    // mu_), the workers' chunks still running (counted down without it).
    std::atomic<int> pending_{0};
    std::atomic<unsigned long> generation_{0};
    std::atomic<bool> stop_{false};
    std::vector<std::exception_ptr> errors_;  // per chunk, of the call under way
};
