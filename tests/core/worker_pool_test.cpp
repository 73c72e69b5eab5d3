// The worker pool: every index in exactly one chunk at odd thread counts,
// callers that arrive together take turns, a throwing chunk is reported to
// its caller, and a forked child gets working threads.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/worker_pool.h"

namespace {

// Runs fn over count indices and checks that every index was visited once,
// by the chunk whose contiguous range holds it, and that chunk numbers are
// 0..threads-1, each once.
void ExpectExactCover(WorkerPool& pool, int count, int threads) {
    std::vector<std::atomic<int>> visits(count);
    std::vector<std::atomic<int>> chunkCalls(threads);
    std::vector<int> begins(threads, -1), ends(threads, -1);
    pool.Run(count, threads, [&](int begin, int end, int chunk) {
        ASSERT_GE(chunk, 0);
        ASSERT_LT(chunk, threads);
        ++chunkCalls[chunk];
        begins[chunk] = begin;
        ends[chunk] = end;
        for (int k = begin; k < end; ++k) ++visits[k];
    });
    for (int k = 0; k < count; ++k) ASSERT_EQ(visits[k].load(), 1) << "index " << k;
    const int used = (threads == 1 || count < 2) ? 1 : threads;
    for (int c = 0; c < used; ++c) EXPECT_EQ(chunkCalls[c].load(), 1) << "chunk " << c;
    for (int c = used; c < threads; ++c) EXPECT_EQ(chunkCalls[c].load(), 0) << "chunk " << c;
    EXPECT_EQ(begins[0], 0);
    EXPECT_EQ(ends[used - 1], count);
    for (int c = 1; c < used; ++c) EXPECT_EQ(begins[c], ends[c - 1]) << "chunk " << c;
}

}  // namespace

TEST(WorkerPool, EveryIndexOnceAtOddThreadCounts) {
    WorkerPool pool(59);
    ASSERT_EQ(pool.MaxThreads(), 60);
    const struct {
        int count, threads;
    } cases[] = {{1770, 3}, {1770, 7}, {1770, 60}, {5, 7}, {59, 60}, {1, 3}, {0, 7}, {100, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count) + ", threads " + std::to_string(c.threads));
        ExpectExactCover(pool, c.count, c.threads);
    }
}

TEST(WorkerPool, ThreadsAreCappedToThePool) {
    WorkerPool pool(2);
    int highest = -1;
    std::mutex mu;
    pool.Run(100, 60, [&](int, int, int chunk) {
        std::lock_guard<std::mutex> lock(mu);
        highest = std::max(highest, chunk);
    });
    EXPECT_EQ(highest, 2);
}

TEST(WorkerPool, CallersArrivingTogetherTakeTurns) {
    WorkerPool pool(6);
    constexpr int kCalls = 300;
    std::atomic<int> running{-1};  // the call whose chunks are running
    std::atomic<bool> overlap{false};
    auto caller = [&](int id, int threads, int count) {
        for (int call = 0; call < kCalls; ++call) {
            const int me = id * kCalls + call;
            std::vector<std::atomic<int>> visits(count);
            std::atomic<int> left{threads};
            pool.Run(count, threads, [&](int begin, int end, int) {
                int expected = -1;
                if (!running.compare_exchange_strong(expected, me) && expected != me) overlap = true;
                for (int k = begin; k < end; ++k) ++visits[k];
                if (--left == 0) running = -1;
            });
            for (int k = 0; k < count; ++k)
                if (visits[k] != 1) overlap = true;
        }
    };
    std::thread a(caller, 0, 7, 61);
    std::thread b(caller, 1, 3, 40);
    a.join();
    b.join();
    EXPECT_FALSE(overlap.load());
}

TEST(WorkerPool, AThrowingChunkIsReportedToTheCaller) {
    WorkerPool pool(6);
    std::vector<std::atomic<int>> ran(7);
    try {
        pool.Run(70, 7, [&](int, int, int chunk) {
            ++ran[chunk];
            if (chunk == 4) throw std::runtime_error("chunk 4");
            if (chunk == 2) throw std::runtime_error("chunk 2");
        });
        ADD_FAILURE() << "Run returned";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "chunk 2");  // the lowest chunk's, whatever the timing
    }
    for (int c = 0; c < 7; ++c) EXPECT_EQ(ran[c].load(), 1) << "chunk " << c;
    // The caller's own chunk may throw too, and the pool goes on working.
    EXPECT_THROW(pool.Run(70, 7, [](int, int, int chunk) { if (chunk == 0) throw std::logic_error("0"); }),
                 std::logic_error);
    ExpectExactCover(pool, 70, 7);
}

// Runs that follow each other at once (the idle worker still spinning),
// after gaps longer than its spin (the worker asleep), and with a worker
// chunk that outlasts the caller's spin (the caller asleep): every run
// completes with every index once. Run in a child, so that a lost wake-up
// ends it with the alarm instead of hanging the tests.
TEST(WorkerPool, HandsOverWhetherThreadsSpinOrSleep) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        alarm(60);
        WorkerPool pool(1);
        for (int run = 0; run < 600; ++run) {
            std::vector<std::atomic<int>> visits(64);
            const bool slowWorker = run % 50 == 7, gapAfter = run % 50 == 20;
            pool.Run(64, 2, [&](int begin, int end, int chunk) {
                if (chunk == 1 && slowWorker) std::this_thread::sleep_for(std::chrono::milliseconds(3));
                for (int k = begin; k < end; ++k) ++visits[k];
            });
            for (auto& v : visits)
                if (v.load() != 1) _exit(2);
            if (gapAfter) std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(WorkerPool, AForkedChildStartsAFreshSharedPool) {
    WorkerPool& parent = WorkerPool::Shared();
    const int threads = std::max(2, parent.MaxThreads());
    ExpectExactCover(parent, 200, threads);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        alarm(30);  // a child waiting for threads it does not have ends here
        WorkerPool& pool = WorkerPool::Shared();
        std::vector<int> visits(200);
        pool.Run(200, threads, [&](int begin, int end, int) {
            for (int k = begin; k < end; ++k) ++visits[k];
        });
        for (int v : visits)
            if (v != 1) _exit(2);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
