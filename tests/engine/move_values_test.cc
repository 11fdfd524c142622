// The later periods' quick move values against each move's own store: the
// same best value and successor for every state it values, and the state
// handed back for the exact path wherever a sum in double is not the store's
// value (a halfway point, a subnormal, an overflow) or is zero.
#include "engine/move_values.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/recursion.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/number.h"

namespace voran {
namespace {

struct MoveCase {
  const char* name;
  float profit;
  float discount;
  float next;
  bool exactPathNeeded;
};

// One state, one move: whether the quick path takes it.
int quickOneMove(const MoveCase& move, float& best) {
  SuccessorTable table;
  table.moves = {Move{1, 0}};
  table.firstMove[1] = 0;
  table.firstMove[2] = 1;
  const double profit = move.profit;
  const float next[2] = {0, move.next};
  float bestValues[2] = {0, 0};
  float bestStates[2] = {0, 0};
  const int handedBack =
      valueStatesQuickly(table, 1, 1, &profit, move.discount, next, bestValues, bestStates);
  best = bestValues[1];
  return handedBack;
}

TEST(MoveValuesTest, SumsThatAreNotTheStoresValueTakeTheExactPath) {
  const ArithmeticScope arithmetic;
  const MoveCase cases[] = {
      // (0.5 + 2^-17)(1 - 2^-16) = 0.5 - 2^-33; plus 2^23 + 1 that is just
      // below 2^23 + 1.5, which the store rounds down to 2^23 + 1, while the
      // sum in double is the halfway point itself and rounds to even, up.
      {"halfway in double only", 0.5f + 0x1p-17f, 1 - 0x1p-16f, 0x1p23f + 1, true},
      // 2^24 + 1 is exact in double and a halfway point all the same.
      {"exact halfway", 1, 1, 0x1p24f, true},
      {"subnormal", 0x1p-140f, 1, 0, true},
      {"smallest normal", 0x1p-126f, 1, 0, false},
      {"zero", 0, 0.5f, 0, true},
      {"zero by cancellation", -1, 1, 1, true},
      {"overflow", FLT_MAX, 1, FLT_MAX, true},
      {"negative overflow", -FLT_MAX, 2, 0, true},
      {"largest float", FLT_MAX, 1, 0, false},
      {"ordinary", 1234.5f, 0.961538434f, 98765.4f, false},
      {"negative", -1234.5f, 0.961538434f, -98765.4f, false},
      {"the sentinel", 0, 1, -999999.0f, false},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    float best = 0;
    const int handedBack = quickOneMove(c, best);
    EXPECT_EQ(handedBack, c.exactPathNeeded ? 1 : 2);
    if (!c.exactPathNeeded) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(best),
                std::bit_cast<std::uint32_t>(storeProductSum(c.profit, c.discount, c.next)));
    }
  }
  // The first case is one where the plain double sum is wrong.
  const float profit = 0.5f + 0x1p-17f;
  const float discount = 1 - 0x1p-16f;
  const float next = 0x1p23f + 1;
  EXPECT_EQ(storeProductSum(profit, discount, next), 0x1p23f + 1);
  EXPECT_EQ(static_cast<float>(static_cast<double>(profit) * discount + next), 0x1p23f + 2);
}

TEST(MoveValuesTest, BestMovesEqualTheStoresOnRandomStates) {
  const ArithmeticScope arithmetic;
  std::mt19937 random(2212);
  std::uniform_real_distribution<float> amount(-2000, 2000);
  std::uniform_int_distribution<int> small(-3, 3);
  constexpr int kStates = 256;
  SuccessorTable table;
  std::vector<double> profit;
  std::vector<float> profitStored;
  float next[kStates + 1] = {};
  for (int s = 1; s <= kStates; ++s) {
    // Whole numbers make ties between moves common; the first one wins.
    next[s] = s % 3 == 0 ? static_cast<float>(small(random)) : amount(random);
  }
  for (int s = 1; s <= kStates; ++s) {
    table.firstMove[s] = static_cast<int>(table.moves.size());
    const int count = 1 + s % 9;
    for (int k = 0; k < count; ++k) {
      const auto successor = static_cast<std::uint16_t>(1 + (s + k * 37) % kStates);
      table.moves.push_back(Move{successor, 0});
      const float p = s % 4 == 0 ? static_cast<float>(small(random)) : amount(random);
      profitStored.push_back(p);
      profit.push_back(p);
    }
  }
  table.firstMove[kStates + 1] = static_cast<int>(table.moves.size());

  for (const float discount : {1.0f, 0.961538434f, 0.5f, 1.7f}) {
    SCOPED_TRACE(discount);
    float bestValues[kStates + 1] = {};
    float bestStates[kStates + 1] = {};
    int valued = 0;
    for (int s = 1; s <= kStates;) {
      const int handedBack = valueStatesQuickly(table, s, kStates, profit.data(), discount, next,
                                                bestValues, bestStates);
      for (; s < handedBack; ++s, ++valued) {
        float best = kNoMoveValue;
        int bestState = 0;
        for (int k = table.firstMove[s]; k < table.firstMove[s + 1]; ++k) {
          const float value =
              storeProductSum(profitStored[k], discount, next[table.moves[k].successor]);
          if (value > best) {
            best = value;
            bestState = table.moves[k].successor;
          }
        }
        ASSERT_EQ(std::bit_cast<std::uint32_t>(bestValues[s]), std::bit_cast<std::uint32_t>(best))
            << "state " << s;
        ASSERT_EQ(bestStates[s], static_cast<float>(bestState)) << "state " << s;
      }
      ++s;  // handed back: the exact path's
    }
    // Zero sums of the whole numbers take the exact path now and then; most
    // states are valued quickly.
    EXPECT_GT(valued, kStates / 2);
  }
}

}  // namespace
}  // namespace voran
