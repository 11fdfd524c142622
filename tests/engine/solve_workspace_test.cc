// A workspace kept from solve to solve never changes a result: runs of
// models of every shape, taken in an order that changes the state table
// often and keeps it just as often, and solves that leave out each partial
// state in turn, give with one workspace what each gives with its own.
#include "engine/solve_workspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "driver/run.h"
#include "engine/recursion.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/run_error.h"
#include "support/model_fixture.h"
#include "support/table_dump.h"

namespace voran::testing {
namespace {

std::string tablesDifference(const Model& a, const Model& b) {
  if (std::memcmp(&a.entryCost, &b.entryCost, sizeof a.entryCost) != 0) return "entryCost";
  if (std::memcmp(&a.entryVia, &b.entryVia, sizeof a.entryVia) != 0) return "entryVia";
  return firstTableDifference(a, b, "with the workspace", "alone");
}

TEST(SolveWorkspaceTest, RunsSharingOneWorkspaceAreTheRunsAlone) {
  std::vector<std::string> models = variedModels();
  // Each model twice, the copies shuffled: a table met again right after
  // itself, after another of its shape and after one of another shape.
  models.insert(models.end(), models.begin(), models.end());
  std::mt19937 random(20261225);
  std::shuffle(models.begin(), models.end(), random);
  const auto workspace = std::make_unique<SolveWorkspace>();
  int solved = 0;
  for (const std::string& bytes : models) {
    const InMemoryRun alone = runModelBytes(bytes);
    const InMemoryRun shared =
        runModelBytes(bytes, InMemoryRunOptions{.workspace = workspace.get()});
    SCOPED_TRACE(bytes.substr(0, 80));
    ASSERT_EQ(shared.outcome.errorNumber, alone.outcome.errorNumber);
    ASSERT_EQ(shared.outcome.errorLocation, alone.outcome.errorLocation);
    ASSERT_EQ(shared.report, alone.report);
    ASSERT_EQ(tablesDifference(*shared.model, *alone.model), "");
    solved += alone.solved ? 1 : 0;
  }
  EXPECT_GT(solved, 100);
}

// Four partial states every state, `horizon` periods and these base entry
// costs; the interest rate left at 0.
ModelValues fourPartialStates(float horizon, std::vector<float> entryCost) {
  ModelValues values;
  values.reportMode = 1;
  values.partialStateCount = 4;
  values.horizon = horizon;
  values.revenuePerUnit = 3;
  values.entryCostPerUnit = 0.5f;
  values.volume = {100, 60, 30, 80};
  values.entryCost = std::move(entryCost);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      values.viaCost.push_back(i == j ? 0 : 150.0f + 40.0f * i + 10.0f * j);
    }
  }
  return values;
}

// The state table and entry costs a workspace keeps are those of the very
// costs they were derived from: a model run with each of its costs, volumes
// and rates changed in turn (as the points of a sweep change them), between
// runs of another shape, gives with one workspace what it gives alone.
TEST(SolveWorkspaceTest, PointsChangingOneCostEachAreTheRunsAlone) {
  ModelValues base = fourPartialStates(6, {500, 300, 200, 400});
  base.interestRate = 0.05f;
  std::vector<ModelValues> points{base};
  const float changes[] = {0, -0.0f, 90, 1e30f};
  for (const float to : changes) {
    for (std::size_t k = 0; k < base.entryCost.size(); ++k) {
      points.push_back(base);
      points.back().entryCost[k] = to;
      points.push_back(base);
      points.back().volume[k] = to;
    }
    for (std::size_t k = 0; k < base.viaCost.size(); ++k) {
      points.push_back(base);
      points.back().viaCost[k] = to;
    }
    points.push_back(base);
    points.back().entryCostPerUnit = to;
    points.push_back(base);
    points.back().interestRate = to / 1000;
  }
  const std::string otherShape = generatedModel(3, 4, 1);
  const auto workspace = std::make_unique<SolveWorkspace>();
  for (std::size_t k = 0; k < points.size(); ++k) {
    // The base again after each change, and now and then another shape.
    for (const std::string& bytes : {modelFileText(points[k]), modelFileText(base),
                                     k % 7 == 0 ? otherShape : modelFileText(points[k])}) {
      SCOPED_TRACE("point " + std::to_string(k));
      const InMemoryRun alone = runModelBytes(bytes);
      const InMemoryRun shared =
          runModelBytes(bytes, InMemoryRunOptions{.workspace = workspace.get()});
      ASSERT_EQ(shared.outcome.errorNumber, alone.outcome.errorNumber);
      ASSERT_EQ(shared.outcome.errorLocation, alone.outcome.errorLocation);
      ASSERT_EQ(shared.report, alone.report);
      ASSERT_EQ(tablesDifference(*shared.model, *alone.model), "");
      ASSERT_EQ(std::memcmp(&shared.model->stateBit, &alone.model->stateBit,
                            sizeof alone.model->stateBit),
                0);
    }
  }
}

