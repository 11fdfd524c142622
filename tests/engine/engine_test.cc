// The state table, the entry costs and the backward recursion on small
// models whose results are worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "engine/entry_costs.h"
#include "engine/recursion.h"
#include "engine/state_encoding.h"
#include "runtime/arithmetic_mode.h"
#include "support/model_fixture.h"

namespace voran::testing {
namespace {

class EngineTest : public ::testing::Test {
 protected:
  const ArithmeticScope arithmetic_;
};

// The state table as text, one row per state: "s: bits".
std::string stateTable(const Model& model, int states, int partials) {
  std::string text;
  for (int s = 1; s <= states; ++s) {
    text += std::to_string(s) + ":";
    for (int i = 1; i <= partials; ++i) text += model.stateBit.v[s][i] == 1 ? " 1" : " 0";
    text += "\n";
  }
  return text;
}

Model withCounts(float partialStateCount, float stateCount) {
  Model model;
  model.parameters.partialStateCount = partialStateCount;
  model.parameters.stateCount = stateCount;
  return model;
}

TEST_F(EngineTest, StateTableForThreePartialStates) {
  Model model = withCounts(3, 8);
  buildStateBits(model);
  EXPECT_EQ(stateTable(model, 8, 3),
            "1: 0 0 0\n2: 0 0 1\n3: 0 1 0\n4: 0 1 1\n"
            "5: 1 0 0\n6: 1 0 1\n7: 1 1 0\n8: 1 1 1\n");
}

TEST_F(EngineTest, StateTableOfEveryWholeCountIsTheBinaryNumbering) {
  for (int n = 0; n <= 8; ++n) {
    SCOPED_TRACE(n);
    const int states = 1 << n;
    Model model = withCounts(static_cast<float>(n), static_cast<float>(states));
    buildStateBits(model);
    for (int s = 1; s <= states; ++s) {
      for (int i = 1; i <= n; ++i) {
        ASSERT_EQ(model.stateBit.v[s][i], static_cast<float>(((s - 1) >> (n - i)) & 1))
            << "s=" << s << " i=" << i;
      }
    }
  }
}

// The test of the binary numbering on the table of every whole N, and on
// the same table with one element changed: only a value that compares equal
// to the bit (-0 for 0) keeps it the binary numbering.
TEST_F(EngineTest, TheBinaryNumberingIsTheTableOfWholeCountsBitForBit) {
  std::mt19937 random(2612);
  for (int n = 0; n <= 8; ++n) {
    SCOPED_TRACE(n);
    const int states = 1 << n;
    Model model = withCounts(static_cast<float>(n), static_cast<float>(states));
    buildStateBits(model);
    EXPECT_TRUE(isBinaryNumbering(model, states, n));
    EXPECT_FALSE(isBinaryNumbering(model, states - 1, n));
    EXPECT_FALSE(isBinaryNumbering(model, states, n + 1));
    EXPECT_FALSE(isBinaryNumbering(model, states + 1, n));
    if (n == 0) continue;
    for (int k = 0; k < 40; ++k) {
      const int s = 1 + static_cast<int>(random() % static_cast<unsigned>(states));
      const int i = 1 + static_cast<int>(random() % static_cast<unsigned>(n));
      float& bit = model.stateBit.v[s][i];
      const float kept = bit;
      for (const float changed : {1 - kept, 0.5f, -kept, kept + 1e-7f, NAN}) {
        bit = changed;
        EXPECT_EQ(isBinaryNumbering(model, states, n), changed == kept)
            << "s=" << s << " i=" << i << " " << changed;
      }
      bit = kept;
    }
    // Column 0 and the columns beyond N are not the table's.
    model.stateBit.v[1][0] = 7;
    if (n < 8) model.stateBit.v[1][n + 1] = 7;
    EXPECT_TRUE(isBinaryNumbering(model, states, n));
  }
}

TEST_F(EngineTest, StateTableForANonIntegralCountFollowsTheWalk) {
  // Columns i = 2.5 and 1.5 both address column 2; column 1 stays 0.
  Model model = withCounts(2.5f, 5.65685424949238f);
  buildStateBits(model);
  EXPECT_EQ(stateTable(model, 5, 2), "1: 0 0\n2: 0 0\n3: 0 1\n4: 0 1\n5: 0 0\n");
}

TEST_F(EngineTest, EntryCostsWorkedExample) {
  Model model = withCounts(2, 4);
  model.entryCost.v[1][1] = 10;
  model.entryCost.v[1][2] = 8;
  model.viaCost.v[2][1] = 6;
  model.viaCost.v[1][2] = 9;
  buildStateBits(model);
  deriveEntryCosts(model);
  EXPECT_EQ(model.entryCost.v[2][1], 6);
  EXPECT_EQ(model.entryVia.v[2][1], 2);
  EXPECT_EQ(model.entryCost.v[3][2], 8);
  EXPECT_EQ(model.entryVia.v[3][2], 0);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(model.entryCost.v[4][i], 0);
    EXPECT_EQ(model.entryVia.v[4][i], 0);
  }
}

TEST_F(EngineTest, EntryCostTiesKeepTheBaseOrTheSmallerVia) {
  // N = 3; partial state 3 entered via 1 or 2 at the same cost, or via a
  // cost equal to its base cost.
  Model model = withCounts(3, 8);
  model.entryCost.v[1][3] = 5;
  model.viaCost.v[1][3] = 4;
  model.viaCost.v[2][3] = 4;
  model.entryCost.v[1][1] = 7;
  model.viaCost.v[2][1] = 7;
  model.viaCost.v[3][1] = -1;
  buildStateBits(model);
  deriveEntryCosts(model);
  // State 7 = {1, 2}: both vias cost 4, the smaller number wins.
  EXPECT_EQ(model.entryCost.v[7][3], 4);
  EXPECT_EQ(model.entryVia.v[7][3], 1);
  // State 3 = {2}: a via cost equal to the base cost does not replace it.
  EXPECT_EQ(model.entryCost.v[3][1], 7);
  EXPECT_EQ(model.entryVia.v[3][1], 0);
  // State 4 = {2, 3}: a negative via cost is taken like any other.
  EXPECT_EQ(model.entryCost.v[4][1], -1);
  EXPECT_EQ(model.entryVia.v[4][1], 3);
}

// Runs boundary row, state table, entry costs and the recursion on a loaded
// model.
Stopped solve(Model& model) {
  return runStep([&] {
    setBoundaryRow(model);
    buildStateBits(model);
    deriveEntryCosts(model);
    runRecursion(model);
  });
}

TEST_F(EngineTest, StateTableAndEntryCostsEqualTheCountedLoopsOnRandomModels) {
  // Whole counts take the quick paths; the others, and counts beyond the
  // tables, the counted loops themselves.
  std::mt19937 random(1222);
  const float counts[] = {0, 1, 2, 3, 5, 8, 2.5f, 8.004f, -1, 9, 7.5f, 0.5f};
  for (int round = 0; round < 200; ++round) {
    const float n = counts[round % std::size(counts)];
    SCOPED_TRACE("round " + std::to_string(round) + " N=" + std::to_string(n));
    auto quick = std::make_unique<Model>(withCounts(n, std::exp2(std::fmin(n, 8.0f))));
    // Mostly multiples of 10, so that ties are common; now and then a
    // number every comparison must treat as the loops do: a NaN (never
    // cheaper, nor beaten), a negative zero (equal to 0) and the infinities.
    std::uniform_int_distribution<int> cost(-5, 40);
    std::uniform_int_distribution<int> oddOne(0, 31);
    const float odd[] = {std::nanf(""), -0.0f, INFINITY, -INFINITY};
    const auto draw = [&] {
      const int k = oddOne(random);
      return k < 4 ? odd[k] : static_cast<float>(cost(random) * 10);
    };
    for (int i = 1; i <= kMaxPartialState; ++i) {
      quick->entryCost.v[1][i] = draw();
      for (int j = 1; j <= kMaxPartialState; ++j) quick->viaCost.v[j][i] = draw();
    }
    auto literal = std::make_unique<Model>(*quick);
    const Stopped quickStop = runStep([&] {
      buildStateBits(*quick);
      deriveEntryCosts(*quick);
    });
    const Stopped literalStop = runStep([&] {
      buildStateBitsByCountedLoops(*literal);
      deriveEntryCostsByCountedLoops(*literal);
    });
    ASSERT_EQ(quickStop, literalStop);
    EXPECT_EQ(std::memcmp(&quick->stateBit, &literal->stateBit, sizeof quick->stateBit), 0);
    EXPECT_EQ(std::memcmp(&quick->entryCost, &literal->entryCost, sizeof quick->entryCost), 0);
    EXPECT_EQ(std::memcmp(&quick->entryVia, &literal->entryVia, sizeof quick->entryVia), 0);
  }
}

TEST_F(EngineTest, OnePartialStateTwoPeriods) {
  Model model = withCounts(1, 2);
  model.parameters.horizon = 2;
  model.parameters.revenuePerUnit = 1;
  model.volume.v[1] = 10;
  model.entryCost.v[1][1] = 5;
  ASSERT_EQ(solve(model).number, 0);
  EXPECT_EQ(model.presentValue.v[2][1], 0);
  EXPECT_EQ(model.nextState.v[2][1], 1);
  EXPECT_EQ(model.presentValue.v[2][2], 10);
  EXPECT_EQ(model.nextState.v[2][2], 2);
  EXPECT_EQ(model.presentValue.v[1][1], 5);
  EXPECT_EQ(model.nextState.v[1][1], 2);
  EXPECT_EQ(model.presentValue.v[1][2], 20);
  EXPECT_EQ(model.nextState.v[1][2], 2);
}

TEST_F(EngineTest, ExampleModelValues) {
  Model model;
  ASSERT_EQ(loadFromBytes(model, crlfLines(exampleModelLines())).number, 0);
  ASSERT_EQ(solve(model).number, 0);
  EXPECT_EQ(model.entryCost.v[2][1], 350);
  EXPECT_EQ(model.entryVia.v[2][1], 2);
  EXPECT_EQ(model.entryCost.v[3][2], 220);
  EXPECT_EQ(model.entryVia.v[3][2], 1);
  // presentValue rounded half away from zero, and nextState, for s = 1..4.
  const int expected[5][4][2] = {
      {{3918, 3}, {5187, 4}, {5787, 4}, {6471, 4}}, {{2615, 3}, {3823, 4}, {4393, 4}, {5045, 4}},
      {{1376, 3}, {2525, 4}, {3068, 4}, {3687, 4}}, {{369, 3}, {1291, 4}, {1807, 4}, {2396, 4}},
      {{0, 1}, {389, 2}, {779, 3}, {1168, 4}},
  };
  for (int t = 1; t <= 5; ++t) {
    for (int s = 1; s <= 4; ++s) {
      SCOPED_TRACE("t=" + std::to_string(t) + " s=" + std::to_string(s));
      EXPECT_EQ(std::round(model.presentValue.v[t][s]), expected[t - 1][s - 1][0]);
      EXPECT_EQ(model.nextState.v[t][s], expected[t - 1][s - 1][1]);
    }
  }
}

TEST_F(EngineTest, NoMoveBeatsTheSentinel) {
  Model model = withCounts(1, 2);
  model.parameters.horizon = 1;
  model.parameters.revenuePerUnit = -1000000;
  model.volume.v[1] = 1;
  model.entryCost.v[1][1] = 5;
  ASSERT_EQ(solve(model).number, 0);
  EXPECT_EQ(model.presentValue.v[1][2], -999999);
  EXPECT_EQ(model.nextState.v[1][2], 0);
  EXPECT_EQ(model.presentValue.v[1][1], 0);
  EXPECT_EQ(model.nextState.v[1][1], 1);
}

TEST_F(EngineTest, AMoveWorthExactlyTheSentinelDoesNotReplaceIt) {
  Model model = withCounts(1, 2);
  model.parameters.horizon = 1;
  model.parameters.revenuePerUnit = -999999;
  model.volume.v[1] = 1;
  ASSERT_EQ(solve(model).number, 0);
  EXPECT_EQ(model.presentValue.v[1][2], -999999);
  EXPECT_EQ(model.nextState.v[1][2], 0);
}

TEST_F(EngineTest, HorizonsAtTheEdgesOfTheTable) {
  struct Case {
    float horizon;
    int error;
    Stmt where;
  };
  const Case cases[] = {
      {25, 0, Stmt::kRunSteps},
      {25.5f, 0, Stmt::kRunSteps},  // T + 1 = 26.5 rounds to 26
      {26, 9, Stmt::kBoundaryStore},
      {0, 0, Stmt::kRunSteps},
      {-1.5f, 0, Stmt::kRunSteps},  // T + 1 = -0.5 rounds to 0
      {-2, 9, Stmt::kBoundaryStore},
      {40000, 6, Stmt::kBoundaryStore},
      // Beyond any int: told apart before any conversion.
      {1e10f, 6, Stmt::kBoundaryStore},
      {-1e10f, 6, Stmt::kBoundaryStore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.horizon);
    Model model = withCounts(1, 2);
    model.parameters.horizon = c.horizon;
    const Stopped stop = solve(model);
    EXPECT_EQ(stop.number, c.error);
    if (c.error != 0) {
      EXPECT_EQ(stop.location, errorLocation(c.where));
    }
  }
}

TEST_F(EngineTest, NonIntegralHorizonWritesRowTwoTwice) {
  // t = 2.5 and 1.5 both write row 2; the second pass reads the row it
  // overwrites (t + 1 = 2.5 is row 2), row 1 is never written.
  Model model = withCounts(1, 2);
  model.parameters.horizon = 2.5f;
  model.parameters.revenuePerUnit = 1;
  model.volume.v[1] = 10;
  ASSERT_EQ(solve(model).number, 0);
  EXPECT_EQ(model.presentValue.v[4][2], 0);   // boundary: T + 1 = 3.5 is row 4
  EXPECT_EQ(model.presentValue.v[2][2], 20);  // 10, then 10 + 10
  EXPECT_EQ(model.presentValue.v[1][2], 0);
  EXPECT_EQ(model.nextState.v[1][2], 0);
}

TEST_F(EngineTest, NegativeCountWithAHugeHorizonStopsInsteadOfLooping) {
  // No state: nothing stops the period loop, and its counter no longer
  // changes when 1 is subtracted.
  Model model = withCounts(-1, 0.5f);
  model.parameters.horizon = 1e30f;
  const Stopped stop = solve(model);
  EXPECT_EQ(stop.number, 6);
  EXPECT_EQ(stop.location, errorLocation(Stmt::kPeriodLoop));
}

TEST_F(EngineTest, DiscountFaults) {
  struct Case {
    float rate;
    int error;
  };
  // T = 25: e^(-r 25).
  const Case cases[] = {{-4, 6}, {500, 6}, {1000, 5}, {8, 0}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    for (const float count : {-1.0f, 2.0f}) {
      Model model = withCounts(count, std::exp2(count));
      model.parameters.horizon = 25;
      model.parameters.interestRate = c.rate;
      const Stopped stop = solve(model);
      EXPECT_EQ(stop.number, c.error);
      if (c.error != 0) {
        EXPECT_EQ(stop.location, errorLocation(Stmt::kDiscount));
      }
    }
  }
}

}  // namespace
}  // namespace voran::testing
