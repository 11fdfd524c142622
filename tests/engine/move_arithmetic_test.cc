// The quick forms of a move's statements against the statements themselves.
#include "engine/move_arithmetic.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>

#include "runtime/arithmetic_mode.h"
#include "runtime/number.h"
#include "runtime/run_error.h"

namespace voran {
namespace {

// The rule the first period's cash flows and the wide moves' vectors rest
// on: the difference of two floats in double, rounded to single precision,
// is the store's, at every distance of their exponents, next to the halfway
// points of the larger one's grid, and infinite exactly where the store
// overflows.
TEST(MoveArithmeticTest, AQuickCashFlowIsItsStore) {
  const ArithmeticScope arithmetic;
  std::mt19937 random(2026);
  std::uniform_int_distribution<std::uint32_t> significand(0, (1u << 23) - 1);
  std::uniform_int_distribution<int> exponent(-149, 127);
  int checked = 0;
  int overflows = 0;
  for (int k = 0; k < 400000; ++k) {
    // Every fifth pair near the top of the range, where the difference of
    // two of opposite signs may pass the largest float.
    const int ea = k % 5 == 0 ? 125 + static_cast<int>(random() % 3) : exponent(random);
    // Exponent differences of 0 to 40, around 28 and 29 most often.
    const int gap =
        k % 3 == 0 ? 26 + static_cast<int>(random() % 6) : static_cast<int>(random() % 41);
    const float a =
        std::ldexp(1.0f + std::ldexp(static_cast<float>(significand(random)), -23), ea) *
        (random() % 2 == 0 ? 1.0f : -1.0f);
    float b = std::ldexp(1.0f + std::ldexp(static_cast<float>(significand(random)), -23), ea - gap);
    // Now and then b at half a unit of a, or a power of two, or a's own.
    if (k % 7 == 0) b = std::ldexp(1.0f, ea - 24);
    if (k % 11 == 0) b = std::ldexp(1.0f, ea - gap);
    if (k % 13 == 0) b = std::fabs(a);
    if (random() % 2 == 0) b = -b;
    if (!std::isfinite(a) || !std::isfinite(b)) continue;
    pendingFault = 0;
    const float stored = storeSum(a, -b);
    const bool faulted = pendingFault != 0;
    const float quick = quickCashFlow(a, b);
    ASSERT_EQ(std::isinf(quick), faulted) << a << " - " << b;
    if (faulted) {
      ++overflows;
    } else {
      ASSERT_EQ(std::bit_cast<std::uint32_t>(quick), std::bit_cast<std::uint32_t>(stored))
          << a << " - " << b;
    }
    ++checked;
  }
  pendingFault = 0;
  EXPECT_GT(checked, 300000);
  EXPECT_GT(overflows, 1000);
}

}  // namespace
}  // namespace voran
