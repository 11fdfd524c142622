// The transforms of the distributions: each passes a Kolmogorov-Smirnov test
// (continuous) or a chi-square test (discrete) on 1e5 draws at a fixed
// seed, against distribution functions written here from the C library's
// erfc and log; the normal quantile inverts the normal distribution
// function to its stated accuracy; bad parameters are refused.
#include "sweep/distributions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "sweep/counter_random.h"

namespace voran::testing {
namespace {

// Both goodness-of-fit tests draw this many. The Kolmogorov-Smirnov bound below follows it (about
// 0.00616 here), while the chi-square bound depends on the number of values and not on the draws.
constexpr int kDraws = 100000;
// The Kolmogorov-Smirnov statistic's 0.1% critical value for 1e5 draws:
// 1.9495 / sqrt(n).
const double kKsCritical = 1.9495 / std::sqrt(static_cast<double>(kDraws));

// The standard normal distribution function. Going through erfc keeps the digits of small lower
// tails, which 1 + erf would cancel away.
double phi(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value: a
// refused parameter list is reported as a failure, yet the distribution is still returned and the
// test goes on.
Distribution make(DistributionKind kind, std::vector<double> parameters) {
  Distribution d;
  d.kind = kind;
  d.parameters = std::move(parameters);
  EXPECT_EQ(prepareDistribution(d), "");
  return d;
}

// The largest distance between cdf and the empirical distribution of kDraws draws of d. The seed
// fixes the draws, so a result repeats from run to run.
double ksStatistic(const Distribution& d, const std::function<double(double)>& cdf,
                   std::uint64_t seed) {
  std::vector<double> draws(kDraws);
  for (int k = 0; k < kDraws; ++k) draws[k] = quantile(d, counterUniform(seed, k, 0));
  std::sort(draws.begin(), draws.end());
  double statistic = 0;
  for (int k = 0; k < kDraws; ++k) {
    const double f = cdf(draws[k]);
    // At the k-th sorted draw the empirical distribution jumps from k/n to (k + 1)/n, so both
    // sides of the step are measured. With k = 49999 and f = 0.503 the gaps are 0.00301 and
    // -0.003, and the first one counts.
    statistic = std::max(
        {statistic, f - static_cast<double>(k) / kDraws, static_cast<double>(k + 1) / kDraws - f});
  }
  return statistic;
}

TEST(DistributionsTest, ContinuousTransformsPassKolmogorovSmirnov) {
  // In logs, the factor 1.3 lies kNormal95 standard deviations above the median: at x = 669 * 1.3
  // the lognormal case's cdf is phi(kNormal95).
  const double sigma = std::log(1.3) / kNormal95;
  // The ends 9 and 15 are 2 standard deviations either side of 12, so the window holds 0.97725 -
  // 0.02275 = 0.9545 of the probability.
  const double truncLow = phi((9 - 12) / 1.5);
  const double truncHigh = phi((15 - 12) / 1.5);
  const double tailLow = phi((0.5 - 0) / 1.0);
  const double tailHigh = phi((3 - 0) / 1.0);
  const struct {
    const char* name;
    Distribution distribution;
    std::function<double(double)> cdf;
  } cases[] = {
      {"uniform 2 5", make(DistributionKind::kUniform, {2, 5}),
       [](double x) { return std::clamp((x - 2) / 3, 0.0, 1.0); }},
      {"triangular 9 10 12", make(DistributionKind::kTriangular, {9, 10, 12}),
       [](double x) {
         if (x <= 9) return 0.0;
         // The divisor is the whole width times the distance from the end to the mode. Both pieces
         // give 1/3 at the mode: 1 / 3 here, 1 - 4 / 6 from the next.
         if (x <= 10) return (x - 9) * (x - 9) / (3 * 1.0);
         if (x < 12) return 1 - (12 - x) * (12 - x) / (3 * 2.0);
         return 1.0;
       }},
      {"triangular 0 0 1 (mode at an end)", make(DistributionKind::kTriangular, {0, 0, 1}),
       [](double x) { return x <= 0 ? 0.0 : (x >= 1 ? 1.0 : 1 - (1 - x) * (1 - x)); }},
      {"normal 100 15", make(DistributionKind::kNormal, {100, 15}),
       [](double x) { return phi((x - 100) / 15); }},
      {"normal 12 1.5 9 15", make(DistributionKind::kNormal, {12, 1.5, 9, 15}),
       [&](double x) {
         // Rescales the window's share to run from 0 at 9 to 1 at 15; at 12 it is (0.5 - 0.02275)
         // / 0.9545 = 0.5.
         return std::clamp((phi((x - 12) / 1.5) - truncLow) / (truncHigh - truncLow), 0.0, 1.0);
       }},
      {"normal 0 1 0.5 3 (an upper tail)", make(DistributionKind::kNormal, {0, 1, 0.5, 3}),
       [&](double x) { return std::clamp((phi(x) - tailLow) / (tailHigh - tailLow), 0.0, 1.0); }},
      {"lognormal 669 1.3", make(DistributionKind::kLognormal, {669, 1.3}),
       [&](double x) { return x <= 0 ? 0.0 : phi(std::log(x / 669) / sigma); }},
  };
  for (const auto& c : cases) {
    const double statistic = ksStatistic(c.distribution, c.cdf, 20261225);
    EXPECT_LT(statistic, kKsCritical) << c.name;
  }
}

TEST(DistributionsTest, TruncatedDrawsStayInsideTheirEnds) {
  // A window far out in the upper tail, holding only about 2.8e-5 of the probability, where
  // rounding could most easily push a draw past an end.
  const Distribution d = make(DistributionKind::kNormal, {0, 1, 4, 4.5});
  for (int k = 0; k < 10000; ++k) {
    const double x = quantile(d, counterUniform(3, k, 0));
    ASSERT_GE(x, 4);
    ASSERT_LE(x, 4.5);
  }
  // A vanishing uniform must give the lower end exactly, not a neighbouring double.
  EXPECT_EQ(quantile(d, 1e-300), 4);
}

TEST(DistributionsTest, DiscreteTransformPassesChiSquare) {
  Distribution d;
  d.kind = DistributionKind::kDiscrete;
  d.values = {200, 240, 300, 410};
  d.probabilities = {0.25, 0.5, 0.15, 0.1};
  ASSERT_EQ(prepareDistribution(d), "");
  std::vector<int> counts(d.values.size());
  for (int k = 0; k < kDraws; ++k) {
    const double x = quantile(d, counterUniform(11, k, 2));
    // Exact comparison: the transform has to return one of the listed values unchanged. The check
    // after it also keeps the index into counts in range.
    const auto at = std::find(d.values.begin(), d.values.end(), x);
    ASSERT_NE(at, d.values.end()) << x;
    ++counts[at - d.values.begin()];
  }
  double chiSquare = 0;
  for (std::size_t j = 0; j < counts.size(); ++j) {
    const double expected = kDraws * d.probabilities[j];
    // The expected counts are 25000, 50000, 15000 and 10000; a count of 50200 for the value 240
    // would add 200 * 200 / 50000 = 0.8. The four counts sum to kDraws, which leaves three degrees
    // of freedom.
    chiSquare += (counts[j] - expected) * (counts[j] - expected) / expected;
  }
  // The 0.1% critical value of chi-square with 3 degrees of freedom.
  EXPECT_LT(chiSquare, 16.27);
}

TEST(DistributionsTest, NormalQuantileInvertsTheDistributionFunction) {
  // The exact quantile by one Newton step from the approximation on the
  // C library's erfc (of the tail that holds u, so that 1 - u loses
  // nothing), against the approximation's relative error of 1.15e-9.
  std::vector<double> probabilities;
  // Tripling covers both tails evenly in logarithm, from 1e-15 up to the 0.02 where the even steps
  // below take over.
  for (double u = 1e-15; u < 0.02; u *= 3) {
    probabilities.push_back(u);
    probabilities.push_back(1 - u);
  }
  for (double u = 0.02; u < 0.99; u += 0.01) probabilities.push_back(u);
  for (const double u : probabilities) {
    const double z = normalQuantile(u);
    const bool upper = u > 0.5;
    // For u above 0.5 the subtraction is exact, so this is the tail of the stored double, whatever
    // rounding 1 - u took when it was put in the list.
    const double tail = upper ? 1 - u : u;
    const double tailAtZ = 0.5 * std::erfc((upper ? z : -z) / std::sqrt(2.0));
    const double density = std::exp(-z * z / 2) / std::sqrt(2 * std::numbers::pi);
    // The sign follows the tail's slope: an upper tail that is too large means z is too low and
    // must rise, a lower tail that is too large means z is too high.
    const double exact = z + (upper ? 1 : -1) * (tailAtZ - tail) / density;
    // The absolute 1e-15 matters near u = 0.5, where the quantile nears 0 and a relative allowance
    // shrinks to nothing.
    EXPECT_NEAR(z, exact, 1.2e-9 * std::fabs(exact) + 1e-15) << "u = " << u;
  }
  EXPECT_EQ(normalQuantile(0.5), 0);
  // normalProbability is its inverse to adjacent doubles.
  for (const double x : {-6.0, -1.5, 0.0, 0.25, 2.0}) {
    // Together the two checks place p on the boundary: its quantile reaches x, and that of the
    // next double below falls short.
    const double p = normalProbability(x);
    EXPECT_GE(normalQuantile(p), x);
    EXPECT_LT(normalQuantile(std::nextafter(p, 0.0)), x);
  }
}

TEST(DistributionsTest, ParametersThatDescribeNoDistributionAreRefused) {
  const struct {
    DistributionKind kind;
    std::vector<double> parameters;
    const char* error;
  } cases[] = {
      {DistributionKind::kUniform, {3, 3}, "A < B"},
      {DistributionKind::kUniform, {1}, "uniform needs A B"},
      {DistributionKind::kUniform, {0, INFINITY}, "finite"},
      {DistributionKind::kTriangular, {1, 5, 4}, "MODE"},
      {DistributionKind::kNormal, {1, 0}, "SD > 0"},
      {DistributionKind::kNormal, {1, 1, 2}, "MEAN SD"},
      {DistributionKind::kNormal, {1, 1, 3, 2}, "A < B"},
      {DistributionKind::kNormal, {0, 1, 60, 70}, "no probability"},
      {DistributionKind::kLognormal, {-1, 2}, "MEDIAN > 0"},
      {DistributionKind::kLognormal, {1, 1}, "FACTOR > 1"},
  };
  for (const auto& c : cases) {
    Distribution d;
    d.kind = c.kind;
    d.parameters = c.parameters;
    const std::string error = prepareDistribution(d);
    // Only a fragment of the message is compared, so its wording may change around it. The normal
    // window 60 to 70 has its ends in order, but its probability is far below the least double.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.error << ": got \"" << error << "\"";
  }
  // A discrete distribution is given by values and probabilities instead of parameters, so it
  // stands outside the table; these probabilities sum to 0.9.
  Distribution d;
  d.kind = DistributionKind::kDiscrete;
  d.values = {1, 2};
  d.probabilities = {0.5, 0.4};
  EXPECT_NE(prepareDistribution(d).find("sum to 1"), std::string::npos);
}

}  // namespace
}  // namespace voran::testing
