// The checks run by hand on every finite single-precision value, spread over
// every processor.
#ifndef VORAN_TESTS_SUPPORT_EVERY_FINITE_FLOAT_H_
#define VORAN_TESTS_SUPPORT_EVERY_FINITE_FLOAT_H_

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace voran::testing {

struct EveryFloatResult {
  std::uint64_t checked = 0;                  // finite values
  std::uint64_t differences = 0;              // descriptions given, over all values
  std::vector<std::string> firstDifferences;  // the first ten of them
  unsigned threads = 0;
  double seconds = 0;
};

// All finite floats: every bit pattern but the 2^24 with an exponent of all
// ones.
inline constexpr std::uint64_t kFiniteFloats = (std::uint64_t{1} << 32) - (std::uint64_t{1} << 24);

// makeCheck() is called once on each thread; what it returns is called as
// check(value, differences) for each finite value in turn, and appends a
// description of each difference it finds.
template <typename MakeCheck>
EveryFloatResult onEveryFiniteFloat(MakeCheck makeCheck) {
  EveryFloatResult result;
  result.threads = std::max(1u, std::thread::hardware_concurrency());
  constexpr std::uint64_t kPatterns = std::uint64_t{1} << 32;
  std::atomic<std::uint64_t> next{0};
  std::atomic<std::uint64_t> checked{0};
  std::atomic<std::uint64_t> differences{0};
  std::mutex lock;
  const auto start = std::chrono::steady_clock::now();
  auto work = [&] {
    auto check = makeCheck();
    constexpr std::uint64_t kChunk = 1 << 20;
    std::uint64_t mine = 0;
    std::vector<std::string> found;
    for (std::uint64_t begin = next.fetch_add(kChunk); begin < kPatterns;
         begin = next.fetch_add(kChunk)) {
      for (std::uint64_t bits = begin; bits < begin + kChunk; ++bits) {
        const auto pattern = static_cast<std::uint32_t>(bits);
        if ((pattern & 0x7f800000u) == 0x7f800000u) continue;
        ++mine;
        check(std::bit_cast<float>(pattern), found);
        if (found.empty()) continue;
        differences += found.size();
        const std::lock_guard<std::mutex> guard(lock);
        for (std::string& d : found) {
          if (result.firstDifferences.size() < 10) result.firstDifferences.push_back(std::move(d));
        }
        found.clear();
      }
    }
    checked += mine;
  };
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < result.threads; ++i) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.checked = checked.load();
  result.differences = differences.load();
  return result;
}

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_EVERY_FINITE_FLOAT_H_
