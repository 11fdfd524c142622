#include "sweep/risk_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "sweep/float_order.h"
#include "sweep/parallel_runs.h"
#include "sweep/schedule_numbers.h"

namespace voran {

namespace {

// The 97.5th percentile of the standard normal.
constexpr double kZ95 = 1.959963984540054;

std::vector<Frequency> frequencies(const std::map<std::string, std::size_t>& counts,
                                   std::size_t total) {
  std::vector<Frequency> out;
  for (const auto& [what, count] : counts) {
    Frequency f;
    f.what = what;
    f.count = count;
    f.share = static_cast<double>(count) / static_cast<double>(total);
    wilsonInterval(count, total, f.low, f.high);
    out.push_back(f);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Frequency& a, const Frequency& b) { return a.count > b.count; });
  return out;
}

}  // namespace

Distribution1D summarizeValues(std::vector<float> values) {
  Distribution1D d;
  d.count = values.size();
  if (values.empty()) return d;
  double sum = 0;
  for (const float v : values) sum += v;
  const double n = static_cast<double>(values.size());
  d.mean = sum / n;
  double squares = 0;
  for (const float v : values) squares += (v - d.mean) * (v - d.mean);
  d.standardDeviation = values.size() > 1 ? std::sqrt(squares / (n - 1)) : 0;
  d.standardError = d.standardDeviation / std::sqrt(n);
  // The nearest ranks in one order of every value, -0 before 0, so that the
  // value at a rank is the same whatever the algorithm that finds it: each
  // percentile's element found in the part above the one before, not the
  // whole order. The values are ranked as whole numbers in that order, which
  // compare faster than singles with their signs.
  std::vector<std::int32_t> keys(values.size());
  std::transform(values.begin(), values.end(), keys.begin(), totalOrderKey);
  auto from = keys.begin();
  for (std::size_t k = 0; k < kPercentiles.size(); ++k) {
    const std::size_t rank = (static_cast<std::size_t>(kPercentiles[k]) * keys.size() + 99) / 100;
    const auto at = keys.begin() + static_cast<std::ptrdiff_t>(std::max<std::size_t>(rank, 1) - 1);
    std::nth_element(from, at, keys.end());
    d.percentiles[k] = fromTotalOrderKey(*at);
    from = at;
  }
  const auto [low, high] = std::minmax_element(keys.begin(), keys.end());
  d.minimum = fromTotalOrderKey(*low);
  d.maximum = fromTotalOrderKey(*high);
  return d;
}

void wilsonInterval(std::size_t count, std::size_t total, double& low, double& high) {
  if (total == 0) {
    low = 0;
    high = 1;
    return;
  }
  const double n = static_cast<double>(total);
  const double x = static_cast<double>(count);
  const double z2 = kZ95 * kZ95;
  const double centre = (x + z2 / 2) / (n + z2);
  const double half = kZ95 / (n + z2) * std::sqrt(x * (n - x) / n + z2 / 4);
  low = std::max(0.0, centre - half);
  high = std::min(1.0, centre + half);
}

std::string firstPeriodDecision(const std::string& schedule) {
  std::size_t at = 0;
  while (at < schedule.size()) {
    std::size_t end = schedule.find(',', at);
    if (end == std::string::npos) end = schedule.size();
    const std::string token = schedule.substr(at, end - at);
    const std::size_t colon = token.find(':');
    if (colon != std::string::npos && token.substr(0, colon) == "1") {
      return "enter " + token.substr(colon + 1);
    }
    at = end + 1;
  }
  return "stay";
}

RiskSummary summarizeRisk(const RiskResult& result, int jobs) {
  RiskSummary summary;
  const std::vector<RiskSample>& samples = result.samples;
  summary.samples = samples.size();
  std::vector<float> optima;
  for (const RiskSample& s : samples) {
    if (s.errorNumber != 0) {
      ++summary.errors[s.errorNumber];
      if (s.storeFailed) ++summary.storeErrors;
      continue;
    }
    optima.push_back(s.optimum);
  }
  summary.ran = optima.size();
  // Each optimal schedule numbered once: the plans' comparisons with a
  // sample's schedule are then comparisons of numbers, not of texts.
  const ScheduleNumbers numbers = numberSchedules(samples, samples.size(), jobs);
  std::map<std::string, std::size_t> plans;
  std::map<std::string, std::size_t> moves;
  for (std::size_t n = 0; n < numbers.schedules.size(); ++n) {
    const std::string schedule(numbers.schedules[n]);
    moves[firstPeriodDecision(schedule)] += numbers.counts[n];
    plans.emplace(schedule, numbers.counts[n]);
  }
  summary.plans = frequencies(plans, summary.ran);
  summary.firstMoves = frequencies(moves, summary.ran);
  // The distributions are independent of one another: one task each, the
  // optimum's the last.
  summary.committed.resize(result.plans.size());
  forEachIndex(result.plans.size() + 1, jobs, [&](std::size_t p) {
    if (p == result.plans.size()) {
      summary.optimum = summarizeValues(std::move(optima));
      return;
    }
    PlanSummary& plan = summary.committed[p];
    plan.plan = &result.plans[p];
    const std::uint32_t own = numbers.find(plan.plan->schedule);
    std::vector<float> values;
    std::vector<float> regrets;
    for (std::size_t k = 0; k < samples.size(); ++k) {
      const RiskSample& s = samples[k];
      if (s.errorNumber != 0) continue;
      const PlanOutcome& outcome = s.plans[p];
      if (outcome.errorNumber != 0) {
        ++plan.errors[outcome.errorNumber];
        continue;
      }
      values.push_back(outcome.value);
      regrets.push_back(outcome.regret);
      if (own != ScheduleNumbers::kNone && numbers.ofSample[k] == own) ++plan.optimalIn;
    }
    plan.candidate = plan.optimalIn > 0;
    plan.value = summarizeValues(std::move(values));
    plan.regret = summarizeValues(std::move(regrets));
  });
  // The robust choice: the highest mean value among the plans optimal in
  // some sample and valued in all of them; the first such plan on a tie.
  for (std::size_t p = 0; p < summary.committed.size(); ++p) {
    const PlanSummary& plan = summary.committed[p];
    if (!plan.candidate || !plan.errors.empty()) continue;
    if (summary.robust < 0 || plan.value.mean > summary.committed[summary.robust].value.mean) {
      summary.robust = static_cast<int>(p);
    }
  }
  return summary;
}

}  // namespace voran
