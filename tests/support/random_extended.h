// Random operands of the extended type for the exhaustive-in-spirit checks
// of the arithmetic (against the x87 unit, against MPFR): a fixed-seed
// generator, operands over the whole range with every class of edge mixed
// in, a counter of differences, and the parallel loop that runs them.
#ifndef VORAN_TESTS_SUPPORT_RANDOM_EXTENDED_H_
#define VORAN_TESTS_SUPPORT_RANDOM_EXTENDED_H_

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "runtime/arithmetic_mode.h"
#include "runtime/extended.h"

namespace voran::testing {

// xoshiro256**: fast, and with a fixed seed every run checks the same operands.
class Random {
 public:
  explicit Random(std::uint64_t seed) {
    for (std::uint64_t& word : state_) {
      seed += 0x9E3779B97F4A7C15u;
      std::uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
      word = z ^ (z >> 31);
    }
  }
  std::uint64_t next() {
    const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
  }
  // In [0, n).
  std::uint64_t below(std::uint64_t n) {
    return static_cast<std::uint64_t>((UInt128{next()} * n) >> 64);
  }
  int between(int low, int high) {
    return low + static_cast<int>(below(static_cast<std::uint64_t>(high - low + 1)));
  }
  bool coin() { return (next() >> 63) != 0; }

 private:
  static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t state_[4];
};

inline std::string hex(Extended x) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04X:%016" PRIX64, x.signExponent(), x.significand());
  return buffer;
}

inline std::string hex(float x) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%08" PRIX32 " (%a)", std::bit_cast<std::uint32_t>(x),
                static_cast<double>(x));
  return buffer;
}

inline std::string hex(double x) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%016" PRIX64 " (%a)", std::bit_cast<std::uint64_t>(x), x);
  return buffer;
}

// A significand with its integer bit and random bits below; often only its
// first few bits, so that sums, quotients and stores land on exact ties.
inline std::uint64_t randomSignificand(Random& random) {
  std::uint64_t significand = random.next() | Extended::kIntegerBit;
  switch (random.below(8)) {
    case 0: {  // k bits, then a one, then zeros: a tie when rounded to k bits
      static constexpr int kPrecisions[] = {24, 53, 63, 62, 25, 23};
      const int kept = random.coin() ? kPrecisions[random.below(6)] : random.between(1, 63);
      significand =
          (significand & ~(~std::uint64_t{0} >> kept)) | (std::uint64_t{1} << (63 - kept));
      break;
    }
    case 1:  // few significant bits
      significand &= ~(~std::uint64_t{0} >> random.between(1, 40));
      break;
    case 2:  // all ones in the low part: carries
      significand |= ~std::uint64_t{0} >> random.between(1, 63);
      break;
    default:
      break;
  }
  return significand;
}

inline Extended withExponent(bool negative, int biased, std::uint64_t significand) {
  return Extended::fromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | biased),
                            significand);
}

// Operands over the whole range, concentrated near the float range the
// system's values live in, with every class of edge mixed in.
inline Extended randomExtended(Random& random) {
  const bool negative = random.coin();
  switch (random.below(16)) {
    case 0:
    case 1:
    case 2:
    case 3:
      return withExponent(negative, random.between(1, 0x7FFE), randomSignificand(random));
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:  // float range and just beyond
      return withExponent(negative, Extended::kBias + random.between(-160, 160),
                          randomSignificand(random));
    case 9: {  // extended subnormals
      const std::uint64_t significand = randomSignificand(random) >> random.between(1, 63);
      return withExponent(negative, 0, significand);
    }
    case 10:  // next to the ends of the range
      return withExponent(
          negative, random.coin() ? random.between(1, 70) : random.between(0x7FFE - 70, 0x7FFE),
          randomSignificand(random));
    case 11:  // float values, subnormals included
      return Extended(
                 std::bit_cast<float>(static_cast<std::uint32_t>(random.next()) & 0x7F7FFFFFu)) *
             (negative ? -1 : 1);
    case 12:
      return Extended(static_cast<std::int64_t>(random.between(-100000, 100000)));
    case 13: {
      const Extended specials[] = {
          Extended(),
          -Extended(),
          Extended::infinity(),
          Extended::infinity(true),
          Extended::quietNaN(),
          withExponent(negative, 0x7FFE, ~std::uint64_t{0}),
          withExponent(negative, 1, Extended::kIntegerBit),
          withExponent(negative, 0, 1),
          withExponent(negative, 0, ~std::uint64_t{0} >> 1),
          Extended(1),
      };
      return specials[random.below(std::size(specials))];
    }
    default:  // near 1 and the integers
      return withExponent(negative, Extended::kBias + random.between(-3, 66),
                          randomSignificand(random));
  }
}

