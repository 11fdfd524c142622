// The value of a path without its periods' records against the valuation
// with them: the same bits, the same stop, with the shared values of one
// model's paths kept from path to path; and paths that end alike valued from
// one another's ends against each alone.
#include "study/path_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "driver/run.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/run_error.h"
#include "support/model_fixture.h"
#include "support/random_path.h"

namespace voran::testing {
namespace {

struct Valued {
  int errorNumber = 0;
  std::uint32_t bits = 0;
};

template <typename Value>
Valued valued(Value value) {
  const ArithmeticScope arithmetic;
  try {
    return Valued{0, std::bit_cast<std::uint32_t>(value())};
  } catch (const RunError& error) {
    return Valued{error.number, 0};
  }
}

// Calls test(model, t) on models of several shapes, of volumes whose
// revenues are modest and of volumes whose revenues overflow.
template <typename Test>
void onStudiedModels(Test test) {
  const struct {
    int n;
    int t;
  } shapes[] = {{1, 2}, {3, 6}, {5, 10}, {8, 25}};
  for (const auto& shape : shapes) {
    const int n = shape.n;
    const int t = shape.t;
    for (const float volume : {20.0f, 3e37f}) {
      ModelValues values;
      values.partialStateCount = static_cast<float>(n);
      values.horizon = static_cast<float>(t);
      values.interestRate = 0.05f;
      values.revenuePerUnit = 4;
      values.entryCostPerUnit = 0.5f;
      for (int i = 0; i < n; ++i) {
        values.volume.push_back(volume * static_cast<float>(i + 1));
        values.entryCost.push_back(static_cast<float>(30 * i));
      }
      for (int k = 0; k < n * n; ++k) values.viaCost.push_back(static_cast<float>(k % 7));
      const InMemoryRun run = runModelBytes(
          modelFileText(values), InMemoryRunOptions{.writeResults = false, .solve = false});
      ASSERT_EQ(run.outcome.errorNumber, 0);
      SCOPED_TRACE("N = " + std::to_string(n) + ", volume " + std::to_string(volume));
      test(*run.model, t);
    }
  }
}

TEST(PathValuesTest, AValueWithoutRecordsIsTheValuationsValueAndStop) {
  std::mt19937 random(5);
  int stops = 0;
  int paths = 0;
  onStudiedModels([&](const Model& model, int t) {
    // Both kept across the paths, as a sample's plans share them.
    PathArithmetic withRecords(model);
    PathArithmetic without(model);
    for (int p = 0; p < 12; ++p) {
      const StatePath path = randomPath(model, t, random);
      SCOPED_TRACE("path " + std::to_string(p));
      const Valued expected = valued([&] { return valuePath(withRecords, path).value; });
      const Valued got = valued([&] { return pathValue(without, path); });
      EXPECT_EQ(got.errorNumber, expected.errorNumber);
      EXPECT_EQ(got.bits, expected.bits);
      stops += expected.errorNumber != 0 ? 1 : 0;
      ++paths;
    }
  });
  EXPECT_GT(stops, 0) << "no valuation stopped";
  EXPECT_LT(stops, paths) << "every valuation stopped";
}

// Paths that end alike from some period on, the later ones valued from the
// earlier ones' values there, against each valued alone: the same bits and
// the same stop, where the earlier path stopped before that period, after
// it, or not at all.
TEST(PathValuesTest, PathsThatEndAlikeTakeTheValueOfTheirEndAsEachAloneHasIt) {
  std::mt19937 random(9);
  int stops = 0;
  int paths = 0;
  onStudiedModels([&](const Model& model, int t) {
    PathArithmetic shared(model);
    PathTails tails;
    std::vector<StatePath> valued;  // the tails refer to them
    valued.reserve(40);
    for (int round = 0; round < 4; ++round) {
      valued.push_back(randomPath(model, t, random));
      const StatePath first = valued.back();
      for (int k = 0; k <= t; k += std::max(1, t / 4)) {
        valued.push_back(reorderedPrefix(model, first, k, random));
      }
      valued.push_back(first);  // the same path again
    }
    for (std::size_t p = 0; p < valued.size(); ++p) {
      SCOPED_TRACE("path " + std::to_string(p));
      // Alone: a fresh arithmetic and no tails.
      PathArithmetic alone(model);
      const Valued expected = ::voran::testing::valued([&] { return pathValue(alone, valued[p]); });
      const Valued got =
          ::voran::testing::valued([&] { return pathValue(shared, valued[p], tails); });
      EXPECT_EQ(got.errorNumber, expected.errorNumber);
      EXPECT_EQ(got.bits, expected.bits);
      stops += expected.errorNumber != 0 ? 1 : 0;
      ++paths;
    }
  });
  EXPECT_GT(stops, 0) << "no valuation stopped";
  EXPECT_LT(stops, paths) << "every valuation stopped";
}

}  // namespace
}  // namespace voran::testing