// The first period's cash flows a workspace keeps are those of the very
// numbers they were computed from: runs that keep them (only the interest
// rate changed), that change them (the revenue per unit, a via cost), and
// one that stops on a cash flow that overflows after the room took the
// others, each followed by the base again, and runs of no period that keep
// entry costs of their own, give with one workspace what they give alone.
TEST(SolveWorkspaceTest, KeptCashFlowsAreThoseOfTheirOwnNumbers) {
  // Entering partial state 1 pays: a cash flow near the largest single.
  const ModelValues base = fourPartialStates(5, {-3e38f, 300, 200, 400});
  const auto atRate = [](ModelValues values, float rate) {
    values.interestRate = rate;
    return values;
  };
  ModelValues revenue = base;
  revenue.revenuePerUnit = 4;
  ModelValues via = base;
  via.viaCost[4] = 90;  // entering partial state 2 via 1, cheaper than its base cost
  ModelValues overflow = base;
  overflow.revenuePerUnit = 1e36f;
  std::vector<ModelValues> points{atRate(base, 0.05f), atRate(base, 0.06f), atRate(base, 0.07f)};
  for (const ModelValues& other : {revenue, via, overflow}) {
    points.push_back(atRate(other, 0.05f));
    for (const float rate : {0.04f, 0.03f, 0.02f, 0.01f}) points.push_back(atRate(base, rate));
  }
  // Runs of no period compute no cash flows but keep the entry costs of
  // their own: the cash flows kept before are not those.
  ModelValues noPeriod = via;
  noPeriod.horizon = 0;
  points.insert(points.end(), {noPeriod, noPeriod, atRate(via, 0.05f), atRate(via, 0.06f)});
  const auto workspace = std::make_unique<SolveWorkspace>();
  for (std::size_t k = 0; k < points.size(); ++k) {
    SCOPED_TRACE("point " + std::to_string(k));
    const std::string bytes = modelFileText(points[k]);
    const InMemoryRun alone = runModelBytes(bytes);
    const InMemoryRun shared =
        runModelBytes(bytes, InMemoryRunOptions{.workspace = workspace.get()});
    // Only the overflowing point stops.
    ASSERT_EQ(alone.outcome.errorNumber != 0, points[k].revenuePerUnit == 1e36f);
    ASSERT_EQ(shared.outcome.errorNumber, alone.outcome.errorNumber);
    ASSERT_EQ(shared.outcome.errorLocation, alone.outcome.errorLocation);
    ASSERT_EQ(shared.report, alone.report);
    ASSERT_EQ(tablesDifference(*shared.model, *alone.model), "");
  }
}

TEST(SolveWorkspaceTest, SolvesLeavingOutEachPartialStateInTurnAreTheSolvesAlone) {
  const auto workspace = std::make_unique<SolveWorkspace>();
  for (const auto& [n, t] : {std::pair{3, 6}, std::pair{8, 25}, std::pair{5, 9}, std::pair{8, 4}}) {
    const InMemoryRun run = runModelBytes(generatedModel(n, t, 0));
    ASSERT_TRUE(run.solved);
    // 0, each partial state, and 0 again: the lists made for one left out
    // partial state are not those of another.
    for (int leftOut = 0; leftOut <= n + 1; ++leftOut) {
      const int i = leftOut <= n ? leftOut : 0;
      SCOPED_TRACE(std::to_string(n) + " partial states, leaving out " + std::to_string(i));
      auto alone = std::make_unique<Model>(*run.model);
      auto shared = std::make_unique<Model>(*run.model);
      const ArithmeticScope arithmetic;
      runRecursion(*alone, RecursionOptions{.leftOutPartialState = i});
      runRecursion(*shared,
                   RecursionOptions{.leftOutPartialState = i, .workspace = workspace.get()});
      ASSERT_EQ(firstTableDifference(*shared, *alone, "with the workspace", "alone"), "");
    }
  }
}

}  // namespace
}  // namespace voran::testing
