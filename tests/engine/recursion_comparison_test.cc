// The fast recursion against the literal one on random models: the same
// tables element by element, bit for bit, and the same first fault.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "engine/entry_costs.h"
#include "engine/recursion.h"
#include "engine/state_encoding.h"
#include "engine/wide_recursion.h"
#include "runtime/power.h"
#include "support/literal_recursion.h"
#include "support/model_fixture.h"
#include "support/run_step.h"
#include "support/table_dump.h"
#include "support/wide_comparison.h"

namespace voran::testing {
namespace {

// A random model as the loader would leave it.
std::unique_ptr<Model> randomModel(std::mt19937& random) {
  auto model = std::make_unique<Model>();
  ModelParameters& p = model->parameters;
  const auto pick = [&](std::initializer_list<float> values) {
    std::uniform_int_distribution<std::size_t> index(0, values.size() - 1);
    return *(values.begin() + index(random));
  };
  // The literal recursion is slow on the largest models: few of them, with
  // short horizons.
  std::uniform_int_distribution<int> whole(0, 6);
  p.partialStateCount = random() % 5 == 0    ? pick({2.5f, 1.5f, 3.7f, -1.0f, 0.5f, 6.5f})
                        : random() % 20 == 0 ? pick({7.0f, 8.0f, 8.004f})
                                             : static_cast<float>(whole(random));
  std::uniform_int_distribution<int> period(0, p.partialStateCount > 6 ? 2 : 25);
  p.horizon = random() % 6 == 0 ? pick({2.5f, 0.5f, 1.5f, -1.0f, 25.5f, 24.5f})
                                : static_cast<float>(period(random));
  p.interestRate = pick({0.0f, 0.05f, 0.1f, -0.02f, 1.0f, 8.0f, -4.0f, 500.0f, 1000.0f, 0.3333f});
  // Small whole numbers make ties between moves common; huge ones overflow.
  const bool huge = random() % 12 == 0;
  std::uniform_int_distribution<int> small(-3, 12);
  const auto amount = [&]() -> float {
    if (huge) return pick({3e38f, -3e38f, 1e30f, 2e38f, 1.5f});
    return random() % 4 == 0 ? std::uniform_real_distribution<float>(-50, 300)(random)
                             : static_cast<float>(small(random) * 10);
  };
  p.revenuePerUnit = pick({0.0f, 1.0f, 10.0f, 2.5f, -1.0f, -1000000.0f}) * (huge ? 1e32f : 1.0f);
  p.stateCount = static_cast<float>(power(2, p.partialStateCount, Stmt::kComputeStateCount));
  const int n = p.partialStateCount >= 1 ? static_cast<int>(std::floor(p.partialStateCount)) : 0;
  for (int i = 1; i <= n; ++i) {
    model->volume.v[i] = std::fabs(amount());
    model->entryCost.v[1][i] = amount();
  }
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      // Via costs equal to the base cost now and then.
      model->viaCost.v[j][i] = random() % 3 == 0 ? model->entryCost.v[1][i] : amount();
    }
  }
  return model;
}

Stopped prepare(Model& model) {
  return runStep([&] {
    setBoundaryRow(model);
    buildStateBits(model);
    deriveEntryCosts(model);
  });
}

Stopped recurse(Model& model, bool literal, int leftOut = 0) {
  return runStep([&] {
    literal ? literalRecursion(model, leftOut) : runRecursion(model, RecursionOptions{leftOut});
  });
}

// The fast recursion on `fast` and the literal one on a copy made before it:
// the same stop, and the same tables element by element.
struct Compared {
  Stopped stop;
  std::unique_ptr<Model> literal;
  bool same = false;
};

Compared compareWithLiteral(Model& fast, int leftOut = 0) {
  Compared compared{{}, std::make_unique<Model>(fast)};
  compared.stop = recurse(fast, false, leftOut);
  const Stopped literalStop = recurse(*compared.literal, true, leftOut);
  const std::string difference = firstTableDifference(fast, *compared.literal);
  EXPECT_EQ(compared.stop, literalStop);
  EXPECT_EQ(difference, "");
  compared.same = compared.stop == literalStop && difference.empty();
  return compared;
}

TEST(RecursionComparisonTest, FastEqualsLiteralOnRandomModels) {
  std::mt19937 random(20261222);
  int solved = 0;
  int stopped = 0;
  int wideCompared = 0;
  for (int round = 0; round < 400; ++round) {
    std::unique_ptr<Model> fast;
    runStep([&] { fast = randomModel(random); });
    SCOPED_TRACE("round " + std::to_string(round) +
                 " N=" + std::to_string(fast->parameters.partialStateCount) +
                 " T=" + std::to_string(fast->parameters.horizon) +
                 " r=" + std::to_string(fast->parameters.interestRate));
    if (prepare(*fast).number != 0) continue;
    const Compared compared = compareWithLiteral(*fast);
    ASSERT_TRUE(compared.same);
    const Stopped& literalStop = compared.stop;
    const Model& literal = *compared.literal;
    (literalStop.number == 0 ? solved : stopped) += 1;
    // The wide recursion on the same model, where its counts are whole.
    int partials = 0;
    int horizon = 0;
    if (!wideCounts(fast->parameters, partials, horizon)) continue;
    const WideModel wideModel = wideModelOf(*fast);
    WideSolution wide;
    ASSERT_EQ(runStep([&] { solveWide(wideModel, WideOptions{0, true}, wide); }), literalStop);
    if (literalStop.number == 0) {
      ASSERT_EQ(firstWideDifference(literal, wideModel, wide), "");
    }
    ++wideCompared;
  }
  // Both outcomes must have been exercised for the comparison to mean much.
  EXPECT_GT(solved, 200);
  EXPECT_GT(stopped, 10);
  EXPECT_GT(wideCompared, 200);
}

