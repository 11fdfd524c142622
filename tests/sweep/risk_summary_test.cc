// The distribution of a quantity over the samples: its percentiles by the
// nearest rank, its minimum and maximum, against the plain reference of one
// whole sort of the values in their order (-0 before 0), on values with many
// ties, zeros of both signs and singles from one end of the line to the other.
#include "sweep/risk_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

namespace voran::testing {
namespace {

std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

TEST(RiskSummaryTest, PercentilesAreTheNearestRanksOfOneWholeSort) {
  std::mt19937 random(26);
  for (const std::size_t count : {1u, 2u, 3u, 7u, 99u, 100u, 101u, 1000u, 4099u}) {
    for (int round = 0; round < 5; ++round) {
      // Few distinct values, so that every rank sits among ties, from one
      // end of the singles to the other.
      constexpr float kKinds[] = {-INFINITY, -FLT_MAX, -1.25f, -0.5f, -1e-40f, -0.0f,   0.0f,
                                  1e-40f,    0.25f,    0.75f,  1.0f,  FLT_MAX, INFINITY};
      std::vector<float> values(count);
      for (float& v : values) v = kKinds[random() % std::size(kKinds)];
      SCOPED_TRACE(std::to_string(count) + " values, round " + std::to_string(round));
      std::vector<float> sorted = values;
      std::sort(sorted.begin(), sorted.end(), [](float a, float b) {
        return a < b || (a == b && std::signbit(a) && !std::signbit(b));
      });
      const Distribution1D d = summarizeValues(values);
      ASSERT_EQ(d.count, count);
      for (std::size_t k = 0; k < kPercentiles.size(); ++k) {
        const std::size_t rank = (static_cast<std::size_t>(kPercentiles[k]) * count + 99) / 100;
        EXPECT_EQ(bitsOf(d.percentiles[k]), bitsOf(sorted[std::max<std::size_t>(rank, 1) - 1]))
            << kPercentiles[k] << "%";
      }
      EXPECT_EQ(bitsOf(d.minimum), bitsOf(sorted.front()));
      EXPECT_EQ(bitsOf(d.maximum), bitsOf(sorted.back()));
    }
  }
  // The two zeros in their order.
  const Distribution1D zeros = summarizeValues({0.0f, -0.0f});
  EXPECT_TRUE(std::signbit(zeros.minimum));
  EXPECT_FALSE(std::signbit(zeros.maximum));
}

}  // namespace
}  // namespace voran::testing
