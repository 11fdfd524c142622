#include "sweep/risk.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "driver/run.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/error_numbers.h"
#include "runtime/extended.h"
#include "runtime/run_error.h"
#include "study/plan.h"
#include "sweep/counter_random.h"
#include "sweep/optimal_schedule.h"
#include "sweep/parallel_runs.h"

namespace voran {

std::string compactOf(const std::vector<ScheduledEntry>& entries) {
  std::string text;
  for (const ScheduledEntry& entry : entries) {
    if (!text.empty()) text += ' ';
    text += std::to_string(entry.partialState) + "@" + std::to_string(entry.period);
  }
  return text.empty() ? "-" : text;
}

CommittedPlan optimalPlanOf(const Model& model, const std::string& label) {
  CommittedPlan plan;
  plan.label = label;
  for (const PlanEntry& entry : pathEntries(model, optimalPath(model))) {
    plan.entries.push_back(
        ScheduledEntry{entry.period, entry.partialState,
                       std::to_string(entry.period) + ":" + std::to_string(entry.partialState)});
  }
  plan.schedule = compactOf(plan.entries);
  return plan;
}

std::vector<std::uint32_t> stratumShuffle(std::uint64_t seed, std::uint32_t dimension,
                                          std::size_t count) {
  std::vector<std::uint32_t> strata(count);
  for (std::size_t k = 0; k < count; ++k) strata[k] = static_cast<std::uint32_t>(k);
  // Fisher-Yates from the top; the place is the high word of a 64 x 64-bit
  // product, which is uniform to within 2^-64 without a rejection loop.
  for (std::size_t k = count; k > 1; --k) {
    const UInt128 product =
        static_cast<UInt128>(counterBits(seed, k, dimension, DrawStream::kStratumShuffle)) * k;
    std::swap(strata[k - 1], strata[static_cast<std::size_t>(product >> 64)]);
  }
  return strata;
}

double drawValue(const RiskRequest& request, const std::vector<std::vector<std::uint32_t>>& strata,
                 std::size_t k, std::size_t d) {
  double u = counterUniform(request.seed, k, static_cast<std::uint32_t>(d));
  if (request.sampling == Sampling::kLatinHypercube) {
    u = (strata[d][k] + u) / static_cast<double>(request.samples);
    // The top stratum's quotient may round up to 1.
    if (!(u < 1)) u = std::nextafter(1.0, 0.0);
  }
  return quantile(request.numbers[d].distribution, u);
}

void runSample(const ModelTemplate& model, const std::vector<CommittedPlan>& plans,
               RiskSample& sample) {
  sample.values.resize(sample.drawn.size());
  for (std::size_t d = 0; d < sample.drawn.size(); ++d) {
    sample.values[d] = storedValueOf(sample.drawn[d]);
    if (!std::isfinite(sample.values[d])) {
      // The file would hold a number its run cannot store: the run's own
      // error for such a store.
      sample.storeFailed = true;
      sample.errorNumber = kErrorOverflow;
      sample.schedule = "error " + std::to_string(kErrorOverflow);
      return;
    }
  }
  const InMemoryRun run =
      runModelBytes(withNumbers(model, sample.values), InMemoryRunOptions{.writeResults = false});
  sample.errorNumber = run.outcome.errorNumber;
  sample.errorLocation = run.outcome.errorLocation;
  if (sample.errorNumber != 0) {
    sample.schedule = "error " + std::to_string(sample.errorNumber);
    return;
  }
  sample.optimum = run.model->presentValue.v[1][1];
  sample.schedule = compactSchedule(*run.model);
  sample.plans.resize(plans.size());
  const ArithmeticScope arithmetic;
  for (std::size_t p = 0; p < plans.size(); ++p) {
    PlanOutcome& outcome = sample.plans[p];
    try {
      const ScheduleEvaluation evaluation = evaluateSchedule(*run.model, plans[p].entries);
      outcome.value = evaluation.valuation.value;
      outcome.regret = evaluation.shortfall;
    } catch (const RunError& error) {
      outcome.errorNumber = error.number;
    }
  }
}

namespace {

void drawAndRun(const RiskRequest& request, const std::vector<std::vector<std::uint32_t>>& strata,
                const std::vector<CommittedPlan>& plans, std::size_t first, std::size_t count,
                std::vector<RiskSample>& samples) {
  forEachIndex(count, request.jobs, [&](std::size_t n) {
    RiskSample& sample = samples[first + n];
    sample.index = first + n;
    sample.drawn.resize(request.numbers.size());
    for (std::size_t d = 0; d < request.numbers.size(); ++d) {
      sample.drawn[d] = drawValue(request, strata, first + n, d);
    }
    runSample(request.model, plans, sample);
  });
}

double standardError(const std::vector<RiskSample>& samples) {
  double n = 0;
  double sum = 0;
  double squares = 0;
  for (const RiskSample& s : samples) {
    if (s.errorNumber != 0) continue;
    n += 1;
    sum += s.optimum;
    squares += static_cast<double>(s.optimum) * s.optimum;
  }
  if (n < 2) return INFINITY;
  const double mean = sum / n;
  const double variance = std::max(0.0, (squares - n * mean * mean) / (n - 1));
  return std::sqrt(variance / n);
}

}  // namespace

RiskResult runRisk(const RiskRequest& request) {
  RiskResult result;
  result.plans = request.plans;
  std::vector<std::vector<std::uint32_t>> strata;
  if (request.sampling == Sampling::kLatinHypercube) {
    for (std::size_t d = 0; d < request.numbers.size(); ++d) {
      strata.push_back(
          stratumShuffle(request.seed, static_cast<std::uint32_t>(d), request.samples));
    }
  }
  std::vector<RiskSample>& samples = result.samples;
  if (request.targetSe > 0) {
    for (std::size_t done = 0; done < request.samples;) {
      const std::size_t round = std::min(kTargetRound, request.samples - done);
      samples.resize(done + round);
      drawAndRun(request, strata, result.plans, done, round, samples);
      done += round;
      if (standardError(samples) < request.targetSe) {
        result.stoppedAtTarget = true;
        break;
      }
    }
  } else {
    samples.resize(request.samples);
    drawAndRun(request, strata, result.plans, 0, request.samples, samples);
  }

  // The plans optimal in some sample, most often first, that are not
  // valued already: valued in a second run of every sample.
  std::map<std::string, std::size_t> counts;
  for (const RiskSample& s : samples) {
    if (s.errorNumber == 0) ++counts[s.schedule];
  }
  result.candidatePlansFound = counts.size();
  std::vector<std::pair<std::string, std::size_t>> ranked(counts.begin(), counts.end());
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  if (ranked.size() > kMaxCandidatePlans) ranked.resize(kMaxCandidatePlans);
  std::vector<CommittedPlan> extra;
  for (const auto& [schedule, count] : ranked) {
    const bool valued = std::any_of(result.plans.begin(), result.plans.end(),
                                    [&](const CommittedPlan& p) { return p.schedule == schedule; });
    if (valued) continue;
    // The entries back from the compact text "i@t i@t".
    CommittedPlan plan;
    plan.label = "plan " + schedule;
    plan.schedule = schedule;
    std::size_t at = 0;
    while (schedule != "-" && at < schedule.size()) {
      std::size_t end = schedule.find(' ', at);
      if (end == std::string::npos) end = schedule.size();
      const std::string token = schedule.substr(at, end - at);
      const std::size_t sign = token.find('@');
      const int state = std::stoi(token.substr(0, sign));
      const int period = std::stoi(token.substr(sign + 1));
      plan.entries.push_back(
          ScheduledEntry{period, state, std::to_string(period) + ":" + std::to_string(state)});
      at = end + 1;
    }
    extra.push_back(std::move(plan));
  }
  if (!extra.empty()) {
    forEachIndex(samples.size(), request.jobs, [&](std::size_t k) {
      RiskSample& sample = samples[k];
      if (sample.errorNumber != 0) return;
      RiskSample again;
      again.drawn = sample.drawn;
      runSample(request.model, extra, again);
      // The same file runs the same way; a stop would still be shown.
      again.plans.resize(extra.size(), PlanOutcome{again.errorNumber != 0 ? again.errorNumber : 0});
      sample.plans.insert(sample.plans.end(), again.plans.begin(), again.plans.end());
    });
    result.plans.insert(result.plans.end(), extra.begin(), extra.end());
  }
  return result;
}

}  // namespace voran
