// A block of a wide model's period in every vector form against each
// state's moves valued one by one with their stores: the same best value and
// decision for every state not marked, marks exactly where a sum needs them,
// and no block taken when a cash flow or sum may overflow.
#include "engine/wide_moves.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/bit_moves.h"
#include "engine/model.h"
#include "engine/wide_model.h"
#include "engine/wide_recursion.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/number.h"
#include "runtime/run_error.h"
#include "runtime/vector_form.h"

namespace voran {
namespace {

constexpr std::size_t kCostRow = kWideMaxPartialState + 1;

// The inputs of one block, as the wide recursion lays them out.
struct Block {
  int partials = 0;
  int lowBits = 0;
  std::uint32_t high = 0;
  std::uint32_t enterable = 0;
  float discount = 1;
  std::vector<float> revenue;  // [low]
  float highCost[kCostRow] = {};
  std::vector<float> lowCost;  // [(i << lowBits) + low]
  std::vector<float> next;     // [s - 1], padded

  Block(int n, std::uint32_t highBits) : partials(n), lowBits(n < 10 ? n : 10), high(highBits) {
    enterable = (1u << n) - 1;
    revenue.assign(std::size_t{1} << lowBits, 0);
    lowCost.assign(kCostRow << lowBits, 0);
    next.assign((std::size_t{1} << n) + kWideRowPadding, 0);
  }
  std::uint32_t count() const { return 1u << lowBits; }
  std::uint32_t bits(std::uint32_t low) const { return high << lowBits | low; }
  float cost(std::uint32_t low, int i) const {
    const float h = highCost[i];
    const float l = lowCost[(static_cast<std::size_t>(i) << lowBits) + low];
    return h > l ? l : h;
  }
};

struct Expected {
  float value = kNoMoveValue;
  std::uint8_t decision = kWideNoMove;
  bool again = false;
  bool mayOverflow = false;
};

// State `low`'s moves one by one with the stores, and what the double sums
// say of them.
Expected movesOneByOne(const Block& block, std::uint32_t low) {
  Expected e;
  const std::uint32_t bits = block.bits(low);
  const float revenue = block.revenue[low];
  const auto move = [&](float profit, std::uint32_t successor, std::uint8_t decision) {
    const float next = block.next[successor];
    const float value = storeProductSum(profit, block.discount, next);
    const BitSumKind kind =
        bitSumKind(static_cast<double>(profit) * static_cast<double>(block.discount) +
                   static_cast<double>(next));
    e.again |= kind == BitSumKind::kAgain;
    e.mayOverflow |= kind == BitSumKind::kMayOverflow;
    if (value > e.value) {
      e.value = value;
      e.decision = decision;
    }
  };
  move(revenue, bits, kWideStay);
  for (int b = 0; b < block.partials; ++b) {
    if ((block.enterable >> b & 1) == 0 || (bits >> b & 1) != 0) continue;
    const int entered = block.partials - b;
    const float cost = block.cost(low, entered);
    e.mayOverflow |= bitSumKind(static_cast<double>(revenue) - static_cast<double>(cost)) ==
                     BitSumKind::kMayOverflow;
    move(storeSum(revenue, -cost), bits | 1u << b, static_cast<std::uint8_t>(entered));
  }
  return e;
}

std::vector<VectorForm> supportedForms() {
  std::vector<VectorForm> forms;
  for (const VectorForm form : kEveryVectorForm) {
    if (vectorFormSupported(form)) forms.push_back(form);
  }
  return forms;
}

// Values the block in every form and checks it state by state; returns how
// many states the last form marked.
int checkBlock(const Block& block) {
  std::vector<Expected> expected;
  bool mayOverflow = false;
  for (std::uint32_t low = 0; low < block.count(); ++low) {
    expected.push_back(movesOneByOne(block, low));
    mayOverflow |= expected.back().mayOverflow;
  }
  pendingFault = 0;
  int marked = 0;
  for (const VectorForm form : supportedForms()) {
    SCOPED_TRACE(vectorFormName(form));
    std::vector<float> values(block.count(), 0);
    std::vector<std::uint8_t> decisions(block.count(), 0);
    std::vector<std::uint8_t> again(block.count(), 0);
    WideBlock in;
    in.partials = block.partials;
    in.lowBits = block.lowBits;
    in.base = block.bits(0);
    in.enterable = block.enterable;
    in.discount = block.discount;
    in.revenue = block.revenue.data();
    in.next = block.next.data();
    in.highCost = block.highCost;
    in.lowCost = block.lowCost.data();
    in.value = values.data();
    in.decision = decisions.data();
    in.again = again.data();
    bool anyAgain = false;
    const bool taken = valueWideBlock(in, anyAgain, form);
    EXPECT_EQ(pendingFault, 0);
    EXPECT_EQ(taken, !mayOverflow);
    if (!taken) continue;
    marked = 0;
    for (std::uint32_t low = 0; low < block.count(); ++low) {
      SCOPED_TRACE("state " + std::to_string(block.bits(low) + 1));
      EXPECT_EQ(again[low] != 0, expected[low].again);
      if (again[low] != 0) {
        ++marked;
        continue;
      }
      EXPECT_EQ(std::bit_cast<std::uint32_t>(values[low]),
                std::bit_cast<std::uint32_t>(expected[low].value));
      EXPECT_EQ(decisions[low], expected[low].decision);
    }
    EXPECT_EQ(anyAgain, marked > 0);
  }
  return marked;
}

// Random blocks: N = 2 to 12 (every block of N = 11 and 12 in turn), amounts
// whole now and then (ties between moves, zero sums), the costs of a block's
// high partial states and of its low ones, a partial state left out, and
// discounts below 1, of 1 - 2^-16 and above 1.
TEST(WideMovesTest, RandomBlocksEqualTheMovesOneByOne) {
  const ArithmeticScope arithmetic;
  std::mt19937 random(25);
  std::uniform_real_distribution<float> amount(-3000, 3000);
  std::uniform_int_distribution<int> small(-2, 2);
  const auto pick = [&](int s) {
    return s % 5 == 0 ? static_cast<float>(small(random)) : amount(random);
  };
  int marked = 0;
  for (int n = 2; n <= 12; ++n) {
    const int lowBits = n < 10 ? n : 10;
    for (std::uint32_t high = 0; high < 1u << (n - lowBits); ++high) {
      for (const float discount : {1.0f, 0.961538434f, 1 - 0x1p-16f, 1.3f}) {
        SCOPED_TRACE("N = " + std::to_string(n) + ", block " + std::to_string(high) +
                     ", discount " + std::to_string(discount));
        Block block(n, high);
        block.discount = discount;
        if (discount == 1.3f) block.enterable &= ~(1u << (random() % n));
        for (std::uint32_t low = 0; low < block.count(); ++low) block.revenue[low] = pick(low);
        for (std::size_t i = 0; i < kCostRow; ++i) block.highCost[i] = pick(i);
        for (std::size_t k = 0; k < block.lowCost.size(); ++k) {
          block.lowCost[k] = pick(k);
        }
        for (std::size_t k = 0; k < block.next.size(); ++k) block.next[k] = pick(k) * 10;
        marked += checkBlock(block);
      }
    }
  }
  EXPECT_GT(marked, 0);
}

// A sum that is a halfway point in double only, placed at every move of
// every state of a block of N = 5: staying and each bit, in every lane of
// every form. (0.5 + 2^-17)(1 - 2^-16) = 0.5 - 2^-33; plus 2^23 + 1 the store
// gives 2^23 + 1 and the double sum, a halfway point, 2^23 + 2.
TEST(WideMovesTest, EachMoveIsMarkedWhereItsSumIsAHalfwayPointInDoubleOnly) {
  const ArithmeticScope arithmetic;
  constexpr int kPartials = 5;
  const float profit = 0.5f + 0x1p-17f;
  for (std::uint32_t target = 0; target < 1u << kPartials; ++target) {
    for (int bit = -1; bit < kPartials; ++bit) {
      if (bit >= 0 && (target >> bit & 1) != 0) continue;
      SCOPED_TRACE("state " + std::to_string(target + 1) + ", bit " + std::to_string(bit));
      Block block(kPartials, 0);
      block.discount = 1 - 0x1p-16f;
      for (std::uint32_t low = 0; low < block.count(); ++low) {
        block.revenue[low] = static_cast<float>(low % 3);
      }
      for (std::size_t k = 0; k < block.lowCost.size(); ++k) {
        block.lowCost[k] = static_cast<float>(k % 7);
      }
      for (std::size_t i = 0; i < kCostRow; ++i) block.highCost[i] = 4;
      for (std::size_t k = 0; k < block.next.size(); ++k) {
        block.next[k] = static_cast<float>(k * 3);
      }
      if (bit < 0) {
        block.revenue[target] = profit;
      } else {
        // A revenue of 0 less a cost of -profit.
        block.revenue[target] = 0;
        const int entered = kPartials - bit;
        block.lowCost[(static_cast<std::size_t>(entered) << kPartials) + target] = -profit;
        block.highCost[entered] = 100;
      }
      block.next[target + (bit < 0 ? 0 : 1u << bit)] = 0x1p23f + 1;
      checkBlock(block);
      // The planted state itself must be among the marked.
      EXPECT_TRUE(movesOneByOne(block, target).again);
    }
  }
}

// A cash flow or sum that may overflow keeps the block from being taken
// when it is a move's, in any lane, and not when it lies in a lane that
// holds the bit (no move there).
TEST(WideMovesTest, ABlockWithACashFlowOrSumThatMayOverflowIsNotTaken) {
  const ArithmeticScope arithmetic;
  struct Case {
    const char* name;
    std::uint32_t state;  // s - 1
    int bit;              // -1: staying
    bool costly;          // the cash flow, not the sum
  };
  const Case cases[] = {
      {"staying in state 6", 5, -1, false}, {"state 1, bit 0", 0, 0, false},
      {"state 4, bit 2", 3, 2, false},      {"state 8, bit 3", 7, 3, false},
      {"state 3, bit 2", 2, 2, true},       {"state 6, bit 1", 5, 1, true},
      {"state 2, bit 0 (set)", 1, 0, true}, {"state 7, bit 2 (set)", 6, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Block block(4, 0);
    for (std::uint32_t low = 0; low < block.count(); ++low) {
      block.revenue[low] = static_cast<float>(low);
    }
    for (std::size_t k = 0; k < block.next.size(); ++k) block.next[k] = 1;
    for (std::size_t i = 0; i < kCostRow; ++i) block.highCost[i] = FLT_MAX;
    if (c.costly) {
      // -FLT_MAX / 2 less a cost of 0.75 FLT_MAX; where the bit is set, no
      // move.
      block.revenue[c.state] = -FLT_MAX / 2;
      block.lowCost[(static_cast<std::size_t>(4 - c.bit) << 4) + c.state] = FLT_MAX * 0.75f;
    } else if (c.bit < 0) {
      block.revenue[c.state] = FLT_MAX;
      block.next[c.state] = FLT_MAX;
    } else {
      block.next[c.state + (1u << c.bit)] = FLT_MAX;
      block.revenue[c.state] = FLT_MAX / 2;
    }
    const bool aMove = c.bit < 0 || (c.state >> c.bit & 1) == 0;
    bool mayOverflow = false;
    for (std::uint32_t low = 0; low < block.count(); ++low) {
      mayOverflow |= movesOneByOne(block, low).mayOverflow;
    }
    pendingFault = 0;
    EXPECT_EQ(mayOverflow, aMove);
    checkBlock(block);
  }
}

}  // namespace
}  // namespace voran
