// Persistent worker threads for the time step; callers take turns, chunk
// exceptions go back to the caller, and a forked child gets a fresh pool.
#include "core/worker_pool.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>

namespace {

// The shared pool of this process; set back to null in a forked child,
// whose copy of the old pool has no threads.
std::atomic<WorkerPool*> sharedPool{nullptr};
std::mutex sharedMu;  // guards making the shared pool

void LockShared() { sharedMu.lock(); }
void UnlockShared() { sharedMu.unlock(); }
void ForgetShared() {
    // The old pool's threads do not exist here; its memory is left as it is.
    sharedPool.store(nullptr);
    sharedMu.unlock();
}

}  // namespace

WorkerPool::WorkerPool(int workers) {
    for (int k = 0; k < workers; ++k) workers_.emplace_back([this, k] { Loop(k + 1); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
}

WorkerPool& WorkerPool::Shared() {
    WorkerPool* pool = sharedPool.load();
    if (pool) return *pool;
    static const bool registered = [] {
        // The mutex is held across fork(), so that the child never starts
        // with it locked by a thread it does not have.
        pthread_atfork(LockShared, UnlockShared, ForgetShared);
        return true;
    }();
    (void)registered;
    std::lock_guard<std::mutex> lock(sharedMu);
    pool = sharedPool.load();
    if (!pool) {
        // Never destroyed: worker threads must not be joined during exit.
        pool = new WorkerPool(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())) - 1);
        sharedPool.store(pool);
    }
    return *pool;
}

void WorkerPool::RunChunk(int begin, int end, int chunk) {
    try {
        (*task_)(begin, end, chunk);
    } catch (...) {
        errors_[chunk] = std::current_exception();
    }
}

void WorkerPool::Run(int count, int threads, const std::function<void(int, int, int)>& fn) {
    threads = std::clamp(threads, 1, MaxThreads());
    std::lock_guard<std::mutex> turn(turn_);
    if (threads == 1 || count < 2) {
        fn(0, count, 0);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mu_);
        task_ = &fn;
        count_ = count;
        threads_ = threads;
        pending_ = threads - 1;
        errors_.assign(threads, nullptr);
        ++generation_;
    }
    wake_.notify_all();
    RunChunk(0, static_cast<int>(static_cast<long long>(count) / threads), 0);
    {
        std::unique_lock<std::mutex> lock(mu_);
        done_.wait(lock, [this] { return pending_ == 0; });
        task_ = nullptr;
    }
    for (const std::exception_ptr& e : errors_)
        if (e) std::rethrow_exception(e);
}

void WorkerPool::Loop(int index) {
    unsigned long seen = 0;
    for (;;) {
        int count, threads;
        {
            std::unique_lock<std::mutex> lock(mu_);
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
            if (index >= threads_) continue;
            count = count_;
            threads = threads_;
        }
        RunChunk(static_cast<int>(static_cast<long long>(count) * index / threads),
                 static_cast<int>(static_cast<long long>(count) * (index + 1) / threads), index);
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (--pending_ == 0) done_.notify_one();
        }
    }
}
