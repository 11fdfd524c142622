// The distributions an uncertain number can follow, and the transform of a
// uniform number in (0, 1) into a value of each: its quantile function, so
// that a Latin hypercube's strata of (0, 1) are strata of the distribution.
// The transforms use only IEEE double operations (+ - * / and the square
// root, which every processor rounds the same way) and the project's own
// exponential and logarithm, so that a draw has the same bits everywhere.
#ifndef VORAN_SWEEP_DISTRIBUTIONS_H_
#define VORAN_SWEEP_DISTRIBUTIONS_H_

#include <string>
#include <vector>

namespace voran {

enum class DistributionKind { kUniform, kTriangular, kNormal, kLognormal, kDiscrete };

struct Distribution {
  DistributionKind kind = DistributionKind::kUniform;
  // uniform: low, high; triangular: low, mode, high; normal: mean, sd and,
  // when truncated, low, high; lognormal: median, factor.
  std::vector<double> parameters;
  bool truncated = false;
  // discrete: the values and their probabilities, which sum to 1.
  std::vector<double> values;
  std::vector<double> probabilities;
  // Worked out once by prepareDistribution.
  double lowerProbability = 0;  // truncated normal: Phi of the standardized ends
  double upperProbability = 1;
  bool mirrored = false;  // truncated normal drawn on -x (an upper tail)
  double logMedian = 0;   // lognormal
  double logSigma = 0;
  std::vector<double> cumulative;  // discrete
};

// The 95th percentile of the standard normal: a lognormal's factor is the
// ratio of its 95th percentile to its median.
inline constexpr double kNormal95 = 1.6448536269514722;

// Checks the parameters and works out what the transform needs; an error
// text when they do not describe a distribution.
std::string prepareDistribution(Distribution& distribution);

// The value of the distribution at probability u.
// REQUIRES: 0 < u < 1; a prepared distribution.
double quantile(const Distribution& distribution, double u);

// The standard normal's quantile: the rational approximations of P. J.
// Acklam (relative error below 1.2e-9), which need a logarithm and a square
// root only.
double normalQuantile(double u);

// The standard normal's distribution function, the inverse of
// normalQuantile, found by halving: so that a truncated normal's ends are
// exactly where its quantile puts them.
double normalProbability(double x);

// The text of a distribution, as the uncertain file writes it.
std::string distributionText(const Distribution& distribution);

// Natural logarithm and exponential in double through the extended type's
// correctly rounded ones.
double logDouble(double x);
double expDouble(double x);

}  // namespace voran

#endif  // VORAN_SWEEP_DISTRIBUTIONS_H_
