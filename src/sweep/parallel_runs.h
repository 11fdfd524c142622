// Many independent runs on several threads. Each index is computed by one
// thread into its own result, so the results are the same, in the same
// order, for any number of threads.
#ifndef VORAN_SWEEP_PARALLEL_RUNS_H_
#define VORAN_SWEEP_PARALLEL_RUNS_H_

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "study/tool_messages.h"

namespace voran {

// The number of threads `--jobs` means by default: one per core.
inline int defaultJobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

// Calls work(k, room) for k = 0..count-1 on up to `jobs` threads, the
// calling one among them, each thread with its own `Room`, made on it and
// handed to every index it computes (what one index leaves there for the
// next: tables to reuse). Where the system gives fewer threads than asked
// for, the work goes on with those it gave, and says so on standard error.
// An exception of work(k) (no memory) ends the others' work and is thrown
// here once all have stopped.
// REQUIRES: work(k) writes only what belongs to k, and its result does not
// depend on what the room holds.
template <typename Room, typename Work>
void forEachIndexWith(std::size_t count, int jobs, Work&& work) {
  const std::size_t threads = std::min<std::size_t>(std::max(jobs, 1), count);
  if (threads <= 1) {
    if (count == 0) return;
    const auto room = std::make_unique<Room>();
    for (std::size_t k = 0; k < count; ++k) work(k, *room);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::mutex failureLock;
  std::exception_ptr failure;
  const auto share = [&] {
    try {
      const auto room = std::make_unique<Room>();
      for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
        work(k, *room);
      }
    } catch (...) {
      next.store(count);
      const std::lock_guard<std::mutex> lock(failureLock);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> pool;
  try {
    pool.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(share);
  } catch (const std::exception&) {
    studyMessage("warning: " + std::to_string(pool.size() + 1) + " of " + std::to_string(threads) +
                 " threads could be started; the work goes on with those");
  }
  share();
  for (std::thread& thread : pool) thread.join();
  if (failure) std::rethrow_exception(failure);
}

// forEachIndexWith without a room: work(k).
template <typename Work>
void forEachIndex(std::size_t count, int jobs, Work&& work) {
  struct NoRoom {};
  forEachIndexWith<NoRoom>(count, jobs, [&](std::size_t k, NoRoom&) { work(k); });
}

}  // namespace voran

#endif  // VORAN_SWEEP_PARALLEL_RUNS_H_
