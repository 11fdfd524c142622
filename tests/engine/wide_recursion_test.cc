// The wide recursion: within the old limits the run's own results, tables,
// plans and stops, on every model of the repository, on the test tree's
// varied and damaged models and on random ones; beyond them the literal
// reference with its limits lifted; the memory it holds, told before it is
// taken.
#include "engine/wide_recursion.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "driver/run.h"
#include "driver/wide_run.h"
#include "runtime/error_location.h"
#include "runtime/error_numbers.h"
#include "runtime/vector_form.h"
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

// The vector forms this processor runs: each is held to the solve move by
// move.
std::vector<VectorForm> supportedForms() {
  std::vector<VectorForm> forms;
  for (const VectorForm form : kEveryVectorForm) {
    if (vectorFormSupported(form)) forms.push_back(form);
  }
  return forms;
}

// Solves `model` in every form and move by move: the same stop, and when
// solved the same solution bit for bit. Returns the stop.
Stopped checkEveryForm(const WideModel& model, int leftOut = 0) {
  WideSolution byMoves;
  WideOptions reference{leftOut, true};
  reference.movesOneByOne = true;
  const Stopped expected = runStep([&] { solveWide(model, reference, byMoves); });
  for (const VectorForm form : supportedForms()) {
    SCOPED_TRACE(vectorFormName(form));
    WideSolution wide;
    WideOptions options{leftOut, true};
    options.vectorForm = form;
    const Stopped stop = runStep([&] { solveWide(model, options, wide); });
    EXPECT_EQ(stop, expected);
    if (stop.number == 0 && expected.number == 0) {
      EXPECT_EQ(firstWideDifference(model, byMoves, wide), "");
    }
  }
  return expected;
}

// Random models in every form: ordinary amounts, whole numbers (ties and
// zero sums), amounts near the largest float (faults, and sums that may
// overflow but do not), amounts below the normal floats, and discounts
// below 1, of 1 - 2^-16 (whose products need the double's every bit) and
// above 1. N = 11 and 12 have more than one entry block.
TEST(WideRecursionTest, EveryVectorFormEqualsTheSolveMoveByMove) {
  std::mt19937 random(1225);
  const auto pick = [&](std::initializer_list<float> values) {
    std::uniform_int_distribution<std::size_t> index(0, values.size() - 1);
    return *(values.begin() + index(random));
  };
  struct Ends {
    int solved = 0;
    int revenue = 0;
    int entryCost = 0;
    int moveValue = 0;
  } tally;
  for (int round = 0; round < 120; ++round) {
    const int n = 2 + round % 11;
    const int t = 1 + static_cast<int>(random() % 4);
    const int kind = static_cast<int>(random() % 5);
    WideModel model;
    ModelParameters& p = model.parameters;
    p.partialStateCount = static_cast<float>(n);
    p.stateCount = static_cast<float>(1 << n);
    p.horizon = static_cast<float>(t);
    p.interestRate = pick({0.0f, 0.05f, 0x1p-16f, -0.2f, 1.0f, -1.0f});
    const auto amount = [&]() -> float {
      switch (kind) {
        case 0:
          return std::uniform_real_distribution<float>(-50, 300)(random);
        case 1:
          return static_cast<float>(static_cast<int>(random() % 9) - 3);
        case 2:
          return random() % 3 == 0 ? pick({3e38f, -3e38f, 1.7e38f, FLT_MAX, -2e38f})
                                   : std::uniform_real_distribution<float>(-1e37f, 1e37f)(random);
        case 3:
          return pick({0x1p-149f, 3e-45f, -0x1p-140f, 0x1p-127f, 0x1p-126f, 0.0f, 1e-38f});
        default:
          return random() % 2 == 0 ? 0x1p23f + static_cast<float>(random() % 5)
                                   : 0.5f + 0x1p-17f * static_cast<float>(random() % 3);
      }
    };
    p.revenuePerUnit = kind == 3 ? pick({1.0f, 0x1p-20f}) : pick({1.0f, 1.0f, 0.5f, -1.0f});
    for (int i = 1; i <= n; ++i) {
      model.volume.v[i] = std::fabs(amount());
      model.entryCost.v[1][i] = amount();
      for (int j = 1; j <= n; ++j) model.viaCost.v[j][i] = amount();
    }
    const int leftOut = round % 4 == 3 ? 1 + static_cast<int>(random() % n) : 0;
    SCOPED_TRACE("round " + std::to_string(round) + " N=" + std::to_string(n) +
                 " T=" + std::to_string(t) + " kind " + std::to_string(kind) + " left out " +
                 std::to_string(leftOut));
    const Stopped stop = checkEveryForm(model, leftOut);
    if (stop.number == 0) ++tally.solved;
    if (stop == Stopped{kErrorOverflow, errorLocation(Stmt::kRevenueSum)}) ++tally.revenue;
    if (stop == Stopped{kErrorOverflow, errorLocation(Stmt::kEntryCostSubtract)}) {
      ++tally.entryCost;
    }
    if (stop == Stopped{kErrorOverflow, errorLocation(Stmt::kMoveValue)}) ++tally.moveValue;
  }
  // Every kind of end must have been met for the comparison to mean much.
  EXPECT_GT(tally.solved, 60);
  EXPECT_GT(tally.revenue, 0);
  EXPECT_GT(tally.entryCost, 0);
  EXPECT_GT(tally.moveValue, 0);
}

