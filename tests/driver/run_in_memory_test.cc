// The in-memory run: the same outcome, report and tables as the run of the
// program, and a run without the results ends as the whole run does.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "driver/run.h"
#include "support/model_bytes.h"
#include "support/model_fixture.h"

namespace voran::testing {
namespace {

TEST(RunInMemoryTest, WithoutTheResultsARunEndsAsTheWholeRun) {
  int solved = 0;
  for (const std::string& bytes : variedModels()) {
    const InMemoryRun whole = runModelBytes(bytes);
    const InMemoryRun tablesOnly = runModelBytes(bytes, InMemoryRunOptions{.writeResults = false});
    SCOPED_TRACE(bytes.substr(0, 60));
    EXPECT_EQ(tablesOnly.outcome.exitStatus, whole.outcome.exitStatus);
    EXPECT_EQ(tablesOnly.outcome.errorNumber, whole.outcome.errorNumber);
    EXPECT_EQ(tablesOnly.outcome.errorLocation, whole.outcome.errorLocation);
    EXPECT_EQ(tablesOnly.solved, whole.solved);
    EXPECT_TRUE(whole.report.starts_with(tablesOnly.report));
    if (whole.solved) {
      ++solved;
      const Model& a = *whole.solvedModel();
      const Model& b = *tablesOnly.solvedModel();
      EXPECT_EQ(std::memcmp(&a.presentValue, &b.presentValue, sizeof a.presentValue), 0);
      EXPECT_EQ(std::memcmp(&a.nextState, &b.nextState, sizeof a.nextState), 0);
      EXPECT_EQ(std::memcmp(&a.entryVia, &b.entryVia, sizeof a.entryVia), 0);
    } else {
      EXPECT_EQ(tablesOnly.solvedModel(), nullptr);
    }
  }
  EXPECT_GT(solved, 50);
}

// A run that is not to solve holds, where the whole run solves, every table
// the recursion reads as the whole run leaves it; it stops where the whole
// run stops before the recursion, and ends normally where the whole run
// stops inside it.
TEST(RunInMemoryTest, ARunNotToSolveHoldsTheTablesTheRecursionReads) {
  int compared = 0;
  for (const std::string& bytes : variedModels()) {
    const InMemoryRun whole = runModelBytes(bytes, InMemoryRunOptions{.writeResults = false});
    const InMemoryRun loaded = runModelBytes(bytes, InMemoryRunOptions{.solve = false});
    SCOPED_TRACE(bytes.substr(0, 60));
    EXPECT_FALSE(loaded.solved);
    EXPECT_EQ(loaded.solvedModel(), nullptr);
    if (!whole.solved) {
      if (loaded.outcome.errorNumber != 0) {
        EXPECT_EQ(loaded.outcome.errorNumber, whole.outcome.errorNumber);
        EXPECT_EQ(loaded.outcome.errorLocation, whole.outcome.errorLocation);
      }
      continue;
    }
    ++compared;
    EXPECT_EQ(loaded.outcome.errorNumber, 0);
    EXPECT_EQ(loaded.report, whole.report);  // the banner alone
    const Model& a = *whole.model;
    const Model& b = *loaded.model;
    const ModelParameters& p = a.parameters;
    const ModelParameters& q = b.parameters;
    EXPECT_EQ(p.title, q.title);
    for (const auto field : {&ModelParameters::reportMode, &ModelParameters::partialStateCount,
                             &ModelParameters::horizon, &ModelParameters::interestRate,
                             &ModelParameters::revenuePerUnit, &ModelParameters::entryCostPerUnit,
                             &ModelParameters::stateCount}) {
      EXPECT_EQ(std::memcmp(&(p.*field), &(q.*field), sizeof(float)), 0);
    }
    EXPECT_EQ(std::memcmp(&a.volume, &b.volume, sizeof a.volume), 0);
    EXPECT_EQ(std::memcmp(&a.entryCost, &b.entryCost, sizeof a.entryCost), 0);
    EXPECT_EQ(std::memcmp(&a.viaCost, &b.viaCost, sizeof a.viaCost), 0);
    EXPECT_EQ(std::memcmp(&a.entryVia, &b.entryVia, sizeof a.entryVia), 0);
    EXPECT_EQ(std::memcmp(&a.stateBit, &b.stateBit, sizeof a.stateBit), 0);
    const int row = static_cast<int>(a.parameters.horizon) + 1;
    EXPECT_EQ(
        std::memcmp(&a.presentValue.v[row], &b.presentValue.v[row], sizeof a.presentValue.v[row]),
        0);
  }
  EXPECT_GT(compared, 50);
}

// A run without a report, solved or only loaded, ends as the run with one,
// stops where it stops, and leaves the very same tables; its report is empty.
TEST(RunInMemoryTest, ARunWithoutAReportEndsAsTheRunWithOne) {
  int stopped = 0;
  for (const std::string& bytes : variedModels()) {
    for (const bool solve : {true, false}) {
      // Without the results, which write the report's scratch row.
      const InMemoryRun with =
          runModelBytes(bytes, InMemoryRunOptions{.writeResults = false, .solve = solve});
      const InMemoryRun without =
          runModelBytes(bytes, InMemoryRunOptions{.report = false, .solve = solve});
      SCOPED_TRACE(bytes.substr(0, 60) + (solve ? " solved" : " loaded"));
      EXPECT_EQ(without.outcome.exitStatus, with.outcome.exitStatus);
      EXPECT_EQ(without.outcome.errorNumber, with.outcome.errorNumber);
      EXPECT_EQ(without.outcome.errorLocation, with.outcome.errorLocation);
      EXPECT_EQ(without.loaded, with.loaded);
      EXPECT_EQ(without.solved, with.solved);
      EXPECT_EQ(without.report, "");
      if (with.loaded) {
        EXPECT_NE(with.report, "");  // the banner
      }
      const Model& a = *with.model;
      const Model& b = *without.model;
      EXPECT_EQ(a.parameters.title, b.parameters.title);
      for (const auto field : {&ModelParameters::reportMode, &ModelParameters::partialStateCount,
                               &ModelParameters::horizon, &ModelParameters::interestRate,
                               &ModelParameters::revenuePerUnit, &ModelParameters::entryCostPerUnit,
                               &ModelParameters::stateCount}) {
        EXPECT_EQ(std::memcmp(&(a.parameters.*field), &(b.parameters.*field), sizeof(float)), 0);
      }
      const auto same = [](const auto& x, const auto& y) {
        return std::memcmp(&x, &y, sizeof x) == 0;
      };
      EXPECT_TRUE(same(a.volume, b.volume) && same(a.entryCost, b.entryCost) &&
                  same(a.viaCost, b.viaCost) && same(a.entryVia, b.entryVia) &&
                  same(a.stateBit, b.stateBit) && same(a.presentValue, b.presentValue) &&
                  same(a.nextState, b.nextState) && same(a.bitRow, b.bitRow));
      stopped += with.outcome.errorNumber != 0 ? 1 : 0;
    }
  }
  EXPECT_GT(stopped, 50);
}

// A run in the model an earlier run left holds what a run in a new model
// holds: the tables of the run before, of another shape or stopped halfway,
// leave nothing behind.
TEST(RunInMemoryTest, ARunInASpareModelIsARunInANewOne) {
  std::unique_ptr<Model> spare;
  int reused = 0;
  for (const std::string& bytes : variedModels()) {
    const Model* const given = spare.get();
    const InMemoryRun fresh = runModelBytes(bytes);
    InMemoryRun again = runModelBytes(bytes, InMemoryRunOptions{.spareModel = &spare});
    SCOPED_TRACE(bytes.substr(0, 60));
    EXPECT_EQ(spare, nullptr);
    if (given != nullptr) {
      EXPECT_EQ(again.model.get(), given);
      ++reused;
    }
    EXPECT_EQ(again.outcome.exitStatus, fresh.outcome.exitStatus);
    EXPECT_EQ(again.outcome.errorNumber, fresh.outcome.errorNumber);
    EXPECT_EQ(again.outcome.errorLocation, fresh.outcome.errorLocation);
    EXPECT_EQ(again.report, fresh.report);
    const Model& a = *fresh.model;
    const Model& b = *again.model;
    EXPECT_EQ(a.parameters.title, b.parameters.title);
    EXPECT_TRUE(modelNumberBytes(a) == modelNumberBytes(b));
    spare = std::move(again.model);
  }
  EXPECT_GT(reused, 50);
}

}  // namespace
}  // namespace voran::testing
