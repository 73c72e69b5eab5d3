// A small persistent pool of worker threads for the time step. Run() splits
// [0, count) into one contiguous chunk per thread (the calling thread takes
// the first) and returns when all chunks are done. Chunks never depend on
// timing, so a computation that writes disjoint results is deterministic.
#pragma once

#include <condition_variable>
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

    // fn(begin, end, chunk) for chunk 0..threads-1; threads is capped to the
    // pool's size plus the caller.
    void Run(int count, int threads, const std::function<void(int, int, int)>& fn);
    int MaxThreads() const { return static_cast<int>(workers_.size()) + 1; }

    // The process-wide pool, one worker fewer than the cores.
    static WorkerPool& Shared();

private:
    void Loop(int index);

    std::vector<std::thread> workers_;
    std::mutex mu_;
    std::condition_variable wake_, done_;
    const std::function<void(int, int, int)>* task_ = nullptr;
    int count_ = 0, threads_ = 0, pending_ = 0;
    unsigned long generation_ = 0;
    bool stop_ = false;
};
