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
    spin_ = workers + 1 <= static_cast<int>(std::thread::hardware_concurrency());
    for (int k = 0; k < workers; ++k) workers_.emplace_back([this, k] { Loop(k + 1); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        stop_.store(true);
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

template <class Done>
bool WorkerPool::SpinFor(Done done) const {
    if (!spin_) return done();
    const auto until = std::chrono::steady_clock::now() + kSpin;
    for (;;) {
        for (int k = 0; k < 64; ++k) {
            if (done()) return true;
            __builtin_ia32_pause();
        }
        if (std::chrono::steady_clock::now() > until) return done();
    }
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
        pending_.store(threads - 1, std::memory_order_relaxed);
        errors_.assign(threads, nullptr);
        // Publishes the fields above to the workers, spinning or asleep.
        generation_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_all();
    RunChunk(0, static_cast<int>(static_cast<long long>(count) / threads), 0);
    auto allDone = [this] { return pending_.load(std::memory_order_acquire) == 0; };
    if (!SpinFor(allDone)) {
        std::unique_lock<std::mutex> lock(mu_);
        done_.wait(lock, allDone);
    }
    task_ = nullptr;
    for (const std::exception_ptr& e : errors_)
        if (e) std::rethrow_exception(e);
}

void WorkerPool::Loop(int index) {
    unsigned long seen = 0;
    for (;;) {
        int count, threads;
        auto woken = [&] {
            return stop_.load(std::memory_order_relaxed) || generation_.load(std::memory_order_acquire) != seen;
        };
        SpinFor(woken);
        {
            // The run's fields are written under mu_; a worker that spun
            // still takes it (uncontended) to read them.
            std::unique_lock<std::mutex> lock(mu_);
            wake_.wait(lock, woken);
            if (stop_.load()) return;
            seen = generation_.load(std::memory_order_relaxed);
            if (index >= threads_) continue;
            count = count_;
            threads = threads_;
        }
        RunChunk(static_cast<int>(static_cast<long long>(count) * index / threads),
                 static_cast<int>(static_cast<long long>(count) * (index + 1) / threads), index);
        if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            // The caller may be asleep: it checks pending_ under mu_.
            std::lock_guard<std::mutex> lock(mu_);
            done_.notify_one();
        }
    }
}
