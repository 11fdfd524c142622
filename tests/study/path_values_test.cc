// The value of a path without its periods' records against the valuation
// with them: the same bits, the same stop, with the shared values of one
// model's paths kept from path to path.
#include "study/path_values.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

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

TEST(PathValuesTest, AValueWithoutRecordsIsTheValuationsValueAndStop) {
  std::mt19937 random(5);
  int stops = 0;
  int paths = 0;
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
      const Model& model = *run.model;
      // Both kept across the paths, as a sample's plans share them.
      PathArithmetic withRecords(model);
      PathArithmetic without(model);
      for (int p = 0; p < 12; ++p) {
        const StatePath path = randomPath(model, t, random);
        SCOPED_TRACE("N = " + std::to_string(n) + ", path " + std::to_string(p));
        const Valued expected = valued([&] { return valuePath(withRecords, path).value; });
        const Valued got = valued([&] { return pathValue(without, path); });
        EXPECT_EQ(got.errorNumber, expected.errorNumber);
        EXPECT_EQ(got.bits, expected.bits);
        stops += expected.errorNumber != 0 ? 1 : 0;
        ++paths;
      }
    }
  }
  EXPECT_GT(stops, 0) << "no valuation stopped";
  EXPECT_LT(stops, paths) << "every valuation stopped";
}

}  // namespace
}  // namespace voran::testing
