// Rank correlation by reordering: every number keeps exactly the values its
// distribution gave, the ranks correlate as asked, and correlations that no
// set of numbers can have are refused.
#include "sweep/rank_correlation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "sweep/risk.h"
#include "sweep/uncertain_file.h"

namespace voran::testing {
namespace {

// Builds the samples straight from drawValue, one row for each sample k and one column for each
// number d, with no correlation applied: the state that correlateRanks starts from.
std::vector<std::vector<double>> drawsOf(const RiskRequest& request) {
  std::vector<std::vector<std::uint32_t>> strata;
  // Plain sampling leaves strata empty. A Latin hypercube needs one shuffle for each number,
  // pushed in the order of d, because drawValue gets the whole list together with d.
  if (request.sampling == Sampling::kLatinHypercube) {
    for (std::uint32_t d = 0; d < request.numbers.size(); ++d) {
      strata.push_back(stratumShuffle(request.seed, d, request.samples));
    }
  }
  std::vector<std::vector<double>> values(request.samples,
                                          std::vector<double>(request.numbers.size()));
  for (std::size_t k = 0; k < request.samples; ++k) {
    for (std::size_t d = 0; d < request.numbers.size(); ++d) {
      values[k][d] = drawValue(request, strata, k, d);
    }
  }
  return values;
}

TEST(RankCorrelationTest, ValuesKeptAndRanksCorrelatedAsAsked) {
  const UncertainParse parse = parseUncertainFile(
      "interestRate uniform 0.02 0.08\n"
      "revenuePerUnit triangular 8 10 12\n"
      "volume(1) lognormal 18 1.5\n"
      "volume(2) discrete 16:0.3 20:0.4 24:0.3\n"
      "correlation interestRate revenuePerUnit 0.7\n"
      "correlation volume(1) interestRate -0.5\n");
  ASSERT_EQ(parse.error, "");
  ASSERT_EQ(parse.correlations.size(), 2u);
  for (const Sampling sampling : {Sampling::kPlain, Sampling::kLatinHypercube}) {
    RiskRequest request;
    request.numbers = parse.numbers;
    request.samples = 4000;
    request.seed = 12;
    request.sampling = sampling;
    const std::vector<std::vector<double>> independent = drawsOf(request);
    // correlateRanks changes its argument in place, so it gets a copy and the uncorrelated draws
    // stay for comparison.
    std::vector<std::vector<double>> paired = independent;
    ASSERT_EQ(correlateRanks(paired, parse.correlations, request.seed), "");
    for (std::size_t d = 0; d < 4; ++d) {
      std::vector<double> before;
      std::vector<double> after;
      for (std::size_t k = 0; k < request.samples; ++k) {
        before.push_back(independent[k][d]);
        after.push_back(paired[k][d]);
      }
      // Sorting takes the order away, so equal columns hold the same doubles the same number of
      // times. The count matters for volume(2), where 4000 samples share three values.
      std::sort(before.begin(), before.end());
      std::sort(after.begin(), after.end());
      EXPECT_EQ(before, after) << "number " << d << " lost or gained a value";
    }
    // The rank correlation of 4000 samples has a standard error near
    // 1 / sqrt(4000) = 0.016; pairs asked for nothing stay near 0.
    EXPECT_NEAR(spearman(paired, 0, 1), 0.7, 0.05);
    // Columns follow the lines of the uncertain text: 0 is interestRate, 1 revenuePerUnit, 2
    // volume(1) and 3 volume(2).
    EXPECT_NEAR(spearman(paired, 2, 0), -0.5, 0.05);
    EXPECT_NEAR(spearman(paired, 1, 3), 0.0, 0.06);
    EXPECT_NEAR(spearman(independent, 0, 1), 0.0, 0.06);
  }
}

TEST(RankCorrelationTest, CorrelationsNoNumbersCanHaveAreRefused) {
  // In the first case each rho alone is allowed, but the three together are not: the determinant
  // is 1 + 2 * 0.9 * 0.9 * (-0.9) - 3 * 0.81 = -2.888, and a positive definite matrix needs one
  // above 0.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"interestRate uniform 0 1\nvolume(1) uniform 0 1\nvolume(2) uniform 0 1\n"
       "correlation interestRate volume(1) 0.9\ncorrelation interestRate volume(2) 0.9\n"
       "correlation volume(1) volume(2) -0.9\n",
       "not form a positive definite matrix"},
      {"interestRate uniform 0 1\ncorrelation interestRate volume(1) 0.5\n",
       "line 2: volume(1) is not one of the uncertain numbers"},
      {"interestRate uniform 0 1\nvolume(1) uniform 0 1\ncorrelation interestRate volume(1) 1\n",
       "line 3: a rank correlation lies between -1 and 1"},
      {"interestRate uniform 0 1\ncorrelation interestRate interestRate 0.5\n",
       "two different numbers"},
      {"interestRate uniform 0 1\nvolume(1) uniform 0 1\ncorrelation interestRate volume(1)\n",
       "correlation needs NAME1 NAME2 RHO"},
      {"interestRate uniform 0 1\nviaCost(1, 2) uniform 0 1\n"
       "correlation viaCost(1, 2) interestRate 0.5\ncorrelation interestRate viaCost(1,2) 0.2\n",
       "line 4: this pair is correlated already, on line 3"},
  };
  for (const auto& c : cases) {
    const UncertainParse parse = parseUncertainFile(c.text);
    EXPECT_NE(parse.error.find(c.error), std::string::npos) << c.text << "got: " << parse.error;
    // A refused file gives no numbers at all, even when the lines before the wrong one are good.
    EXPECT_TRUE(parse.numbers.empty());
  }
  // With 1 off the diagonal the second pivot is 1 - 1 * 1 = 0, so the result is empty. With 0.99
  // it is 1 - 0.9801 = 0.0199, small but still positive.
  EXPECT_TRUE(choleskyFactor({{1, 1}, {1, 1}}).empty());
  EXPECT_FALSE(choleskyFactor({{1, 0.99}, {0.99, 1}}).empty());
}

}  // namespace
}  // namespace voran::testing
