// The kept numbers of a load placed into another load of the same state
// table, against the load itself: every cell of the entry costs and vias as
// deriveEntryCosts derived them, and the value (or the stop) of paths.
#include "study/path_numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>

#include "driver/run.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/run_error.h"
#include "study/path_values.h"
#include "support/model_fixture.h"
#include "support/random_path.h"

namespace voran::testing {
namespace {

std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// A model of n partial states whose costs are drawn from few values, so that
// a via cost often ties with the base cost or another via; `huge` gives
// volumes whose revenues overflow in some states.
ModelValues drawnModel(int n, int t, std::mt19937& random, bool huge) {
  const auto pick = [&](std::initializer_list<float> values) {
    return values.begin()[std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(random)];
  };
  ModelValues values;
  values.partialStateCount = static_cast<float>(n);
  values.horizon = static_cast<float>(t);
  values.interestRate = pick({0.01f, 0.05f, 0.2f});
  values.revenuePerUnit = pick({1.5f, 3, 10});
  values.entryCostPerUnit = pick({0, 0.5f, -1});
  for (int i = 0; i < n; ++i) {
    values.volume.push_back(huge ? pick({1e38f, 3e38f, 5}) : pick({5, 10, 20, 40}));
    values.entryCost.push_back(pick({0, 30, 60, 90}));
  }
  for (int k = 0; k < n * n; ++k) values.viaCost.push_back(pick({-10, 0, 30, 60, 90, 1e30f}));
  return values;
}

std::unique_ptr<Model> loaded(const ModelValues& values) {
  InMemoryRun run = runModelBytes(modelFileText(values),
                                  InMemoryRunOptions{.writeResults = false, .solve = false});
  if (run.outcome.errorNumber != 0) return nullptr;
  return std::move(run.model);
}

struct Valued {
  int errorNumber = 0;
  float value = 0;
};

Valued valued(const Model& model, const StatePath& path) {
  const ArithmeticScope arithmetic;
  try {
    return Valued{0, valuePath(model, path).value};
  } catch (const RunError& error) {
    return Valued{error.number, 0};
  }
}

TEST(PathNumbersTest, PlacedNumbersGiveTheLoadsEntryCostsAndPathValues) {
  std::mt19937 random(17);
  const struct {
    int n;
    int t;
    bool huge;
  } cases[] = {{1, 3, false}, {2, 5, false},  {3, 4, true},   {4, 8, false},
               {5, 6, true},  {6, 10, false}, {8, 25, false}, {8, 12, true}};
  int stops = 0;
  int paths = 0;
  for (const auto& c : cases) {
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE("N = " + std::to_string(c.n) + ", round " + std::to_string(round));
      const std::unique_ptr<Model> own = loaded(drawnModel(c.n, c.t, random, c.huge));
      const std::unique_ptr<Model> other = loaded(drawnModel(c.n, c.t, random, false));
      ASSERT_TRUE(own && other);
      const std::vector<float> kept = keptPathNumbers(*own);
      ASSERT_EQ(kept.size(), keptPathNumberCount(*own));
      ASSERT_EQ(kept.size(), static_cast<std::size_t>(2 + 2 * c.n + c.n * c.n));
      // Every cell of the table.
      std::vector<EntryCell> every;
      const int states = 1 << c.n;
      for (int s = 1; s <= states; ++s) {
        for (int i = 1; i <= c.n; ++i) every.push_back(EntryCell{s, i});
      }
      Model placed = *other;
      placePathNumbers(placed, kept, every);
      for (const EntryCell& cell : every) {
        ASSERT_EQ(bits(placed.entryCost.v[cell.state][cell.entered]),
                  bits(own->entryCost.v[cell.state][cell.entered]))
            << "entryCost(" << cell.state << ", " << cell.entered << ")";
        ASSERT_EQ(bits(placed.entryVia.v[cell.state][cell.entered]),
                  bits(own->entryVia.v[cell.state][cell.entered]))
            << "entryVia(" << cell.state << ", " << cell.entered << ")";
      }
      // Paths valued with only their own cells placed.
      for (int p = 0; p < 8; ++p) {
        const StatePath path = randomPath(*own, c.t, random);
        std::vector<EntryCell> cells;
        addEntryCells(*other, path, cells);
        Model some = *other;
        placePathNumbers(some, kept, cells);
        const Valued expected = valued(*own, path);
        const Valued got = valued(some, path);
        ASSERT_EQ(got.errorNumber, expected.errorNumber);
        ASSERT_EQ(bits(got.value), bits(expected.value));
        stops += expected.errorNumber != 0 ? 1 : 0;
        ++paths;
      }
    }
  }
  EXPECT_GT(stops, 0) << "no valuation stopped";
  EXPECT_LT(stops, paths) << "every valuation stopped";
}

TEST(PathNumbersTest, NoneAreKeptOfCountsThatAreNotWhole) {
  ModelValues values;
  values.partialStateCount = 2.5f;
  values.horizon = 3;
  values.volume = {1, 2};
  values.entryCost = {3, 4};
  values.viaCost = {0, 1, 1, 0};
  const std::unique_ptr<Model> model = loaded(values);
  ASSERT_TRUE(model);
  EXPECT_EQ(keptPathNumberCount(*model), 0u);
  EXPECT_TRUE(keptPathNumbers(*model).empty());
}

}  // namespace
}  // namespace voran::testing
