// The wide recursion: within the old limits the run's own results, tables,
// plans and stops, on every model of the repository, on the test tree's
// varied and damaged models and on random ones; beyond them the literal
// reference with its limits lifted; the memory it holds, told before it is
// taken.
#include "engine/wide_recursion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "driver/run.h"
#include "driver/wide_run.h"
#include "runtime/error_location.h"
#include "runtime/error_numbers.h"
#include "support/model_fixture.h"
#include "support/repository_models.h"
#include "support/run_step.h"
#include "support/sanitized.h"
#include "support/wide_comparison.h"
#include "support/wide_literal_recursion.h"

namespace voran::testing {
namespace {

Stopped stopOf(const RunOutcome& outcome) {
  return Stopped{outcome.errorNumber, outcome.errorLocation};
}

bool stoppedAt(const RunOutcome& outcome, int number, Stmt statement) {
  return outcome.errorNumber == number && outcome.errorLocation == errorLocation(statement);
}

struct Tally {
  int solved = 0;
  int stopped = 0;
  int notWhole = 0;
  int beyond = 0;
};

// One model file both ways. Within the old limits: the same stop, or the
// same tables; a model the run stops on only for its limits (the ninth
// volume, a T + 1 beyond 26) is one the wide recursion goes on with.
void compareFile(const std::string& bytes, Tally& tally) {
  const InMemoryRun run = runModelBytes(bytes, InMemoryRunOptions{false, false});
  WideRunOptions options;
  options.keepRows = true;
  const WideRun wide = runWideModelBytes(bytes, options);
  if (stoppedAt(run.outcome, kErrorSubscriptOutOfRange, Stmt::kReadVolume)) {
    ++tally.beyond;
    return;
  }
  if (wide.outcome.errorNumber != 0 && !wide.solved && wide.model == nullptr) {
    ADD_FAILURE() << "no model";
    return;
  }
  const ModelParameters& p = wide.model->parameters;
  int partials = 0;
  int horizon = 0;
  const bool whole = wideCounts(p, partials, horizon);
  const bool loaded =
      run.outcome.errorNumber == 0 || stageOf(run.outcome.errorLocation) != RunStage::kLoading;
  if (!loaded) {
    // Stopped while loading: the loaders are one.
    EXPECT_EQ(stopOf(wide.outcome), stopOf(run.outcome));
    EXPECT_FALSE(wide.solved);
    ++tally.stopped;
    return;
  }
  if (!whole) {
    EXPECT_EQ(wide.refusal, WideRefusal::kCountsNotWhole);
    ++tally.notWhole;
    return;
  }
  if (horizon >= kMaxPeriodRow && horizon < kWideMaxPeriodRow) {
    EXPECT_TRUE(stoppedAt(run.outcome, kErrorSubscriptOutOfRange, Stmt::kBoundaryStore));
    EXPECT_EQ(wide.refusal, WideRefusal::kNone);
    ++tally.beyond;
    return;
  }
  ASSERT_EQ(wide.refusal, WideRefusal::kNone);
  EXPECT_EQ(stopOf(wide.outcome), stopOf(run.outcome));
  EXPECT_EQ(wide.solved, run.solved);
  if (wide.solved && run.solved) {
    EXPECT_EQ(firstWideDifference(*run.model, *wide.model, wide.solution), "");
    ++tally.solved;
  } else {
    ++tally.stopped;
  }
}

TEST(WideRecursionTest, EqualsTheRunOnEveryRepositoryModel) {
  Tally tally;
  for (const RepositoryModel& model : repositoryModels()) {
    SCOPED_TRACE(model.name);
    compareFile(model.bytes, tally);
  }
  EXPECT_GT(tally.solved, 5);
}

TEST(WideRecursionTest, EqualsTheRunOnVariedAndDamagedModels) {
  Tally tally;
  const std::vector<std::string> models = variedModels();
  for (std::size_t k = 0; k < models.size(); ++k) {
    SCOPED_TRACE("varied model " + std::to_string(k));
    compareFile(models[k], tally);
  }
  // Every kind must have been met for the comparison to mean much.
  EXPECT_GT(tally.solved, 50);
  EXPECT_GT(tally.stopped, 20);
  EXPECT_GT(tally.beyond, 0);
}

// A random wide model as the loader leaves it.
WideModel randomWideModel(std::mt19937& random, int n, int t) {
  WideModel model;
  ModelParameters& p = model.parameters;
  const auto pick = [&](std::initializer_list<float> values) {
    std::uniform_int_distribution<std::size_t> index(0, values.size() - 1);
    return *(values.begin() + index(random));
  };
  p.partialStateCount = static_cast<float>(n);
  p.stateCount = static_cast<float>(1 << n);
  p.horizon = static_cast<float>(t);
  p.interestRate = pick({0.0f, 0.05f, 0.1f, -0.02f, 1.0f, 8.0f, 0.3333f, 1000.0f});
  const bool huge = random() % 8 == 0;
  std::uniform_int_distribution<int> small(-3, 12);
  const auto amount = [&]() -> float {
    if (huge) return pick({3e38f, -3e38f, 1e30f, 2e38f, 1.5f});
    return random() % 4 == 0 ? std::uniform_real_distribution<float>(-50, 300)(random)
                             : static_cast<float>(small(random) * 10);
  };
  p.revenuePerUnit = pick({0.0f, 1.0f, 10.0f, 2.5f, -1.0f, -1000000.0f}) * (huge ? 1e32f : 1.0f);
  for (int i = 1; i <= n; ++i) {
    model.volume.v[i] = std::fabs(amount());
    model.entryCost.v[1][i] = amount();
  }
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      model.viaCost.v[j][i] = random() % 3 == 0 ? model.entryCost.v[1][i] : amount();
    }
  }
  return model;
}

