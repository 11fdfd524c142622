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

// The valuations compared, how many stopped: both kinds must be among them.
struct Tally {
  int stops = 0;
  int paths = 0;

  void compare(const Valued& got, const Valued& expected) {
    EXPECT_EQ(got.errorNumber, expected.errorNumber);
    EXPECT_EQ(got.bits, expected.bits);
    stops += expected.errorNumber != 0 ? 1 : 0;
    ++paths;
  }

  void expectBothKinds() const {
    EXPECT_GT(stops, 0) << "no valuation stopped";
    EXPECT_LT(stops, paths) << "every valuation stopped";
  }
};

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
  Tally tally;
  onStudiedModels([&](const Model& model, int t) {
    // Both kept across the paths, as a sample's plans share them.
    PathArithmetic withRecords(model);
    PathArithmetic without(model);
    for (int p = 0; p < 12; ++p) {
      const StatePath path = randomPath(model, t, random);
      SCOPED_TRACE("path " + std::to_string(p));
      tally.compare(valued([&] { return pathValue(without, path); }),
                    valued([&] { return valuePath(withRecords, path).value; }));
    }
  });
  tally.expectBothKinds();
}

// Paths that end alike from some period on, the later ones valued from the
// earlier ones' values there, against each valued alone: the same bits and
// the same stop, where the earlier path stopped before that period, after
// it, or not at all.
TEST(PathValuesTest, PathsThatEndAlikeTakeTheValueOfTheirEndAsEachAloneHasIt) {
  std::mt19937 random(9);
  Tally tally;
  onStudiedModels([&](const Model& model, int t) {
    PathArithmetic shared(model);
    PathTails tails;
    std::vector<StatePath> paths;  // the tails refer to them
    paths.reserve(40);
    for (int round = 0; round < 4; ++round) {
      paths.push_back(randomPath(model, t, random));
      const StatePath first = paths.back();
      for (int k = 0; k <= t; k += std::max(1, t / 4)) {
        paths.push_back(reorderedPrefix(model, first, k, random));
      }
      paths.push_back(first);  // the same path again
    }
    for (std::size_t p = 0; p < paths.size(); ++p) {
      SCOPED_TRACE("path " + std::to_string(p));
      // Alone: a fresh arithmetic and no tails.
      PathArithmetic alone(model);
      tally.compare(valued([&] { return pathValue(shared, paths[p], tails); }),
                    valued([&] { return pathValue(alone, paths[p]); }));
    }
  });
  tally.expectBothKinds();
}

}  // namespace
}  // namespace voran::testing
