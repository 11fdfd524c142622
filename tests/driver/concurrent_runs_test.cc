// Many runs in one process at the same time: every run's outcome, report and
// solved tables are those of the same run made alone. A run's state (its
// channels, its arithmetic and pending fault, its tables) belongs to it, so
// nothing may leak from one run into another on the same or another thread.
// The ThreadSanitizer build runs this test too.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "check/model_check.h"
#include "driver/run.h"
#include "support/model_fixture.h"

namespace voran::testing {
namespace {

struct Result {
  RunOutcome outcome;
  std::string report;
  bool solved = false;
  std::vector<float> presentValue;
  std::vector<float> nextState;
  int checkExit = 0;
};

Result runOne(const std::string& bytes) {
  const InMemoryRun run = runModelBytes(bytes);
  Result result{run.outcome, run.report, run.solved, {}, {}, checkExitStatus(checkModel(bytes))};
  if (const Model* model = run.solvedModel()) {
    const auto& values = model->presentValue.v;
    const auto& next = model->nextState.v;
    result.presentValue.assign(&values[0][0], &values[0][0] + sizeof values / sizeof(float));
    result.nextState.assign(&next[0][0], &next[0][0] + sizeof next / sizeof(float));
  }
  return result;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

TEST(ConcurrentRunsTest, EachRunAmongManyEqualsTheSameRunAlone) {
  const std::vector<std::string> models = variedModels();
  std::vector<Result> alone;
  alone.reserve(models.size());
  for (const std::string& bytes : models) alone.push_back(runOne(bytes));

  // Both outcomes and every stage of a stop must be among the runs.
  int normal = 0;
  int stopped = 0;
  for (const Result& result : alone) (result.outcome.errorNumber == 0 ? normal : stopped) += 1;
  ASSERT_GT(normal, 50);
  ASSERT_GT(stopped, 50);

  constexpr int kThreads = 8;
  std::vector<Result> together(models.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (std::size_t k; (k = next.fetch_add(1)) < models.size();) together[k] = runOne(models[k]);
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (std::size_t k = 0; k < models.size(); ++k) {
    SCOPED_TRACE("model " + std::to_string(k));
    EXPECT_EQ(together[k].outcome.exitStatus, alone[k].outcome.exitStatus);
    EXPECT_EQ(together[k].outcome.errorNumber, alone[k].outcome.errorNumber);
    EXPECT_EQ(together[k].outcome.errorLocation, alone[k].outcome.errorLocation);
    EXPECT_TRUE(together[k].report == alone[k].report);
    EXPECT_EQ(together[k].solved, alone[k].solved);
    EXPECT_TRUE(sameBits(together[k].presentValue, alone[k].presentValue));
    EXPECT_TRUE(sameBits(together[k].nextState, alone[k].nextState));
    EXPECT_EQ(together[k].checkExit, alone[k].checkExit);
  }
}

}  // namespace
}  // namespace voran::testing