TEST(WideRecursionTest, EqualsTheLiteralReferenceBeyondTheOldLimits) {
  std::mt19937 random(20261225);
  int solved = 0;
  int stopped = 0;
  // The literal scan is 4^N x N per period: N = 12 once, short horizons;
  // under the sanitizers, which make it ten times slower, N = 9 to 11 only.
  const int rounds = programsSanitized() ? 18 : 19;
  for (int round = 0; round < rounds; ++round) {
    const int n = round == 18 ? 12 : 9 + round % 3;
    const int t = n > 10 ? 1 : 1 + static_cast<int>(random() % 3);
    const WideModel model = randomWideModel(random, n, t);
    // Every third model leaves a partial state out, as the worth of a
    // partial state does.
    const int leftOut = round % 3 == 2 ? 1 + static_cast<int>(random() % n) : 0;
    SCOPED_TRACE("round " + std::to_string(round) + " N=" + std::to_string(n) +
                 " T=" + std::to_string(t) + " r=" + std::to_string(model.parameters.interestRate) +
                 " left out " + std::to_string(leftOut));
    LiteralWideTables literal;
    WideSolution wide;
    const Stopped literalStop = runStep([&] { literalWideSolve(model, literal, leftOut); });
    const Stopped wideStop = runStep([&] { solveWide(model, WideOptions{leftOut, true}, wide); });
    ASSERT_EQ(wideStop, literalStop);
    if (wideStop.number != 0) {
      ++stopped;
      continue;
    }
    ASSERT_EQ(firstWideDifference(literal, model, wide), "");
    ++solved;
  }
  EXPECT_GT(solved, 9);
  EXPECT_GT(stopped, 0);
}

// The periods whose rows the tables keep, every K-th, and the blocks between
// them, at horizons where K divides T and where it does not.
TEST(WideRecursionTest, RowsRecomputedFromEveryKeptPeriodEqualTheLiteralReference) {
  std::mt19937 random(7);
  for (const int t : {1, 2, 3, 4, 5, 9, 10, 17}) {
    SCOPED_TRACE("T=" + std::to_string(t));
    WideModel model = randomWideModel(random, 5, t);
    model.parameters.interestRate = 0.05f;
    LiteralWideTables literal;
    WideSolution wide;
    ASSERT_EQ(runStep([&] { literalWideSolve(model, literal); }), Stopped{});
    ASSERT_EQ(runStep([&] { solveWide(model, WideOptions{0, true}, wide); }), Stopped{});
    EXPECT_EQ(firstWideDifference(literal, model, wide), "");
  }
}

