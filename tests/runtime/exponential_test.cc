// The quick exponential against the statement it stands for: wherever it
// gives a float, the store of the correctly rounded extended value.
#include "runtime/exponential.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "runtime/arithmetic_mode.h"
#include "runtime/number.h"
#include "runtime/run_error.h"

namespace voran {
namespace {

// Of the arguments whose float is finite and that lie within the quick
// range, how many the estimate decided.
struct Tally {
  int decided = 0;
  int undecided = 0;
};

// One argument: the quick value, where there is one, is the store's.
void expectTheStore(double x, Tally& tally) {
  pendingFault = 0;
  const float stored = storeFloat(naturalExp(Ext(x)));
  const bool faulted = pendingFault != 0;
  pendingFault = 0;
  const std::optional<float> quick = quickStoredExp(x);
  if (std::fabs(x) <= 88) ++(quick ? tally.decided : tally.undecided);
  if (!quick) return;
  ASSERT_FALSE(faulted) << std::hexfloat << x;
  ASSERT_EQ(std::bit_cast<std::uint32_t>(*quick), std::bit_cast<std::uint32_t>(stored))
      << std::hexfloat << x << ": " << *quick << " for " << stored;
}

TEST(ExponentialTest, AQuickValueIsTheStoreOfTheExtendedOne) {
  const ArithmeticScope arithmetic;
  Tally tally;
  // The discounts of the periods 1 to 200 at rates of either sign, from the
  // smallest to the largest that keep the float finite and nonzero.
  std::mt19937 random(20261225);
  std::uniform_real_distribution<float> rate(-1.0f, 1.0f);
  for (int k = 0; k < 2000; ++k) {
    const float r =
        k % 4 == 0 ? std::ldexp(rate(random), -static_cast<int>(random() % 30)) : rate(random);
    for (int t = 1; t <= 200; ++t) {
      expectTheStore(-static_cast<double>(r) * t, tally);
    }
  }
  // Arguments across the whole range, and at its edges: 0, the float's
  // overflow (88.72), its subnormals (-87.34 to -103.28) and the quick
  // range's own limit.
  std::uniform_real_distribution<double> anywhere(-101, 101);
  for (int k = 0; k < 200000; ++k) expectTheStore(anywhere(random), tally);
  const double edges[] = {0.0,   -0.0,   0x1p-60, -0x1p-60, 88.72,    88.7228391, 88.73,
                          -87.3, -87.34, -103.2,  -103.28,  -103.3,   -104,       100,
                          -100,  100.01, 1e300,   -1e300,   INFINITY, -INFINITY,  NAN};
  for (const double edge : edges) {
    for (int step = -64; step <= 64; ++step) {
      double x = edge;
      for (int n = 0; n < std::abs(step); ++n)
        x = std::nextafter(x, step < 0 ? -INFINITY : INFINITY);
      expectTheStore(x, tally);
    }
  }
  // Nearly every argument is decided.
  EXPECT_GT(tally.decided, 300000);
  EXPECT_LT(tally.undecided, tally.decided / 1000);
  pendingFault = 0;
}

// Beyond the quick range, and for arguments no float comes of, nothing.
TEST(ExponentialTest, NoQuickValueWhereTheStoreFaultsOrTheRangeEnds) {
  const ArithmeticScope arithmetic;
  for (const double x : {89.0, 100.0, 100.5, -100.5, 1e10, -1e10, double{INFINITY}, double{NAN}}) {
    EXPECT_FALSE(quickStoredExp(x).has_value()) << x;
  }
  EXPECT_EQ(quickStoredExp(0.0), 1.0f);
  EXPECT_EQ(quickStoredExp(-0.0), 1.0f);
}

}  // namespace
}  // namespace voran
