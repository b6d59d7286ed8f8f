// The worker pool hands out every block of a job exactly once, whether the
// caller waits, helps, or has no workers at all.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "surface/worker_pool.h"

namespace velorin {
namespace {

struct Coverage {
  explicit Coverage(int n) : hits(static_cast<std::size_t>(n)) {}
  std::vector<std::atomic<int>> hits;
  std::atomic<int> byCaller{0};
  void Mark(std::int32_t b, std::int32_t e) {
    for (std::int32_t k = b; k < e; ++k) hits[static_cast<std::size_t>(k)]++;
  }
  void ExpectOnce() {
    for (std::size_t k = 0; k < hits.size(); ++k) EXPECT_EQ(hits[k].load(), 1) << "item " << k;
  }
};

TEST(WorkerPool, StartedJobCoversEveryItemOnceWithOrWithoutHelp) {
  for (int threads : {1, 2, 4}) {
    for (bool help : {false, true}) {
      SCOPED_TRACE(std::to_string(threads) + " threads" + (help ? ", caller helps" : ""));
      WorkerPool pool(threads);
      for (int round = 0; round < 20; ++round) {  // the pool is reused job after job
        const int count = 1 + round * 7;
        Coverage c(count);
        const std::thread::id caller = std::this_thread::get_id();
        pool.Start(count, 1 + round % 3, [&](std::int32_t b, std::int32_t e, int worker) {
          if (std::this_thread::get_id() == caller) {
            c.byCaller++;
            EXPECT_EQ(worker, 0) << "the caller works as worker 0";
          }
          c.Mark(b, e);
        });
        if (help) pool.Help();
        pool.Wait();
        c.ExpectOnce();
        if (threads > 1 && !help) {
          EXPECT_EQ(c.byCaller.load(), 0) << "only workers run a job";
        }
      }
    }
  }
}

// The worker holds on to its block until the caller has taken the other
// one, so the job can only finish early if Help really works on it.
TEST(WorkerPool, HelpTakesTheBlocksNoWorkerHasTaken) {
  WorkerPool pool(2);
  std::atomic<bool> callerRan{false};
  const std::thread::id caller = std::this_thread::get_id();
  pool.Start(2, 1, [&](std::int32_t, std::int32_t, int) {
    if (std::this_thread::get_id() == caller) {
      callerRan = true;
      return;
    }
    for (int k = 0; k < 500 && !callerRan; ++k)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  pool.Help();
  pool.Wait();
  EXPECT_TRUE(callerRan.load());
}

// Threads poll briefly for the next job or for the end of one, then sleep:
// jobs that come after an idle spell, and a wait on a slow worker, must
// still wake them.
TEST(WorkerPool, JobsAfterAnIdleSpellAndSlowWorkersStillComplete) {
  for (int threads : {2, 3}) {
    for (int idleMs : {0, 3}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, idle " + std::to_string(idleMs) + " ms");
      WorkerPool pool(threads);
      for (int round = 0; round < 6; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));
        Coverage c(40);
        const bool slow = round % 2 == 1;  // the caller then waits well past its poll
        pool.Start(40, 4, [&](std::int32_t b, std::int32_t e, int) {
          if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(2));
          c.Mark(b, e);
        });
        pool.Wait();
        c.ExpectOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));
        Coverage p(40);
        pool.ParallelFor(40, 4, [&](std::int32_t b, std::int32_t e, int) {
          if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(2));
          p.Mark(b, e);
        });
        p.ExpectOnce();
      }
    }
  }
}

TEST(WorkerPool, HelpWithoutAStartedJobDoesNothing) {
  WorkerPool pool(2);
  pool.Help();
  Coverage c(10);
  pool.ParallelFor(10, 3, [&](std::int32_t b, std::int32_t e, int) { c.Mark(b, e); });
  c.ExpectOnce();
  pool.Help();  // after a finished job
  pool.Wait();
}

}  // namespace
}  // namespace velorin
