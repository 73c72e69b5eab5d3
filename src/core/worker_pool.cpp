// Persistent worker threads for the time step.
#include "core/worker_pool.h"

#include <algorithm>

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
    static WorkerPool pool(std::max(1u, std::thread::hardware_concurrency()) - 1);
    return pool;
}

void WorkerPool::Run(int count, int threads, const std::function<void(int, int, int)>& fn) {
    threads = std::clamp(threads, 1, MaxThreads());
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
        ++generation_;
    }
    wake_.notify_all();
    fn(0, count / threads, 0);
    std::unique_lock<std::mutex> lock(mu_);
    done_.wait(lock, [this] { return pending_ == 0; });
    task_ = nullptr;
}

void WorkerPool::Loop(int index) {
    unsigned long seen = 0;
    for (;;) {
        const std::function<void(int, int, int)>* task;
        int count, threads;
        {
            std::unique_lock<std::mutex> lock(mu_);
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
            if (index >= threads_) continue;
            task = task_;
            count = count_;
            threads = threads_;
        }
        (*task)(static_cast<int>(static_cast<long long>(count) * index / threads),
                static_cast<int>(static_cast<long long>(count) * (index + 1) / threads), index);
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (--pending_ == 0) done_.notify_one();
        }
    }
}