// A second operand next to the first: cancellation, a sum that is a tie, a
// comparison of neighbours.
inline Extended relatedExtended(Random& random, Extended a) {
  if (!isfinite(a) || iszero(a) || a.biasedExponent() == 0) return randomExtended(random);
  const bool negative = random.coin();
  const int biased = a.biasedExponent();
  switch (random.below(4)) {
    case 0:  // the same magnitude, a few units apart
      return withExponent(negative, biased,
                          (a.significand() + random.below(5) - 2) | Extended::kIntegerBit);
    case 1: {  // 60 to 70 binades below: the sum rounds near a tie
      const int lower = biased - random.between(60, 70);
      return lower >= 1 ? withExponent(negative, lower, randomSignificand(random)) : a;
    }
    case 2:
      return negative ? -a : a;
    default: {
      const int nearby = biased + random.between(-2, 2);
      return nearby >= 1 && nearby <= 0x7FFE ? withExponent(negative, nearby, a.significand()) : a;
    }
  }
}

// Counts the differences of one kind of operation, from any thread, and
// shows the first few.
class Differences {
 public:
  // `checks` is how many comparisons the caller makes, for the record.
  Differences(const char* kind, long checks) : kind_(kind), checks_(checks) {}
  ~Differences() {
    EXPECT_EQ(count_, 0) << count_ << " differences in " << kind_ << " out of " << checks_;
    if (checks_ > 0) std::printf("  %s: %ld checked\n", kind_, checks_);
  }
  template <typename Show>
  void check(bool agree, Show show) {
    if (agree) [[likely]]
      return;
    if (++count_ <= 8) ADD_FAILURE() << kind_ << ": " << show();
  }

 private:
  const char* kind_;
  long checks_;
  std::atomic<long> count_ = 0;
};

// The instrumented builds check memory and undefined behaviour, not the
// numbers: a tenth of the operands is plenty there, and keeps them from
// starving the timed tests that run beside them.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kShare = 10;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr int kShare = 10;
#else
inline constexpr int kShare = 1;
#endif
#else
inline constexpr int kShare = 1;
#endif

// Runs body(random, i) for i in [0, count / kShare) in 16 parts, each with a
// generator of its own fixed seed: the same operands on every run and every
// machine. The parts share half the processors (at most 8), so that other
// tests running at the same time keep theirs.
template <typename Body>
void inParallel(std::uint64_t seed, int count, Body body) {
  constexpr int kParts = 16;
  const long share = count / kShare;
  std::atomic<int> nextPart = 0;
  const unsigned processors = std::thread::hardware_concurrency();
  const unsigned workers = processors < 4 ? 1 : processors / 2 < 8 ? processors / 2 : 8;
  std::vector<std::thread> threads;
  for (unsigned worker = 0; worker < workers; ++worker) {
    threads.emplace_back([&] {
      const ArithmeticScope arithmetic;
      for (int part = nextPart++; part < kParts; part = nextPart++) {
        Random random(seed + static_cast<std::uint64_t>(part));
        const int end = static_cast<int>(share * (part + 1) / kParts);
        for (int i = static_cast<int>(share * part / kParts); i < end; ++i) body(random, i);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_RANDOM_EXTENDED_H_
