// The in-memory run: the same outcome, report and tables as the run of the
// program, and a run without the results ends as the whole run does.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/run.h"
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

}  // namespace
}  // namespace voran::testing
