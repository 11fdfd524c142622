// Every form of the rule that says when a double sum rounded to single
// precision is the store's value, held to the reference classifier on the
// value: productSumToFloat's test, the quick states' loop, the scalar test of
// the moves by partial state and its vector form, four lanes at a time. A
// table of the sums at and beside each threshold (whose facts are written
// out, so the classifier is checked too) and random sums crowded around the
// thresholds.
#include "runtime/single_rounding.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "engine/bit_moves.h"
#include "engine/move_values.h"

namespace voran {
namespace {

std::string factsText(const SingleRoundingFacts& f) {
  std::string text;
  if (f.zero) text += "zero ";
  if (f.belowNormals) text += "below ";
  if (f.halfway) text += "halfway ";
  if (f.nearOverflow) text += "near ";
  if (f.overflows) text += "overflows ";
  return text.empty() ? "ordinary" : text.substr(0, text.size() - 1);
}

// The quick states' loop on one state with one move whose sum is `sum`:
// profit `sum`, discount 1, next value 0. True when the quick path keeps it.
bool quickStatesKeep(double sum) {
  SuccessorTable table;
  table.moves = {Move{1, 0}};
  table.firstMove[1] = 0;
  table.firstMove[2] = 1;
  const float next[2] = {0, 0};
  float bestValues[2] = {0, 0};
  float bestStates[2] = {0, 0};
  return valueStatesQuickly(table, 1, 1, &sum, 1.0, next, bestValues, bestStates) == 2;
}

// The vector form on four states of the binary numbering of two partial
// states: staying from state 1 + lane has the sum `sum`, every other move 1.
// Whether the lane is marked again, and whether the period may overflow.
struct VectorVerdict {
  bool again;
  bool mayOverflow;
};

VectorVerdict vectorVerdict(double sum, int lane) {
  BitMoves moves;
  moves.partials = 2;
  moves.states = 4;
  moves.stay.assign(5, 1.0);
  moves.enter[0].assign(5, 1.0);
  moves.enter[1].assign(5, 1.0);
  moves.stay[1 + lane] = sum;
  moves.largestProfitBits = largestProfitBitsOf(moves);
  float next[kMaxState + 1] = {};
  float values[kMaxState + 1];
  float states[kMaxState + 1];
  std::int32_t again[kMaxState + 1] = {};
  bool anyAgain = false;
  const bool taken = valuePeriodByBits(moves, 1.0, next, values, states, again, anyAgain);
  for (int s = 1; s <= 4; ++s) {
    if (s != 1 + lane) {
      EXPECT_EQ(again[s], 0) << "lane " << s - 1 << " holds 1 only";
    }
  }
  return VectorVerdict{again[1 + lane] != 0, !taken};
}

// Holds every form to the reference facts of `sum`.
void expectEveryFormFollowsTheRule(double sum) {
  const SingleRoundingFacts f = singleRoundingFacts(sum);
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(sum);
  SCOPED_TRACE(::testing::Message() << std::hexfloat << sum << " (" << factsText(f) << ")");
  EXPECT_EQ(sumNeedsGeneralStore(bits), f.belowNormals || f.halfway) << "productSumToFloat";
  EXPECT_EQ(quickStatesKeep(sum), !(f.zero || f.belowNormals || f.halfway || f.overflows))
      << "quick states";
  const BitSumKind kind = f.nearOverflow                          ? BitSumKind::kMayOverflow
                          : f.zero || f.belowNormals || f.halfway ? BitSumKind::kAgain
                                                                  : BitSumKind::kOrdinary;
  EXPECT_EQ(bitSumKind(sum), kind) << "bitSumKind";
  for (int lane = 0; lane < 4; ++lane) {
    const VectorVerdict verdict = vectorVerdict(sum, lane);
    EXPECT_EQ(verdict.mayOverflow, kind == BitSumKind::kMayOverflow) << "vector lane " << lane;
    if (kind != BitSumKind::kMayOverflow) {
      EXPECT_EQ(verdict.again, kind == BitSumKind::kAgain) << "vector lane " << lane;
    }
  }
}

TEST(SingleRoundingTest, EveryFormFollowsTheRuleAtAndBesideEachThreshold) {
  const double inf = std::numeric_limits<double>::infinity();
  const double smallestNormal = 0x1p-126;
  const double overflowPoint = 0x1p128 - 0x1p103;  // FLT_MAX plus half its unit
  const double nearPoint = 0x1p128 - 0x1p107;      // kMayOverflowHigh << 32
  const struct {
    double sum;
    const char* facts;
  } cases[] = {
      {0.0, "zero"},
      {-0.0, "zero"},
      {std::numeric_limits<double>::denorm_min(), "below"},
      {0x1p-149, "below"},  // the smallest subnormal float
      {-0x1p-128 * 3, "below"},
      {std::nextafter(smallestNormal, 0.0), "below"},
      {smallestNormal, "ordinary"},
      {-smallestNormal, "ordinary"},
      {std::nextafter(smallestNormal, 1.0), "ordinary"},
      {smallestNormal * (1 + 0x1p-24), "halfway"},  // the first halfway point
      {1.0, "ordinary"},
      {-98765.4321, "ordinary"},
      {1 + 0x1p-24, "halfway"},
      {-(1 + 0x1p-24), "halfway"},
      {std::nextafter(1 + 0x1p-24, 2.0), "ordinary"},
      {std::nextafter(1 + 0x1p-24, 0.0), "ordinary"},
      {0x1p24 + 1, "halfway"},
      {0x1p23 + 1.5, "halfway"},
      {0x1p23 + 1.5 + 0x1p-28, "ordinary"},
      {0x1p24 + 2, "ordinary"},  // a float
      {static_cast<double>(FLT_MAX) * (1 - 0x1p-20), "ordinary"},
      {std::nextafter(nearPoint, 0.0), "ordinary"},
      {nearPoint, "near"},
      {-nearPoint, "near"},
      {static_cast<double>(FLT_MAX) - 0x1p103, "halfway near"},
      {static_cast<double>(FLT_MAX), "near"},
      {std::nextafter(overflowPoint, 0.0), "near"},
      {overflowPoint, "halfway near overflows"},
      {-overflowPoint, "halfway near overflows"},
      {std::nextafter(overflowPoint, inf), "near overflows"},
      {0x1p128, "near overflows"},
      {0x1p128 + 0x1p104, "halfway near overflows"},
      {-1e300, "near overflows"},
      {DBL_MAX, "near overflows"},
      {inf, "near overflows"},
      {-inf, "near overflows"},
      {std::numeric_limits<double>::quiet_NaN(), "near overflows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hexfloat << c.sum);
    EXPECT_EQ(factsText(singleRoundingFacts(c.sum)), c.facts);
    expectEveryFormFollowsTheRule(c.sum);
  }
}

TEST(SingleRoundingTest, EveryFormFollowsTheRuleOnRandomSums) {
  std::mt19937_64 random(20261225);
  // Binades around each threshold and anywhere; the 29 bits below a float's
  // significand often those of a halfway point, or one unit off it.
  const int exponents[] = {1023 - 127, 1023 - 126, 1023 - 125, 1023 + 126, 1023 + 127, 1023 + 128};
  for (int round = 0; round < 20000; ++round) {
    std::uint64_t bits = random();
    if (round % 3 != 0) {
      const std::uint64_t exponent = static_cast<std::uint64_t>(exponents[random() % 6]);
      bits = (bits & ~(std::uint64_t{0x7FF} << 52)) | exponent << 52;
    }
    switch (random() % 4) {
      case 0:
        bits = (bits & ~kBelowSingleMask) | kHalfwayBelowSingle;
        break;
      case 1:
        bits = (bits & ~kBelowSingleMask) | (kHalfwayBelowSingle + (random() % 2 == 0 ? 1 : -1));
        break;
      case 2:
        // The top of the float range: the high half at its threshold.
        if (random() % 2 == 0)
          bits = (bits & 0x80000000FFFFFFFFu) | std::uint64_t{0x47EFFFFF} << 32;
        break;
      default:
        break;
    }
    const double sum = std::bit_cast<double>(bits);
    expectEveryFormFollowsTheRule(sum);
    if (::testing::Test::HasFailure()) return;  // one sum's report is enough
  }
}

}  // namespace
}  // namespace voran