// Every partial state left out in turn: the successor lists without its
// moves (and without the binary numbering's path) against the literal scan
// that skips the pairs entering it.
TEST(RecursionComparisonTest, LeavingOutAPartialStateEqualsLiteralOnRandomModels) {
  std::mt19937 random(20261225);
  int compared = 0;
  int stopped = 0;
  for (int round = 0; round < 150; ++round) {
    std::unique_ptr<Model> model;
    runStep([&] { model = randomModel(random); });
    if (prepare(*model).number != 0) continue;
    const int partials = static_cast<int>(std::floor(model->parameters.partialStateCount));
    for (int leftOut = 1; leftOut <= partials && leftOut <= kMaxPartialState; ++leftOut) {
      SCOPED_TRACE("round " + std::to_string(round) +
                   " N=" + std::to_string(model->parameters.partialStateCount) + " left out " +
                   std::to_string(leftOut));
      auto fast = std::make_unique<Model>(*model);
      const Compared both = compareWithLiteral(*fast, leftOut);
      ASSERT_TRUE(both.same);
      ++compared;
      if (both.stop.number != 0) ++stopped;
    }
  }
  EXPECT_GT(compared, 200);
  EXPECT_GT(stopped, 5);
}

// The first period's cash flows are computed ahead of its move values: a
// cash flow that faults in a later state must not stop the run before a move
// value of an earlier state that faults, and each must stop it where the
// literal scan stops.
TEST(RecursionComparisonTest, TheFirstPeriodStopsAtItsFirstFaultInTheOrderOfItsStatements) {
  const struct {
    const char* name;
    float interestRate;  // -1: a discount of e at t = 1
    float revenuePerUnit;
    float entryCost;  // every base and via cost
    float horizon;
    Stmt stop;  // kRunSteps: no stop
  } cases[] = {
      // Entering from state 1 is worth 2e38 e; the revenue of state 4 is
      // 4e38.
      {"a move value of state 1 before a later revenue", -1, 2e38f, -2e38f, 1, Stmt::kMoveValue},
      {"a revenue of the last state alone", 0, 2e38f, 0, 1, Stmt::kRevenueSum},
      // 2e38 less -2e38 in state 2, before state 4's revenue.
      {"an entry cost subtraction", 0, 2e38f, -2e38f, 1, Stmt::kEntryCostSubtract},
      {"no fault, three periods", -0.01f, 1e30f, -1e29f, 3, Stmt::kRunSteps},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto fast = std::make_unique<Model>();
    ModelParameters& p = fast->parameters;
    p.partialStateCount = 2;
    p.stateCount = 4;
    p.horizon = c.horizon;
    p.interestRate = c.interestRate;
    p.revenuePerUnit = c.revenuePerUnit;
    for (int i = 1; i <= 2; ++i) {
      fast->volume.v[i] = 1;
      fast->entryCost.v[1][i] = c.entryCost;
      for (int j = 1; j <= 2; ++j) fast->viaCost.v[j][i] = c.entryCost;
    }
    ASSERT_EQ(prepare(*fast).number, 0);
    const Compared compared = compareWithLiteral(*fast);
    EXPECT_EQ(compared.stop.location, c.stop == Stmt::kRunSteps ? 0 : errorLocation(c.stop));
  }
}

// One move's cash flow made extreme, every move in turn, with every partial
// state left out in turn: a cash flow that overflows stops the run at its
// subtraction, and one that is finite but whose product with a discount
// above 1 overflows stops it at that move value, where the literal scan
// stops, whichever place in the lists the move has.
TEST(RecursionComparisonTest, EachMovesExtremeCashFlowStopsTheRunWhereTheLiteralScanStops) {
  int cases = 0;
  int stopped = 0;
  for (int n = 2; n <= 5; ++n) {
    for (int leftOut = 0; leftOut <= n; ++leftOut) {
      for (const float cost : {-3.4028235e38f, -3e38f}) {
        const int states = 1 << n;
        // Only a state that has entered something has a revenue to add to.
        for (int s = 2; s <= states; ++s) {
          for (int i = 1; i <= n; ++i) {
            auto fast = std::make_unique<Model>();
            ModelParameters& p = fast->parameters;
            p.partialStateCount = static_cast<float>(n);
            p.stateCount = static_cast<float>(states);
            p.horizon = 3;
            p.interestRate = -0.5f;  // discounts of e^0.5 t
            p.revenuePerUnit = 1e32f;
            for (int k = 1; k <= n; ++k) {
              fast->volume.v[k] = 1;
              fast->entryCost.v[1][k] = 10;
              for (int j = 1; j <= n; ++j) fast->viaCost.v[j][k] = 10;
            }
            ASSERT_EQ(prepare(*fast).number, 0);
            if (fast->stateBit.v[s][i] == 1 || i == leftOut) continue;
            fast->entryCost.v[s][i] = cost;
            SCOPED_TRACE("N=" + std::to_string(n) + " left out " + std::to_string(leftOut) +
                         " state " + std::to_string(s) + " entering " + std::to_string(i) +
                         " cost " + std::to_string(cost));
            const Compared compared = compareWithLiteral(*fast, leftOut);
            ASSERT_TRUE(compared.same);
            ++cases;
            if (compared.stop.number != 0) ++stopped;
          }
        }
      }
    }
  }
  EXPECT_GT(cases, 1000);
  EXPECT_EQ(stopped, cases);
}

}  // namespace
}  // namespace voran::testing
