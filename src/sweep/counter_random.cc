/*
 * Ten rounds of two widening multiplications turn a four-word counter and a two-word key into four
 * mixed words. counterBits packs the sample, dimension and stream into the counter and the seed
 * into the key, and counterUniform scales its result to a double. Nothing is kept between calls,
 * so they may come in any order and from any thread.
 */
#include "sweep/counter_random.h"

namespace voran {

namespace {

// The multipliers and the key increments (the golden ratio and sqrt(3) - 1
// as 32-bit fractions) of the generator's published definition.
constexpr std::uint32_t kMultiplier0 = 0xD2511F53u;
constexpr std::uint32_t kMultiplier1 = 0xCD9E8D57u;
constexpr std::uint32_t kWeyl0 = 0x9E3779B9u;
constexpr std::uint32_t kWeyl1 = 0xBB67AE85u;
constexpr int kRounds = 10;

}  // namespace

PhiloxBlock philox4x32(PhiloxBlock counter, std::array<std::uint32_t, 2> key) {
  for (int round = 0; round < kRounds; ++round) {
    const std::uint64_t product0 = static_cast<std::uint64_t>(kMultiplier0) * counter[0];
    const std::uint64_t product1 = static_cast<std::uint64_t>(kMultiplier1) * counter[2];
    const auto high0 = static_cast<std::uint32_t>(product0 >> 32);
    const auto low0 = static_cast<std::uint32_t>(product0);
    const auto high1 = static_cast<std::uint32_t>(product1 >> 32);
    const auto low1 = static_cast<std::uint32_t>(product1);
    // Both multipliers are odd, so a round can be undone: under one key, different counters give
    // different blocks.
    counter = PhiloxBlock{high1 ^ counter[1] ^ key[0], low1, high0 ^ counter[3] ^ key[1], low0};
    key[0] += kWeyl0;
    key[1] += kWeyl1;
  }
  return counter;
}

std::uint64_t counterBits(std::uint64_t seed, std::uint64_t sample, std::uint32_t dimension,
                          DrawStream stream) {
  const PhiloxBlock block = philox4x32(
      PhiloxBlock{static_cast<std::uint32_t>(sample), static_cast<std::uint32_t>(sample >> 32),
                  dimension, static_cast<std::uint32_t>(stream)},
      {static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)});
  return (static_cast<std::uint64_t>(block[0]) << 32) | block[1];
}

double counterUniform(std::uint64_t seed, std::uint64_t sample, std::uint32_t dimension,
                      DrawStream stream) {
  // With m below 2^52, 2m + 1 stays below 2^53 and converts without rounding: m = 0 gives 2^-53,
  // the largest m gives 1 - 2^-53.
  const std::uint64_t top = counterBits(seed, sample, dimension, stream) >> 12;
  return static_cast<double>(2 * top + 1) * 0x1p-53;
}

}  // namespace voran