// Faults placed in a later entry block of N = 12 (blocks of 1024 states,
// partial states 1 and 2 the two high bits), where the order of the
// statements decides which one stops the solve: a revenue that overflows
// after a move value that does in the same block or state, the reverse, an
// entry cost that overflows, a later period's move value, and sums that may
// overflow but do not.
TEST(WideRecursionTest, EveryVectorFormStopsWhereTheSolveMoveByMoveStops) {
  struct Case {
    const char* name;
    float rate;
    int horizon;
    // Volumes of partial states 1, 2 and 12 (bits 11, 10 and 0); the
    // others are 1. Entry cost of partial state 12 and 11 (bits 0 and 1).
    float volume1, volume2, volume12;
    float cost12, cost11;
    int number;  // 0: solved
    Stmt at;
  };
  const float e = 2.7182817f;  // e^1 stored: a rate of -1 at T = 1
  const Case cases[] = {
      // State 2049 (bits 11 and 0) overflows its revenue; its block's first
      // state 2048 stays for 2e38 x e first, which overflows.
      {"move value before a revenue", -1, 1, 2e38f, 0, 2e38f, 0, 0, kErrorOverflow,
       Stmt::kMoveValue},
      // The same without the growth: the revenue stops first.
      {"revenue in a later block", 0, 1, 2e38f, 0, 2e38f, 0, 0, kErrorOverflow, Stmt::kRevenueSum},
      // The revenue of state 3073 (bits 11, 10, 0) overflows; state 3072
      // enters partial state 12 at a cost of -2e38 first, whose cash flow
      // 1.5e38 + 1 + 2e38 overflows.
      {"entry cost before a revenue", 0, 1, 1e38f, 0.5e38f, 2e38f, -2e38f, 0, kErrorOverflow,
       Stmt::kEntryCostSubtract},
      // Each state of blocks 2 and 3 stays at 2e38 x e^0.4 = 2.98e38 in
      // period 2, and in period 1 at 2e38 x e^0.2 plus that.
      {"a later period's move value", -0.2f, 2, 1e38f, 1e38f, 0, 0, 0, kErrorOverflow,
       Stmt::kMoveValue},
      // Sums of exactly the largest float, and just below it: may overflow,
      // never do.
      {"the largest float", 0, 1, FLT_MAX, 0, 0, 0, 0, 0, Stmt::kRunSteps},
      {"just below the largest float", 0, 1, FLT_MAX / e * e, 0, 0, FLT_MAX, 0, 0, Stmt::kRunSteps},
      // Cash flows below the normal floats: the revenue 2^-126 less costs
      // 2^-126 + 2^-149 and 2^-127.
      {"cash flows below the normals", 0.05f, 3, 0x1p-126f, 0x1p-126f, 0x1p-126f,
       0x1p-126f + 0x1p-149f, 0x1p-127f, 0, Stmt::kRunSteps},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WideModel model;
    ModelParameters& p = model.parameters;
    p.partialStateCount = 12;
    p.stateCount = 4096;
    p.horizon = static_cast<float>(c.horizon);
    p.interestRate = c.rate;
    p.revenuePerUnit = 1;
    for (int i = 1; i <= 12; ++i) {
      model.volume.v[i] = c.volume12 < 1e-30f ? 0 : 1;
      model.entryCost.v[1][i] = 5;
      for (int j = 1; j <= 12; ++j) model.viaCost.v[j][i] = 7;
    }
    model.volume.v[1] = c.volume1;
    model.volume.v[2] = c.volume2;
    model.volume.v[12] = c.volume12;
    model.entryCost.v[1][12] = c.cost12;
    model.entryCost.v[1][11] = c.cost11;
    for (int j = 1; j <= 12; ++j) {
      model.viaCost.v[j][12] = c.cost12;
      model.viaCost.v[j][11] = c.cost11;
    }
    const Stopped stop = checkEveryForm(model);
    const Stopped expected = c.number == 0 ? Stopped{} : Stopped{c.number, errorLocation(c.at)};
    EXPECT_EQ(stop, expected);
  }
}

// A period-1 sum that is a halfway point in double only, in every state of
// every block with bit b clear: revenue 0, entering partial state N - b at a
// cost of -(0.5 + 2^-17), whose successor's value in period 2 is 2^23 + 1.
// At a rate of 2^-16, (0.5 + 2^-17)(1 - 2^-16) = 0.5 - 2^-33, plus 2^23 + 1
// stores 2^23 + 1, the double sum rounds to 2^23 + 2: the state must be
// valued again.
TEST(WideRecursionTest, EveryVectorFormValuesAgainWhereASumIsHalfwayInDoubleOnly) {
  for (const int b : {0, 1, 2, 3, 7, 11}) {
    SCOPED_TRACE("bit " + std::to_string(b));
    WideModel model;
    ModelParameters& p = model.parameters;
    const int n = 12;
    p.partialStateCount = n;
    p.stateCount = 1 << n;
    p.horizon = 2;
    p.interestRate = 0x1p-16f;
    p.revenuePerUnit = 1;
    const int entered = n - b;
    for (int i = 1; i <= n; ++i) {
      model.volume.v[i] = 0;
      model.entryCost.v[1][i] = 1e6f;
      for (int j = 1; j <= n; ++j) model.viaCost.v[j][i] = 1e6f;
    }
    // Staying in a state with bit b set: (2^23 + 257)(1 - 2^-15) stores
    // 2^23 + 1 in period 2.
    model.volume.v[entered] = 0x1p23f + 257;
    model.entryCost.v[1][entered] = -(0.5f + 0x1p-17f);
    for (int j = 1; j <= n; ++j) model.viaCost.v[j][entered] = -(0.5f + 0x1p-17f);
    ASSERT_EQ(checkEveryForm(model), Stopped{});
    WideSolution wide;
    ASSERT_EQ(runStep([&] { solveWide(model, WideOptions{0, true}, wide); }), Stopped{});
    EXPECT_EQ(wide.at(1, 1), entered);
    EXPECT_EQ(wide.firstRow[0], 0x1p23f + 1);
  }
}

}  // namespace
}  // namespace voran::testing
