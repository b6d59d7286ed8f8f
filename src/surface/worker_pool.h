// A small pool of worker threads for the numeric passes. Work is split into
// row blocks that the threads take in turn; every row is computed by exactly
// the code that would compute it on one thread, so the result is the same
// for any number of threads and any split.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velorin {

class WorkerPool {
 public:
  // `threads` counts the caller too: 1 (or less) makes no extra thread.
  explicit WorkerPool(int threads = 1);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int Threads() const { return static_cast<int>(workers_.size()) + 1; }

  // The hardware threads of this machine (at least 1).
  static int HardwareThreads();

  // Calls task(begin, end, worker) for blocks of at most `block` items that
  // together cover [0, count) once, on the caller and the workers; returns
  // when all are done. `worker` (0..Threads()-1) names the thread, for
  // per-thread scratch. A task must not throw.
  void ParallelFor(std::int32_t count, std::int32_t block,
                   const std::function<void(std::int32_t, std::int32_t, int)>& task);

  // The same split, on the workers alone: returns at once, so that the
  // caller can do other work meanwhile; Wait() returns when the workers are
  // done. Without workers the task runs here before Start returns. Nothing
  // else may run on the pool between Start and Wait.
  void Start(std::int32_t count, std::int32_t block,
             std::function<void(std::int32_t, std::int32_t, int)> task);
  // The caller takes blocks of the started job that no worker has taken
  // yet, as worker 0, until none is left; then Wait() as before. Lets a
  // caller that is done with its own work share the rest.
  void Help();
  void Wait();

 private:
  void Publish(const std::function<void(std::int32_t, std::int32_t, int)>* task,
               std::int32_t count, std::int32_t block);
  void WorkerLoop(int worker);
  void RunBlocks(int worker);

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  // Written under mutex_; atomic so that a thread may poll them briefly
  // before it sleeps (a wake-up costs far more than a frame's short jobs).
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<int> busy_{0};
  bool stop_ = false;

  std::function<void(std::int32_t, std::int32_t, int)> started_;

  // The job in hand.
  const std::function<void(std::int32_t, std::int32_t, int)>* task_ = nullptr;
  std::int32_t count_ = 0;
  std::int32_t block_ = 1;
  std::int32_t next_ = 0;  // guarded by mutex_
};

}  // namespace velorin
