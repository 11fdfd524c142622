// The distribution of a quantity over the samples: its percentiles by the
// nearest rank, its minimum and maximum, against the plain reference of one
// whole sort of the values in their order (-0 before 0), on values with many
// ties, zeros of both signs and singles from one end of the line to the
// other; and a run's summary, on one thread and on several, against one
// plain pass over its samples in their order.
#include "sweep/risk_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "sweep/risk.h"

namespace voran::testing {
namespace {

std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

TEST(RiskSummaryTest, PercentilesAreTheNearestRanksOfOneWholeSort) {
  std::mt19937 random(26);
  for (const std::size_t count : {1u, 2u, 3u, 7u, 99u, 100u, 101u, 1000u, 4099u}) {
    for (int round = 0; round < 5; ++round) {
      // Few distinct values, so that every rank sits among ties, from one
      // end of the singles to the other.
      constexpr float kKinds[] = {-INFINITY, -FLT_MAX, -1.25f, -0.5f, -1e-40f, -0.0f,   0.0f,
                                  1e-40f,    0.25f,    0.75f,  1.0f,  FLT_MAX, INFINITY};
      std::vector<float> values(count);
      for (float& v : values) v = kKinds[random() % std::size(kKinds)];
      SCOPED_TRACE(std::to_string(count) + " values, round " + std::to_string(round));
      std::vector<float> sorted = values;
      std::sort(sorted.begin(), sorted.end(), [](float a, float b) {
        return a < b || (a == b && std::signbit(a) && !std::signbit(b));
      });
      const Distribution1D d = summarizeValues(values);
      ASSERT_EQ(d.count, count);
      for (std::size_t k = 0; k < kPercentiles.size(); ++k) {
        const std::size_t rank = (static_cast<std::size_t>(kPercentiles[k]) * count + 99) / 100;
        EXPECT_EQ(bitsOf(d.percentiles[k]), bitsOf(sorted[std::max<std::size_t>(rank, 1) - 1]))
            << kPercentiles[k] << "%";
      }
      EXPECT_EQ(bitsOf(d.minimum), bitsOf(sorted.front()));
      EXPECT_EQ(bitsOf(d.maximum), bitsOf(sorted.back()));
    }
  }
  // The two zeros in their order.
  const Distribution1D zeros = summarizeValues({0.0f, -0.0f});
  EXPECT_TRUE(std::signbit(zeros.minimum));
  EXPECT_FALSE(std::signbit(zeros.maximum));
}

// Samples that stop (some of a value beyond single precision), plans whose
// valuation stops, and values of such different sizes that their sum in
// another order rounds otherwise; more samples than the schedules' numbering
// takes in one part (4,096), on one thread and on several.
TEST(RiskSummaryTest, ARunIsSummedAsOnePassOverItsSamplesInTheirOrder) {
  RiskResult result;
  result.plans.resize(2);
  result.plans[0].schedule = "1:1";
  result.plans[1].schedule = "1:2,2:1";
  const std::string schedules[] = {"1:1", "1:2,2:1", "2:1"};
  const std::size_t count = 10000;
  std::mt19937 random(7);
  const float sizes[] = {3e30f, -3e30f, 1.0f, 0.001f, -7.5f, 1e20f};
  result.samples.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    RiskSample& s = result.samples[k];
    s.index = k;
    if (random() % 50 == 0) {
      s.errorNumber = random() % 2 == 0 ? 6 : 15;
      s.storeFailed = s.errorNumber == 6 && random() % 2 == 0;
      continue;
    }
    s.optimum = sizes[random() % std::size(sizes)] * static_cast<float>(1 + random() % 9);
    s.schedule = schedules[random() % std::size(schedules)];
    s.plans.resize(2);
    for (PlanOutcome& outcome : s.plans) {
      if (random() % 40 == 0) {
        outcome.errorNumber = 6;
        continue;
      }
      outcome.value = sizes[random() % std::size(sizes)];
      outcome.regret = static_cast<float>(random() % 1000) * 0.125f;
    }
  }
  // The plain pass.
  std::map<int, std::size_t> errors;
  std::size_t storeErrors = 0;
  double optimumSum = 0;
  std::size_t ran = 0;
  double valueSum[2] = {0, 0};
  double regretSum[2] = {0, 0};
  std::size_t valued[2] = {0, 0};
  std::size_t optimalIn[2] = {0, 0};
  std::map<int, std::size_t> planErrors[2];
  for (const RiskSample& s : result.samples) {
    if (s.errorNumber != 0) {
      ++errors[s.errorNumber];
      storeErrors += s.storeFailed ? 1 : 0;
      continue;
    }
    optimumSum += s.optimum;
    ++ran;
    for (std::size_t p = 0; p < 2; ++p) {
      if (s.plans[p].errorNumber != 0) {
        ++planErrors[p][s.plans[p].errorNumber];
        continue;
      }
      valueSum[p] += s.plans[p].value;
      regretSum[p] += s.plans[p].regret;
      ++valued[p];
      optimalIn[p] += s.schedule == result.plans[p].schedule ? 1 : 0;
    }
  }
  for (const int jobs : {1, 3, 8}) {
    SCOPED_TRACE(jobs);
    const RiskSummary summary = summarizeRisk(result, jobs);
    EXPECT_EQ(summary.samples, count);
    EXPECT_EQ(summary.ran, ran);
    EXPECT_EQ(summary.errors, errors);
    EXPECT_EQ(summary.storeErrors, storeErrors);
    EXPECT_EQ(summary.optimum.count, ran);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(summary.optimum.mean),
              std::bit_cast<std::uint64_t>(optimumSum / static_cast<double>(ran)));
    ASSERT_EQ(summary.committed.size(), 2u);
    for (std::size_t p = 0; p < 2; ++p) {
      const PlanSummary& plan = summary.committed[p];
      EXPECT_EQ(plan.value.count, valued[p]);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(plan.value.mean),
                std::bit_cast<std::uint64_t>(valueSum[p] / static_cast<double>(valued[p])));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(plan.regret.mean),
                std::bit_cast<std::uint64_t>(regretSum[p] / static_cast<double>(valued[p])));
      EXPECT_EQ(plan.optimalIn, optimalIn[p]);
      EXPECT_EQ(plan.errors, planErrors[p]);
      EXPECT_TRUE(plan.candidate);
    }
  }
  // The order matters for these values: the same sum backwards differs.
  double backwards = 0;
  for (auto s = result.samples.rbegin(); s != result.samples.rend(); ++s) {
    if (s->errorNumber == 0) backwards += s->optimum;
  }
  EXPECT_NE(std::bit_cast<std::uint64_t>(backwards), std::bit_cast<std::uint64_t>(optimumSum));
}

}  // namespace
}  // namespace voran::testing
