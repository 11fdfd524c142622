// Many independent runs on several threads. Each index is computed by one
// thread into its own result, so the results are the same, in the same
// order, for any number of threads.
#ifndef VORAN_SWEEP_PARALLEL_RUNS_H_
#define VORAN_SWEEP_PARALLEL_RUNS_H_

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace voran {

// The number of threads `--jobs` means by default: one per core.
inline int defaultJobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

// Calls work(k) for k = 0..count-1 on up to `jobs` threads.
// REQUIRES: work(k) writes only what belongs to k.
template <typename Work>
void forEachIndex(std::size_t count, int jobs, Work&& work) {
  const std::size_t threads = std::min<std::size_t>(std::max(jobs, 1), count);
  if (threads <= 1) {
    for (std::size_t k = 0; k < count; ++k) work(k);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (std::size_t t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < count;) work(k);
    });
  }
  for (std::thread& thread : pool) thread.join();
}

}  // namespace voran

#endif  // VORAN_SWEEP_PARALLEL_RUNS_H_
