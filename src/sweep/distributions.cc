/*
 * Checks a distribution, turns a probability u into its value, and writes it back as text.
 * prepareDistribution has to succeed before quantile is called: it fills the truncation
 * probabilities, the logarithms or the running sums that quantile reads without checking. The
 * normal, truncated normal and lognormal share normalQuantile, and normalProbability inverts that
 * same approximation, so the two have to change together. The state lives in the Distribution
 * alone, which quantile leaves unchanged.
 */
#include "sweep/distributions.h"

#include <charconv>
#include <cmath>

#include "runtime/extended_math.h"

namespace voran {

namespace {

std::string shortest(double value) {
  // The shortest text that reads back as the same double takes at most 24 characters, so to_chars
  // cannot run out of room here.
  char text[40];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

bool finite(const std::vector<double>& values) {
  for (const double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

}  // namespace

double logDouble(double x) { return logExtended(Extended(x)).toDouble(); }
double expDouble(double x) { return expExtended(Extended(x)).toDouble(); }

double normalQuantile(double u) {
  static constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,
                                 -2.759285104469687e+02, 1.383577518672690e+02,
                                 -3.066479806614716e+01, 2.506628277459239e+00};
  static constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02,
                                 -1.556989798598866e+02, 6.680131188771972e+01,
                                 -1.328068155288572e+01};
  static constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01,
                                 -2.400758277161838e+00, -2.549732539343734e+00,
                                 4.374664141464968e+00,  2.938163982698783e+00};
  static constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01,
                                 2.445134137142996e+00, 3.754408661907416e+00};
  constexpr double kLowTail = 0.02425;
  const auto tail = [&](double p) {
    // The tail formula works in q = sqrt(-2 ln p), which needs p above 0; the callers pass the
    // smaller of u and 1 - u.
    const double q = std::sqrt(-2 * logDouble(p));
    return (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
           ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
  };
  if (u < kLowTail) return tail(u);
  // The normal is symmetric, so the upper tail is the lower one negated. For u of at least 0.5 the
  // subtraction 1 - u is exact and adds no rounding of its own.
  if (u > 1 - kLowTail) return -tail(1 - u);
  // The middle piece is odd in q: u = 0.5 gives q = 0 and so exactly 0.
  const double q = u - 0.5;
  const double r = q * q;
  return (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
         (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
}

double normalProbability(double x) {
  // The quantile rises with u; 1100 halvings reach adjacent doubles from
  // any start in (0, 1), and the loop stops there.
  if (x >= normalQuantile(1 - 0x1p-53)) return 1 - 0x1p-53;
  // Both clamps keep the result strictly between 0 and 1, so that it can go back into
  // normalQuantile, and they make sure that the two starting ends enclose x.
  if (x <= normalQuantile(0x1p-1074)) return 0x1p-1074;
  double low = 0x1p-1074;
  double high = 1 - 0x1p-53;
  for (int step = 0; step < 1100; ++step) {
    const double middle = low + (high - low) / 2;
    if (middle <= low || middle >= high) break;
    (normalQuantile(middle) < x ? low : high) = middle;
  }
  return high;
}

std::string prepareDistribution(Distribution& distribution) {
  std::vector<double>& p = distribution.parameters;
  // Comes before the cases, so that the comparisons and sums below never meet an infinity or a
  // NaN.
  if (!finite(p) || !finite(distribution.values) || !finite(distribution.probabilities)) {
    return "every number must be finite";
  }
  switch (distribution.kind) {
    case DistributionKind::kUniform:
      if (p.size() != 2) return "uniform needs A B";
      if (!(p[0] < p[1])) return "uniform needs A < B";
      return "";
    case DistributionKind::kTriangular:
      if (p.size() != 3) return "triangular needs A MODE B";
      if (!(p[0] <= p[1] && p[1] <= p[2] && p[0] < p[2])) {
        return "triangular needs A <= MODE <= B and A < B";
      }
      return "";
    case DistributionKind::kNormal: {
      if (p.size() != 2 && p.size() != 4) return "normal needs MEAN SD, optionally A B";
      if (!(p[1] > 0)) return "normal needs SD > 0";
      distribution.truncated = p.size() == 4;
      if (!distribution.truncated) return "";
      if (!(p[2] < p[3])) return "a truncated normal needs A < B";
      // The ends in standard deviations from the mean: mean 10, SD 2, A = 14 and B = 16 give 2 and
      // 3.
      double low = (p[2] - p[0]) / p[1];
      double high = (p[3] - p[0]) / p[1];
      // An upper tail is drawn as the lower tail of -x, where doubles near
      // probability 0 are dense.
      distribution.mirrored = low > 0;
      // Negating reverses the order, so the ends also change places: 2 and 3 become -3 and -2.
      if (distribution.mirrored) {
        const double swap = low;
        low = -high;
        high = -swap;
      }
      distribution.lowerProbability = normalProbability(low);
      distribution.upperProbability = normalProbability(high);
      // Ends that differ can still share one probability: for mean 0 and SD 1, 50 to 60 mirrors to
      // -60 to -50, and both are clamped to 2^-1074.
      if (!(distribution.upperProbability > distribution.lowerProbability)) {
        return "the truncation to A B leaves no probability";
      }
      return "";
    }
    case DistributionKind::kLognormal:
      if (p.size() != 2) return "lognormal needs MEDIAN FACTOR";
      if (!(p[0] > 0)) return "lognormal needs MEDIAN > 0";
      if (!(p[1] > 1)) return "lognormal needs FACTOR > 1";
      distribution.logMedian = logDouble(p[0]);
      // Makes u = 0.95 land on median times factor: median 2 and factor 3 give about 6 there.
      distribution.logSigma = logDouble(p[1]) / kNormal95;
      return "";
    case DistributionKind::kDiscrete: {
      const std::vector<double>& q = distribution.probabilities;
      if (distribution.values.empty() || q.size() != distribution.values.size()) {
        return "discrete needs V1:P1 V2:P2 ...";
      }
      double sum = 0;
      // Emptied first, so that preparing the same distribution again does not append to the old
      // sums.
      distribution.cumulative.clear();
      for (const double probability : q) {
        if (!(probability > 0 && probability <= 1)) {
          return "a discrete probability must be above 0 and at most 1";
        }
        sum += probability;
        distribution.cumulative.push_back(sum);
      }
      // The tolerance lets through sums that rounding moves off 1: ten times 0.1 adds up to
      // slightly less than 1 in double.
      if (std::fabs(sum - 1) > 1e-9) return "the discrete probabilities must sum to 1";
      // The last value takes what rounding leaves of the sum.
      distribution.cumulative.back() = 1;
      return "";
    }
  }
  return "unknown distribution";
}

double quantile(const Distribution& distribution, double u) {
  const std::vector<double>& p = distribution.parameters;
  switch (distribution.kind) {
    case DistributionKind::kUniform:
      return p[0] + (p[1] - p[0]) * u;
    case DistributionKind::kTriangular: {
      const double width = p[2] - p[0];
      // Inverts the rising side below the mode and the falling side from it on. For 0, 1, 4 the
      // mode is at u = 0.25: u = 0.16 gives sqrt(0.16 * 4 * 1) = 0.8, and u = 0.25 gives 4 -
      // sqrt(0.75 * 4 * 3) = 1. With the mode at A the first branch is never taken.
      if (u * width < p[1] - p[0]) return p[0] + std::sqrt(u * width * (p[1] - p[0]));
      return p[2] - std::sqrt((1 - u) * width * (p[2] - p[1]));
    }
    case DistributionKind::kNormal: {
      if (!distribution.truncated) return p[0] + p[1] * normalQuantile(u);
      // Mirrored, u runs down from the upper probability, so that the
      // quantile still rises with u.
      const double width = distribution.upperProbability - distribution.lowerProbability;
      const double w = distribution.mirrored ? distribution.upperProbability - width * u
                                             : distribution.lowerProbability + width * u;
      // For mean 10, SD 2 and ends 14 and 16, u near 0 puts w near the upper probability, z near
      // -2 and x near 14.
      const double z = normalQuantile(w);
      const double x = p[0] + p[1] * (distribution.mirrored ? -z : z);
      // The ends are where the quantile meets them to rounding; a draw stays
      // inside them.
      return x < p[2] ? p[2] : (x > p[3] ? p[3] : x);
    }
    case DistributionKind::kLognormal:
      return expDouble(distribution.logMedian + distribution.logSigma * normalQuantile(u));
    case DistributionKind::kDiscrete: {
      // Finds the first running sum above u, so a u equal to a sum belongs to the next value: with
      // sums 0.25 and 1, u = 0.25 gives the second. The size test comes first and keeps k on the
      // last value.
      std::size_t k = 0;
      while (k + 1 < distribution.cumulative.size() && !(u < distribution.cumulative[k])) ++k;
      return distribution.values[k];
    }
  }
  return 0;
}

std::string distributionText(const Distribution& distribution) {
  const std::vector<double>& p = distribution.parameters;
  std::string text;
  // Appends, not a literal on the left of +: GCC 12 at -O3 takes that for an
  // overlapping copy.
  const auto add = [&](double v) {
    text += ' ';
    text += shortest(v);
  };
  switch (distribution.kind) {
    case DistributionKind::kUniform:
      text = "uniform";
      break;
    case DistributionKind::kTriangular:
      text = "triangular";
      break;
    case DistributionKind::kNormal:
      text = "normal";
      break;
    case DistributionKind::kLognormal:
      text = "lognormal";
      break;
    case DistributionKind::kDiscrete:
      text = "discrete";
      for (std::size_t k = 0; k < distribution.values.size(); ++k) {
        add(distribution.values[k]);
        text += ':';
        text += shortest(distribution.probabilities[k]);
      }
      return text;
  }
  // The parameters follow in their stored order, as in "normal 10 2 14 16"; a discrete
  // distribution has already returned its value:probability pairs.
  for (const double v : p) add(v);
  return text;
}

}  // namespace voran
