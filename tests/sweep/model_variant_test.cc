// A variant of a model file run from the numbers its first load read gives
// the run of the rewritten file bit for bit: outcome, stop and location,
// report and tables, for every kind of number that varies, values that stop
// the run in the load or the recursion included.
#include "sweep/model_variant.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "check/shown_text.h"
#include "driver/run.h"
#include "engine/model.h"
#include "input/number_text.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/number.h"
#include "support/model_fixture.h"
#include "support/table_dump.h"
#include "sweep/number_name.h"

namespace voran::testing {
namespace {

// "" when the two runs are the same in every part a caller reads.
std::string runDifference(const InMemoryRun& replayed, const InMemoryRun& file) {
  if (replayed.outcome.exitStatus != file.outcome.exitStatus ||
      replayed.outcome.errorNumber != file.outcome.errorNumber ||
      replayed.outcome.errorLocation != file.outcome.errorLocation) {
    return "outcome " + std::to_string(replayed.outcome.errorNumber) + " at " +
           std::to_string(replayed.outcome.errorLocation) + ", the file's " +
           std::to_string(file.outcome.errorNumber) + " at " +
           std::to_string(file.outcome.errorLocation);
  }
  if (replayed.loaded != file.loaded || replayed.solved != file.solved) return "loaded or solved";
  if (replayed.report != file.report) return "report";
  const Model& a = *replayed.model;
  const Model& b = *file.model;
  if (a.parameters.title != b.parameters.title) return "title";
  const auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  if (!same(a.parameters.interestRate, b.parameters.interestRate) ||
      !same(a.parameters.revenuePerUnit, b.parameters.revenuePerUnit) ||
      !same(a.parameters.entryCostPerUnit, b.parameters.entryCostPerUnit) ||
      !same(a.parameters.stateCount, b.parameters.stateCount)) {
    return "parameters";
  }
  if (!same(a.volume, b.volume)) return "volume";
  if (!same(a.entryCost, b.entryCost)) return "entryCost";
  if (!same(a.viaCost, b.viaCost)) return "viaCost";
  if (!same(a.entryVia, b.entryVia)) return "entryVia";
  if (!same(a.stateBit, b.stateBit)) return "stateBit";
  return firstTableDifference(a, b, "replayed", "file");
}

// Values that leave a run as it is, change its plan, overflow a cost
// adjustment or the discount, or are subnormal (the least of all), the least
// normal, zero of either sign, of many digits or beyond single precision
// (which goes to the file's run).
const float kValues[] = {0.0f,
                         -0.0f,
                         1.0f,
                         0.04f,
                         3.5f,
                         -250.0f,
                         7.0e4f,
                         1.0e-40f,
                         1.4e-45f,
                         1.17549435e-38f,
                         0.1f,
                         16777216.0f,
                         123456.789f,
                         9.99999944e-11f,
                         3.0e38f,
                         -3.0e38f,
                         std::numeric_limits<float>::infinity()};

const char* const kNames[] = {"interestRate",  "revenuePerUnit", "entryCostPerUnit",
                              "volume(1)",     "volume(2)",      "entryCost(1, 2)",
                              "viaCost(1, 2)", "viaCost(2, 1)"};

TEST(ModelVariantTest, AVariantRunFromTheNumbersReadIsTheRunOfTheRewrittenFile) {
  int replayed = 0;
  int stopped = 0;
  for (const std::string& bytes : variedModels()) {
    for (const char* name : kNames) {
      const FieldRole role = *parseNumberName(name);
      const TemplateResult found = makeTemplate(bytes, std::vector<FieldRole>{role});
      if (!found.error.empty()) continue;
      replayed += found.model.replayable ? 1 : 0;
      for (const float value : kValues) {
        const float values[] = {value};
        for (const bool results : {false, true}) {
          const InMemoryRunOptions options{.writeResults = results};
          const InMemoryRun variant = runWithNumbers(found.model, values, options);
          const InMemoryRun file = runModelBytes(withNumbers(found.model, values), options);
          stopped += file.outcome.errorNumber != 0 ? 1 : 0;
          const std::string difference = runDifference(variant, file);
          ASSERT_EQ(difference, "") << name << " = " << storedNumberText(value) << " in\n"
                                    << bytes.substr(0, 200);
        }
      }
    }
  }
  // Most of the models load whole, and some values stop their runs.
  EXPECT_GT(replayed, 500);
  EXPECT_GT(stopped, 500);
}

TEST(ModelVariantTest, SeveralNumbersAtOnceAndAFileWhoseOwnLoadStops) {
  // Numbers read before the stop: the variants of the stopping file whose
  // entry cost per unit is small load whole.
  const std::vector<FieldRole> roles = {*parseNumberName("entryCostPerUnit"),
                                        *parseNumberName("interestRate"),
                                        *parseNumberName("volume(1)")};
  const std::string example = crlfLines(exampleModelLines());
  // The file's own entry cost per unit overflows the adjustment of the
  // first base entry cost, so its load stops before the volumes' costs.
  const std::string stops = crlfLines(editedExample(7, "3e38 entry cost per unit"));
  ASSERT_NE(runModelBytes(stops).outcome.errorNumber, 0);
  for (const std::string& bytes : {example, stops}) {
    const TemplateResult found = makeTemplate(bytes, roles);
    ASSERT_EQ(found.error, "");
    EXPECT_EQ(found.model.replayable, bytes == example);
    for (const float a : {-100.0f, 0.0f, 900.0f}) {
      for (const float r : {0.0f, 0.1f, 30.0f}) {
        for (const float v : {0.0f, 12.0f, 1.0e6f}) {
          const float values[] = {a, r, v};
          const InMemoryRun variant = runWithNumbers(found.model, values, {});
          const InMemoryRun file = runModelBytes(withNumbers(found.model, values));
          EXPECT_EQ(runDifference(variant, file), "") << a << " " << r << " " << v;
        }
      }
    }
  }
}

// The single a run stores for the text of a double, the slow way: the text
// of 17 digits, the field reader's conversion and the store.
float storedByText(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  const ArithmeticScope arithmetic;
  return storeFloat(convertNumberText(text));
}

// Doubles close to the halfway points between singles (where the quick
// rounding must give way to the text), across the whole range of singles,
// its ends, the subnormals and zeros, and random bits.
TEST(ModelVariantTest, AStoredValueIsTheSingleTheTextOfTheValueStores) {
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                0.1,
                                -2.5,
                                FLT_MIN,
                                -FLT_MIN,
                                FLT_MAX,
                                -FLT_MAX,
                                1e-39,
                                1.4e-45,
                                7e-46,
                                3.5e38,
                                1e300,
                                -1e300,
                                std::nextafter(static_cast<double>(FLT_MAX), 1e300),
                                std::nextafter(static_cast<double>(FLT_MIN), 0.0)};
  std::mt19937_64 random(11);
  for (int k = 0; k < 20000; ++k) {
    // A single's exponent range and a bit more on either side.
    const int exponent = std::uniform_int_distribution<int>(-130, 130)(random);
    const double base =
        std::ldexp(1.0 + std::uniform_real_distribution<double>(0, 1)(random), exponent);
    values.push_back(k % 2 == 0 ? base : -base);
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(base);
    const std::uint64_t halfway = (bits & ~((std::uint64_t{1} << 29) - 1)) | std::uint64_t{1} << 28;
    const std::int64_t step = std::uniform_int_distribution<std::int64_t>(-40, 40)(random);
    values.push_back(std::bit_cast<double>(halfway + static_cast<std::uint64_t>(step)));
  }
  for (int k = 0; k < 20000; ++k) values.push_back(std::bit_cast<double>(random()));
  int quick = 0;
  for (const double value : values) {
    const float expected = storedByText(value);
    const float got = storedValueOf(value);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(expected))
        << std::hexfloat << value;
    quick += std::isnormal(got) ? 1 : 0;
  }
  EXPECT_GT(quick, 30000);
}

}  // namespace
}  // namespace voran::testing
