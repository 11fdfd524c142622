// The later periods by partial state against each state's moves valued one
// by one with their stores: the same best value and successor for every
// state not marked to be valued again, marks exactly where a sum needs it,
// and no period taken when a sum may overflow.
#include "engine/bit_moves.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/recursion.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/number.h"
#include "runtime/vector_form.h"

namespace voran {
namespace {

// The moves of the binary numbering of n partial states, with profits set by
// `profit(s, b)` (b = -1 for staying).
struct Period {
  int partials;
  int states;
  SuccessorTable successors;
  std::vector<float> moveProfit;
  BitMoves moves;
  float next[kMaxState + 1] = {};
};

template <typename Profit>
void buildPeriod(Period& period, int partials, Profit profit) {
  period.partials = partials;
  period.states = 1 << partials;
  SuccessorTable& table = period.successors;
  table.binaryNumbering = true;
  for (int s = 1; s <= period.states; ++s) {
    table.firstMove[s] = static_cast<int>(table.moves.size());
    table.moves.push_back(Move{static_cast<std::uint16_t>(s), 0});
    period.moveProfit.push_back(profit(s, -1));
    for (int b = 0; b < partials; ++b) {
      if (((s - 1) >> b & 1) != 0) continue;
      table.moves.push_back(
          Move{static_cast<std::uint16_t>(s + (1 << b)), static_cast<std::int8_t>(partials - b)});
      period.moveProfit.push_back(profit(s, b));
    }
  }
  table.firstMove[period.states + 1] = static_cast<int>(table.moves.size());
  collectBitMoves(table, period.moveProfit, period.states, partials, period.moves);
}

struct Best {
  float value;
  float state;
};

// State s's moves one by one, as the state-by-state path values them.
Best storedBest(const Period& period, int s, float discount) {
  float value = kNoMoveValue;
  int state = 0;
  for (int k = period.successors.firstMove[s]; k < period.successors.firstMove[s + 1]; ++k) {
    const int successor = period.successors.moves[k].successor;
    const float moveValue = storeProductSum(period.moveProfit[k], discount, period.next[successor]);
    if (moveValue > value) {
      value = moveValue;
      state = successor;
    }
  }
  return Best{value, static_cast<float>(state)};
}

bool anyMoveOfKind(const Period& period, int s, float discount, BitSumKind kind) {
  for (int k = period.successors.firstMove[s]; k < period.successors.firstMove[s + 1]; ++k) {
    const double sum = static_cast<double>(period.moveProfit[k]) * discount +
                       period.next[period.successors.moves[k].successor];
    if (bitSumKind(sum) == kind) return true;
  }
  return false;
}

// The vector forms this processor runs: each is held to the same results.
std::vector<VectorForm> supportedForms() {
  std::vector<VectorForm> forms;
  for (const VectorForm form : kEveryVectorForm) {
    if (vectorFormSupported(form)) forms.push_back(form);
  }
  return forms;
}

// Runs one period in one form and checks every state against storedBest;
// returns how many states were marked.
int checkPeriodInForm(const Period& period, float discount, bool expectTaken, VectorForm form) {
  SCOPED_TRACE(vectorFormName(form));
  float values[kMaxState + 1] = {};
  float states[kMaxState + 1] = {};
  std::int32_t again[kMaxState + 1] = {};
  bool anyAgain = false;
  const bool taken =
      valuePeriodByBits(period.moves, discount, period.next, values, states, again, anyAgain, form);
  EXPECT_EQ(taken, expectTaken);
  if (!taken) return 0;
  int marked = 0;
  for (int s = 1; s <= period.states; ++s) {
    SCOPED_TRACE("state " + std::to_string(s));
    EXPECT_EQ(again[s] != 0, anyMoveOfKind(period, s, discount, BitSumKind::kAgain));
    if (again[s] != 0) {
      ++marked;
      continue;
    }
    const Best best = storedBest(period, s, discount);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(values[s]), std::bit_cast<std::uint32_t>(best.value));
    EXPECT_EQ(states[s], best.state);
  }
  EXPECT_EQ(anyAgain, marked > 0);
  return marked;
}

// checkPeriodInForm in every form; the marks of the last form.
int checkPeriod(const Period& period, float discount, bool expectTaken = true) {
  int marked = 0;
  for (const VectorForm form : supportedForms()) {
    marked = checkPeriodInForm(period, discount, expectTaken, form);
  }
  return marked;
}

TEST(BitMovesTest, SumKinds) {
  const struct {
    double sum;
    BitSumKind kind;
  } cases[] = {
      {1.0, BitSumKind::kOrdinary},
      {-98765.4321, BitSumKind::kOrdinary},
      {0x1p24 + 1, BitSumKind::kAgain},       // halfway between 2^24 and 2^24 + 2
      {-(0x1p23 + 1.5), BitSumKind::kAgain},  // halfway, negative
      {0x1p23 + 1.5 + 0x1p-28, BitSumKind::kOrdinary},
      {0.0, BitSumKind::kAgain},
      {-0.0, BitSumKind::kAgain},
      {0x1p-127, BitSumKind::kAgain},  // below the normal floats
      {0x1p-126, BitSumKind::kOrdinary},
      {static_cast<double>(FLT_MAX) * (1 - 0x1p-20), BitSumKind::kOrdinary},
      {static_cast<double>(FLT_MAX), BitSumKind::kMayOverflow},
      {-1e300, BitSumKind::kMayOverflow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sum);
    EXPECT_EQ(bitSumKind(c.sum), c.kind);
  }
}

TEST(BitMovesTest, RandomPeriodsEqualTheMovesOneByOne) {
  const ArithmeticScope arithmetic;
  std::mt19937 random(2012);
  std::uniform_real_distribution<float> amount(-3000, 3000);
  std::uniform_int_distribution<int> small(-2, 2);
  for (int partials = 2; partials <= kMaxPartialState; ++partials) {
    SCOPED_TRACE("N = " + std::to_string(partials));
    Period period;
    // Whole numbers now and then: ties between moves and zero sums.
    buildPeriod(period, partials, [&](int s, int) {
      return s % 5 == 0 ? static_cast<float>(small(random)) : amount(random);
    });
    for (int s = 1; s <= period.states; ++s) {
      period.next[s] = s % 7 == 0 ? static_cast<float>(small(random)) : amount(random) * 10;
    }
    int marked = 0;
    for (const float discount : {1.0f, 0.961538434f, 0.5f, 1.3f}) {
      SCOPED_TRACE(discount);
      marked += checkPeriod(period, discount);
    }
    if (partials >= 4) {
      EXPECT_GT(marked, 0);
    }
  }
}

TEST(BitMovesTest, EachMoveOfAStateIsMarkedWhereItsSumIsAHalfwayPointInDoubleOnly) {
  const ArithmeticScope arithmetic;
  // (0.5 + 2^-17)(1 - 2^-16) = 0.5 - 2^-33; plus 2^23 + 1 the store gives
  // 2^23 + 1 and the double sum, a halfway point, 2^23 + 2.
  const float profit = 0.5f + 0x1p-17f;
  const float discount = 1 - 0x1p-16f;
  const float next = 0x1p23f + 1;
  ASSERT_NE(static_cast<float>(static_cast<double>(profit) * discount + next),
            storeProductSum(profit, discount, next));
  constexpr int kPartials = 5;
  // Every move in turn, at every position: staying, each bit, every state.
  for (int target = 1; target <= 1 << kPartials; ++target) {
    for (int bit = -1; bit < kPartials; ++bit) {
      if (bit >= 0 && ((target - 1) >> bit & 1) != 0) continue;
      SCOPED_TRACE("state " + std::to_string(target) + ", bit " + std::to_string(bit));
      Period period;
      buildPeriod(period, kPartials, [&](int s, int b) {
        return s == target && b == bit ? profit : static_cast<float>(s + b);
      });
      for (int s = 1; s <= period.states; ++s) period.next[s] = static_cast<float>(s * 3);
      period.next[target + (bit < 0 ? 0 : 1 << bit)] = next;
      for (const VectorForm form : supportedForms()) {
        SCOPED_TRACE(vectorFormName(form));
        float values[kMaxState + 1] = {};
        float states[kMaxState + 1] = {};
        std::int32_t again[kMaxState + 1] = {};
        bool anyAgain = false;
        ASSERT_TRUE(valuePeriodByBits(period.moves, discount, period.next, values, states, again,
                                      anyAgain, form));
        EXPECT_TRUE(anyAgain);
        for (int s = 1; s <= period.states; ++s) {
          EXPECT_EQ(again[s] != 0,
                    s == target || anyMoveOfKind(period, s, discount, BitSumKind::kAgain))
              << "state " << s;
        }
        EXPECT_NE(again[target], 0);
      }
    }
  }
}

// A state none of whose moves beats the sentinel keeps it, with no
// successor (0), in every lane of every form: moves worth exactly the
// sentinel, and less.
TEST(BitMovesTest, AStateWhoseMovesDoNotBeatTheSentinelHasNoSuccessor) {
  const ArithmeticScope arithmetic;
  for (const float low : {kNoMoveValue, 2 * kNoMoveValue}) {
    SCOPED_TRACE(low);
    Period period;
    buildPeriod(period, 5,
                [&](int s, int b) { return s % 3 == 0 ? low : static_cast<float>(s + b); });
    checkPeriod(period, 1.0f);
    float values[kMaxState + 1] = {};
    float states[kMaxState + 1] = {};
    std::int32_t again[kMaxState + 1] = {};
    bool anyAgain = false;
    for (const VectorForm form : supportedForms()) {
      SCOPED_TRACE(vectorFormName(form));
      ASSERT_TRUE(valuePeriodByBits(period.moves, 1.0f, period.next, values, states, again,
                                    anyAgain, form));
      for (int s = 3; s <= period.states; s += 3) {
        EXPECT_EQ(values[s], kNoMoveValue) << "state " << s;
        EXPECT_EQ(states[s], 0) << "state " << s;
      }
    }
  }
}

TEST(BitMovesTest, APeriodWithASumThatMayOverflowIsNotTaken) {
  const ArithmeticScope arithmetic;
  for (const int bit : {-1, 0, 1, 3}) {
    SCOPED_TRACE(bit);
    Period period;
    buildPeriod(period, 4,
                [&](int s, int b) { return s == 5 && b == bit ? FLT_MAX : static_cast<float>(s); });
    for (int s = 1; s <= period.states; ++s) period.next[s] = FLT_MAX / 2;
    checkPeriod(period, 1.0f, false);
  }
}

// A period is refused exactly when one of its sums may overflow, whether or
// not the largest profit and the largest next value meet in one move, and
// for discounts of either sign and above 1: the test of every sum is left
// out only where the largest magnitudes show that none can.
TEST(BitMovesTest, APeriodIsRefusedExactlyWhenASumMayOverflow) {
  const ArithmeticScope arithmetic;
  struct Case {
    const char* what;
    float largestProfit;  // of staying in state 5; every other profit is s
    float largeNext;      // the next value of `at`; every other one is 1
    int at;
    float discount;
  };
  const float big = FLT_MAX / 2;
  const Case cases[] = {
      {"both large, in one move", FLT_MAX, big, 5, 1.0f},
      {"both large, in no one move", 2e38f, 2e38f, 2, 1.0f},
      {"large, their sum below the threshold", 1e38f, 1e38f, 5, 1.0f},
      {"large, their sum past it", 2e38f, 2e38f, 5, 1.0f},
      {"a negative profit and discount", -FLT_MAX, big, 5, -1.0f},
      {"a negative profit, discount above 1", -1e38f, -1.5e38f, 5, 2.0f},
      {"a discount above 1, below the threshold", 1e38f, 1e38f, 5, 1.5f},
      {"the largest next value alone", 0.0f, FLT_MAX, 9, 1.0f},
      {"small profits and a large discount", 3.0f, 1.0f, 5, 1e38f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Period period;
    buildPeriod(period, 4, [&](int s, int b) {
      return s == 5 && b == -1 ? c.largestProfit : static_cast<float>(s);
    });
    for (int s = 1; s <= period.states; ++s) period.next[s] = s == c.at ? c.largeNext : 1.0f;
    bool mayOverflow = false;
    for (int s = 1; s <= period.states; ++s) {
      mayOverflow = mayOverflow || anyMoveOfKind(period, s, c.discount, BitSumKind::kMayOverflow);
    }
    checkPeriod(period, c.discount, !mayOverflow);
  }
}

}  // namespace
}  // namespace voran