TEST(WideRecursionTest, LimitsOfTheWideTables) {
  struct Case {
    int n;
    int t;
    int number;  // 0: solved
    Stmt at;
  };
  const Case cases[] = {
      {20, 1, 0, Stmt::kRunSteps},
      {21, 1, kErrorSubscriptOutOfRange, Stmt::kReadVolume},
      {2, 200, 0, Stmt::kRunSteps},
      {2, 201, kErrorSubscriptOutOfRange, Stmt::kBoundaryStore},
      {2, 40000, kErrorOverflow, Stmt::kBoundaryStore},
      {0, 0, 0, Stmt::kRunSteps},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("N=" + std::to_string(c.n) + " T=" + std::to_string(c.t));
    const WideRun wide = runWideModelBytes(generatedModel(c.n, c.t, 1));
    EXPECT_EQ(wide.refusal, WideRefusal::kNone);
    if (c.number == 0) {
      EXPECT_TRUE(wide.solved);
      EXPECT_EQ(wide.solution.states, 1 << c.n);
    } else {
      EXPECT_TRUE(stoppedAt(wide.outcome, c.number, c.at))
          << wide.outcome.errorNumber << " at " << wide.outcome.errorLocation;
    }
  }
}

// The wide tables are laid out by the binary numbering of a whole N: any
// other count is refused, not solved some other way.
TEST(WideRecursionTest, CountsThatAreNotWholeAreRefused) {
  for (const float n : {2.5f, 9.5f}) {
    for (const float t : {3.0f, 2.5f}) {
      if (n == 9.5f && t == 2.5f) continue;
      SCOPED_TRACE("N=" + std::to_string(n) + " T=" + std::to_string(t));
      ModelValues values;
      values.partialStateCount = n;
      values.horizon = t;
      values.revenuePerUnit = 1;
      const int count = static_cast<int>(n);
      values.volume.assign(static_cast<std::size_t>(count), 1);
      values.entryCost.assign(static_cast<std::size_t>(count), 1);
      values.viaCost.assign(static_cast<std::size_t>(count * count), 1);
      const WideRun wide = runWideModelBytes(modelFileText(values));
      EXPECT_EQ(wide.outcome.errorNumber, 0);
      EXPECT_EQ(wide.refusal, WideRefusal::kCountsNotWhole);
      EXPECT_FALSE(wide.solved);
    }
  }
  ModelValues whole;
  whole.partialStateCount = 2;
  whole.horizon = 2.5f;
  whole.volume = {1, 2};
  whole.entryCost = {1, 2};
  whole.viaCost = {0, 1, 1, 0};
  EXPECT_EQ(runWideModelBytes(modelFileText(whole)).refusal, WideRefusal::kCountsNotWhole);
}

TEST(WideRecursionTest, MemoryIsCheckedBeforeItIsTaken) {
  struct Case {
    int n;
    int t;
    bool keepRows;
    std::uint64_t bytes;
  };
  // 2^N x (T + 12), and with the tables' rows 4 bytes more per kept row:
  // T = 50 keeps ceil(50 / 8) + 8 = 15 rows, T = 200 keeps 14 + 15 = 29.
  const Case cases[] = {
      {20, 50, false, (1u << 20) * 62ull},
      {20, 50, true, (1u << 20) * 122ull},
      {12, 200, false, 4096ull * 212},
      {12, 200, true, 4096ull * 328},
      {3, 0, false, 8ull * 12},
      {3, 0, true, 8ull * 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("N=" + std::to_string(c.n) + " T=" + std::to_string(c.t));
    EXPECT_EQ(wideMemoryBytes(c.n, c.t, c.keepRows), c.bytes);
  }
  // One byte short of the figure is refused with it, and nothing solved; the
  // figure itself is enough.
  const std::string bytes = generatedModel(10, 30, 1);
  const std::uint64_t needed = wideMemoryBytes(10, 30, false);
  const WideRun refused = runWideModelBytes(bytes, WideRunOptions{needed - 1, false, 0});
  EXPECT_EQ(refused.refusal, WideRefusal::kBeyondMemory);
  EXPECT_EQ(refused.memoryNeeded, needed);
  EXPECT_FALSE(refused.solved);
  EXPECT_TRUE(refused.solution.decision.empty());
  const WideRun enough = runWideModelBytes(bytes, WideRunOptions{needed, false, 0});
  EXPECT_EQ(enough.refusal, WideRefusal::kNone);
  EXPECT_TRUE(enough.solved);
}

}  // namespace
}  // namespace voran::testing
