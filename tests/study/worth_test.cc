// What each partial state is worth. The run's recursion once more on a
// solved model gives its tables again, whatever its rows held; with partial
// state i left out it
// gives what the run gives for the model with i taken out of the file (the
// states without i keep their order, and an absent partial state adds exactly
// 0 to every revenue), which the test builds and runs independently.
#include "study/worth.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "driver/run.h"
#include "engine/recursion.h"
#include "runtime/arithmetic_mode.h"
#include "study/study.h"
#include "support/model_fixture.h"
#include "support/repository_models.h"
#include "support/table_dump.h"

namespace voran::testing {
namespace {

std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

TEST(WorthTest, RecursionOnASolvedModelOverwritesEveryRowWithTheRunsTables) {
  int compared = 0;
  for (const RepositoryModel& repositoryModel : repositoryModels()) {
    SCOPED_TRACE(repositoryModel.name);
    const InMemoryRun run = runModelBytes(repositoryModel.bytes);
    if (run.solvedModel() == nullptr) continue;
    auto again = std::make_unique<Model>(*run.model);
    // Start from rows the recursion must overwrite.
    const int periods = static_cast<int>(again->parameters.horizon);
    for (int t = 1; t <= periods && t < kMaxPeriodRow; ++t) {
      for (int s = 1; s <= kMaxState; ++s) {
        again->presentValue.v[t][s] = 12345;
        again->nextState.v[t][s] = 77;
      }
    }
    const int states = static_cast<int>(again->parameters.stateCount);
    for (int t = 1; t <= periods && t < kMaxPeriodRow; ++t) {
      for (int s = states + 1; s <= kMaxState; ++s) {
        again->presentValue.v[t][s] = run.model->presentValue.v[t][s];
        again->nextState.v[t][s] = run.model->nextState.v[t][s];
      }
    }
    const ArithmeticScope arithmetic;
    runRecursion(*again);
    EXPECT_EQ(firstTableDifference(*again, *run.model, "study", "run"), "");
    ++compared;
  }
  EXPECT_GE(compared, 10);
}

// Four partial states, r = 5%. Partial state 1 is big and cheap; 3 is dear
// at its base cost but cheap via 1 or via 2; 2 is small; 4 is tiny and dear,
// never worth entering. The optimal order is 1, 3, 2; without 1 it is 2, 3,
// since 3 is then only cheap via 2.
ModelValues handBuiltModel() {
  ModelValues values;
  values.reportMode = 1;
  values.partialStateCount = 4;
  values.horizon = 5;
  values.interestRate = 0.05f;
  values.revenuePerUnit = 1;
  values.entryCostPerUnit = 0;
  values.volume = {100, 20, 30, 1};
  values.entryCost = {10, 10, 1000, 1000};
  // viaCost(j, i), entered i outer, via j inner.
  values.viaCost = {0,    1000, 1000, 1000,  // enter 1
                    1000, 0,    1000, 1000,  // enter 2
                    5,    5,    0,    1000,  // enter 3: cheap via 1 and via 2
                    1000, 1000, 1000, 0};    // enter 4
  return values;
}

// The same model with partial state `removed` taken out of the file.
ModelValues withoutPartialState(const ModelValues& values, int removed) {
  ModelValues fewer = values;
  const int n = static_cast<int>(values.partialStateCount);
  fewer.partialStateCount = static_cast<float>(n - 1);
  fewer.volume.clear();
  fewer.entryCost.clear();
  fewer.viaCost.clear();
  for (int i = 1; i <= n; ++i) {
    if (i == removed) continue;
    fewer.volume.push_back(values.volume[static_cast<std::size_t>(i - 1)]);
    fewer.entryCost.push_back(values.entryCost[static_cast<std::size_t>(i - 1)]);
    for (int j = 1; j <= n; ++j) {
      if (j != removed)
        fewer.viaCost.push_back(values.viaCost[static_cast<std::size_t>((i - 1) * n + j - 1)]);
    }
  }
  return fewer;
}

std::vector<int> entryOrder(const std::vector<PlanEntry>& plan) {
  std::vector<int> order;
  for (const PlanEntry& entry : plan) order.push_back(entry.partialState);
  return order;
}

TEST(WorthTest, HandBuiltModelOneWorthNothingOneThatReordersTheOthers) {
  const ModelValues values = handBuiltModel();
  const ModelStudy study = studyModel(modelFileText(values));
  ASSERT_TRUE(study.loads());
  EXPECT_EQ(entryOrder(study.plan), (std::vector<int>{1, 3, 2}));
  ASSERT_EQ(study.worth.size(), 4u);

  // Never entered: the optimum without it is the optimum, exactly.
  const PartialStateWorth& four = study.worth[3];
  EXPECT_EQ(four.errorNumber, 0);
  EXPECT_EQ(bits(four.valueWithout), bits(study.model().presentValue.v[1][1]));
  EXPECT_EQ(bits(four.difference), bits(0.0f));
  EXPECT_EQ(entryOrder(four.planWithout), (std::vector<int>{1, 3, 2}));

  // Without 1, 3 follows 2 instead of coming first.
  const PartialStateWorth& one = study.worth[0];
  EXPECT_EQ(one.errorNumber, 0);
  EXPECT_EQ(entryOrder(one.planWithout), (std::vector<int>{2, 3}));
  EXPECT_GT(one.difference, 0);
  ASSERT_EQ(one.planWithout.size(), 2u);
  EXPECT_EQ(one.planWithout[1].via, 2);

  // Every partial state against the run of the model without it.
  for (int removed = 1; removed <= 4; ++removed) {
    SCOPED_TRACE("without partial state " + std::to_string(removed));
    const InMemoryRun run = runModelBytes(modelFileText(withoutPartialState(values, removed)));
    ASSERT_NE(run.solvedModel(), nullptr);
    const PartialStateWorth& worth = study.worth[static_cast<std::size_t>(removed - 1)];
    EXPECT_EQ(bits(worth.valueWithout), bits(run.model->presentValue.v[1][1]));
    std::vector<int> renumbered;
    for (const int i : entryOrder(worth.planWithout)) renumbered.push_back(i > removed ? i - 1 : i);
    const ModelStudy fewer = studyModel(modelFileText(withoutPartialState(values, removed)));
    EXPECT_EQ(renumbered, entryOrder(fewer.plan));
    EXPECT_EQ(bits(worth.difference),
              bits(static_cast<float>(static_cast<Ext>(study.model().presentValue.v[1][1]) -
                                      static_cast<Ext>(worth.valueWithout))));
  }
}

}  // namespace
}  // namespace voran::testing
