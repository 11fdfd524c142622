// The exact difference of two singles in decimal, against MPFR: the
// difference formed with enough bits to be exact, printed with more
// fractional digits than any difference of two singles has.
#include "study/exact_difference.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#if VORAN_HAVE_MPFR
#include <mpfr.h>
#endif

namespace voran::testing {
namespace {

TEST(ExactDifferenceTest, KnownDifferences) {
  const struct {
    float a;
    float b;
    const char* text;
  } cases[] = {
      {3917.518f, 1396.1696f, "2521.3485107421875"},
      {1.0f, 1.0f, "0"},
      {0.0f, -0.0f, "0"},
      {1.0f, 0.5f, "0.5"},
      {0.5f, 1.0f, "-0.5"},
      {0.1f, 0.0f, "0.100000001490116119384765625"},
      {1e30f, -999999.0f, "1000000015047466219876689855039"},
      {-999999.0f, 3.0f, "-1000002"},
      {std::numeric_limits<float>::denorm_min(), 0.0f,
       "0."
       "00000000000000000000000000000000000000000000140129846432481707092372958328991613128026194"
       "187651577175706828388979108268586060148663818836212158203125"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(exactDifferenceText(c.a, c.b), c.text) << c.a << " - " << c.b;
  }
}

#if VORAN_HAVE_MPFR
// a - b exactly: 24 significant bits from 2^127 down to 2^-149 need at most
// 301 bits; a decimal of it at most 149 digits after the point.
std::string mpfrDifference(float a, float b) {
  mpfr_t x, y;
  mpfr_init2(x, 320);
  mpfr_init2(y, 320);
  mpfr_set_flt(x, a, MPFR_RNDN);
  mpfr_set_flt(y, b, MPFR_RNDN);
  EXPECT_EQ(mpfr_sub(x, x, y, MPFR_RNDN), 0) << "inexact";
  char* printed = nullptr;
  mpfr_asprintf(&printed, "%.160Rf", x);
  std::string text(printed);
  mpfr_free_str(printed);
  mpfr_clear(x);
  mpfr_clear(y);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  if (text == "-0") text = "0";
  return text;
}

// Pairs from every range of scale: random bit patterns, and pairs of nearby
// values whose difference cancels most digits.
TEST(ExactDifferenceTest, RandomPairsAgreeWithMpfr) {
  std::mt19937 random(2026);
  const auto finite = [&random] {
    for (;;) {
      const auto bits = static_cast<std::uint32_t>(random());
      if ((bits & 0x7f800000u) != 0x7f800000u) return std::bit_cast<float>(bits);
    }
  };
  int checked = 0;
  for (int k = 0; k < 20000; ++k) {
    const float a = finite();
    float b = finite();
    if (k % 2 == 1) {
      const auto offset = static_cast<std::uint32_t>(random() % 64) - 32u;
      b = std::bit_cast<float>(std::bit_cast<std::uint32_t>(a) + offset);
      if (!std::isfinite(b)) continue;
    }
    ++checked;
    ASSERT_EQ(exactDifferenceText(a, b), mpfrDifference(a, b)) << a << " - " << b;
  }
  EXPECT_GT(checked, 19000);
  mpfr_free_cache();
}
#endif

}  // namespace
}  // namespace voran::testing
