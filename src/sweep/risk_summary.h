// What a set of samples shows: the distribution of a quantity (its mean and
// standard error, standard deviation, percentiles, extremes), how often
// each plan and each first-period decision is optimal with a 95% interval,
// and the value and regret of each committed plan.
#ifndef VORAN_SWEEP_RISK_SUMMARY_H_
#define VORAN_SWEEP_RISK_SUMMARY_H_

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "sweep/risk.h"

namespace voran {

inline constexpr std::array<int, 7> kPercentiles = {1, 5, 10, 50, 90, 95, 99};

struct Distribution1D {
  std::size_t count = 0;
  double mean = 0;
  double standardError = 0;
  double standardDeviation = 0;  // with n - 1
  std::array<float, kPercentiles.size()> percentiles{};
  float minimum = 0;
  float maximum = 0;
};

// The sums run in the values' order, so that the same values give the same
// bits. Percentile p is the value of rank ceil(p n / 100) in increasing
// order (the nearest rank).
Distribution1D summarizeValues(std::vector<float> values);

struct Frequency {
  std::string what;  // a plan's compact schedule, or a first-period decision
  std::size_t count = 0;
  double share = 0;
  double low = 0;  // the Wilson score interval at 95%
  double high = 0;
};

// The Wilson score interval of `count` successes in `total` trials.
void wilsonInterval(std::size_t count, std::size_t total, double& low, double& high);

struct PlanSummary {
  const CommittedPlan* plan = nullptr;
  Distribution1D value;
  Distribution1D regret;              // its mean is the expected value of perfect information
  std::size_t optimalIn = 0;          // samples whose optimal plan it is
  std::map<int, std::size_t> errors;  // valuations stopped, by error number
  bool candidate = false;             // optimal in some sample
};

struct RiskSummary {
  std::size_t samples = 0;
  std::size_t ran = 0;                // samples whose run ended normally
  std::map<int, std::size_t> errors;  // the others, by error number
  std::size_t storeErrors = 0;        // of them: a value beyond single precision
  Distribution1D optimum;
  std::vector<Frequency> plans;        // most often first
  std::vector<Frequency> firstMoves;   // "enter i" or "stay", most often first
  std::vector<PlanSummary> committed;  // one per plan of the result
  int robust = -1;                     // the index in `committed` of the robust choice, -1: none
};

// The decision of period 1 in a schedule as scheduleText writes it: "enter i"
// or "stay".
std::string firstPeriodDecision(const std::string& schedule);

// The summaries of the plans are made on up to `jobs` threads; the same
// for any number.
RiskSummary summarizeRisk(const RiskResult& result, int jobs = 1);

}  // namespace voran

#endif  // VORAN_SWEEP_RISK_SUMMARY_H_
