// The counter-based generator: the published known answers of Philox4x32-10,
// draws that depend on nothing but their counter, and uniforms strictly
// inside (0, 1).
#include "sweep/counter_random.h"

#include <gtest/gtest.h>

#include <set>

namespace voran::testing {
namespace {

TEST(CounterRandomTest, KnownAnswersOfTheGenerator) {
  const struct {
    PhiloxBlock counter;
    std::array<std::uint32_t, 2> key;
    PhiloxBlock expected;
  } cases[] = {
      {{0, 0, 0, 0}, {0, 0}, {0x6627e8d5u, 0xe169c58du, 0xbc57ac4cu, 0x9b00dbd8u}},
      {{0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu},
       {0xffffffffu, 0xffffffffu},
       {0x408f276du, 0x41c83b0eu, 0xa20bc7c6u, 0x6d5451fdu}},
      {{0x243f6a88u, 0x85a308d3u, 0x13198a2eu, 0x03707344u},
       {0xa4093822u, 0x299f31d0u},
       {0xd16cfe09u, 0x94fdccebu, 0x5001e420u, 0x24126ea1u}},
  };
  for (const auto& c : cases) {
    const PhiloxBlock got = philox4x32(c.counter, c.key);
    for (int w = 0; w < 4; ++w) {
      EXPECT_EQ(got[w], c.expected[w]) << "counter word " << c.counter[0] << ", word " << w;
    }
  }
}

TEST(CounterRandomTest, ADrawDependsOnItsCounterAlone) {
  // The same (seed, sample, dimension, stream) gives the same bits whatever
  // was drawn before; changing any one of them changes the bits.
  const std::uint64_t first = counterBits(7, 1000, 3, DrawStream::kValue);
  for (std::uint64_t k = 0; k < 100; ++k) counterBits(7, k, 0, DrawStream::kValue);
  EXPECT_EQ(counterBits(7, 1000, 3, DrawStream::kValue), first);
  std::set<std::uint64_t> seen{first};
  seen.insert(counterBits(8, 1000, 3, DrawStream::kValue));
  seen.insert(counterBits(7, 1001, 3, DrawStream::kValue));
  seen.insert(counterBits(7, 1000, 4, DrawStream::kValue));
  seen.insert(counterBits(7, 1000, 3, DrawStream::kStratumShuffle));
  seen.insert(counterBits(7, 1000 + (1ull << 32), 3, DrawStream::kValue));
  seen.insert(counterBits(7 + (1ull << 32), 1000, 3, DrawStream::kValue));
  EXPECT_EQ(seen.size(), 7u);
}

TEST(CounterRandomTest, UniformsLieStrictlyInsideTheUnitInterval) {
  double low = 1;
  double high = 0;
  double sum = 0;
  constexpr int kDraws = 100000;
  for (int k = 0; k < kDraws; ++k) {
    const double u = counterUniform(42, k, 0);
    ASSERT_GT(u, 0);
    ASSERT_LT(u, 1);
    low = std::min(low, u);
    high = std::max(high, u);
    sum += u;
  }
  EXPECT_LT(low, 1e-3);
  EXPECT_GT(high, 1 - 1e-3);
  // The mean of 1e5 uniforms has a standard error of 0.000913.
  EXPECT_NEAR(sum / kDraws, 0.5, 4 * 0.000913);
}

}  // namespace
}  // namespace voran::testing
