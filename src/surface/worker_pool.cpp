#include "surface/worker_pool.h"

#include <chrono>

namespace velorin {

namespace {

// How long a thread polls for its condition before it sleeps. A frame hands
// out a few dozen jobs, each soon after the last; sleeping between them
// would cost a wake-up each, which on some systems takes tens of
// microseconds. Short enough to cost little when nothing comes.
constexpr std::chrono::microseconds kSpin{50};

inline void Relax() {
#if defined(__i386__) || defined(__x86_64__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

template <class Ready>
bool PollFor(Ready ready) {
  const auto until = std::chrono::steady_clock::now() + kSpin;
  for (;;) {
    for (int k = 0; k < 64; ++k) {
      if (ready()) return true;
      Relax();
    }
    if (std::chrono::steady_clock::now() >= until) return false;
  }
}

// A WebAssembly build without shared memory cannot start a thread; there
// the caller does all the work.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kCanStartThreads = false;
#else
constexpr bool kCanStartThreads = true;
#endif

}  // namespace

WorkerPool::WorkerPool(int threads) {
  if (!kCanStartThreads) threads = 1;
  for (int w = 1; w < threads; ++w) workers_.emplace_back([this, w] { WorkerLoop(w); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

int WorkerPool::HardwareThreads() {
  if (!kCanStartThreads) return 1;
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

// Takes blocks until none is left. Blocks are handed out under the lock;
// they are few (a frame has a few dozen), so the lock costs nothing.
void WorkerPool::RunBlocks(int worker) {
  for (;;) {
    std::int32_t begin;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (next_ >= count_) return;
      begin = next_;
      next_ = count_ - next_ > block_ ? next_ + block_ : count_;
    }
    const std::int32_t end = count_ - begin > block_ ? begin + block_ : count_;
    (*task_)(begin, end, worker);
  }
}

void WorkerPool::WorkerLoop(int worker) {
  std::uint64_t seen = 0;
  for (;;) {
    PollFor([&] { return generation_.load(std::memory_order_acquire) != seen; });
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
    }
    RunBlocks(worker);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --busy_;
    }
    done_.notify_one();
  }
}

// Hands a job to the workers and wakes them.
void WorkerPool::Publish(const std::function<void(std::int32_t, std::int32_t, int)>* task,
                         std::int32_t count, std::int32_t block) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    task_ = task;
    count_ = count;
    block_ = block;
    next_ = 0;
    busy_ = static_cast<int>(workers_.size());
    ++generation_;
  }
  wake_.notify_all();
}

void WorkerPool::ParallelFor(std::int32_t count, std::int32_t block,
                             const std::function<void(std::int32_t, std::int32_t, int)>& task) {
  if (count <= 0) return;
  if (block < 1) block = 1;
  if (workers_.empty() || count <= block) {
    for (std::int32_t b = 0; b < count; b += block) task(b, count - b > block ? b + block : count, 0);
    return;
  }
  Publish(&task, count, block);
  RunBlocks(0);
  Wait();
}

void WorkerPool::Start(std::int32_t count, std::int32_t block,
                       std::function<void(std::int32_t, std::int32_t, int)> task) {
  if (count <= 0) return;
  if (block < 1) block = 1;
  if (workers_.empty()) {
    for (std::int32_t b = 0; b < count; b += block) task(b, count - b > block ? b + block : count, 0);
    return;
  }
  started_ = std::move(task);
  Publish(&started_, count, block);
}

void WorkerPool::Help() {
  if (workers_.empty() || task_ == nullptr) return;
  RunBlocks(0);
}

void WorkerPool::Wait() {
  PollFor([&] { return busy_.load(std::memory_order_acquire) == 0; });
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return busy_ == 0; });
  task_ = nullptr;
}

}  // namespace velorin
