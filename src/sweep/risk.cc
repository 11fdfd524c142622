#include "sweep/risk.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "driver/run.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/error_location.h"
#include "runtime/error_numbers.h"
#include "runtime/extended.h"
#include "runtime/number.h"
#include "runtime/run_error.h"
#include "study/path_values.h"
#include "study/plan.h"
#include "study/plan_text.h"
#include "sweep/counter_random.h"
#include "sweep/parallel_runs.h"
#include "sweep/rank_correlation.h"

namespace voran {

std::string planLabel(const std::string& schedule) {
  return schedule.empty() ? "plan entering nothing" : "plan " + schedule;
}

CommittedPlan committedPlan(const Model& model, const std::string& label,
                            std::vector<ScheduledEntry> entries) {
  CommittedPlan plan;
  plan.label = label;
  plan.schedule = scheduleText(entries);
  plan.path = schedulePath(model, entries);
  plan.entries = std::move(entries);
  return plan;
}

// The entries of the solved model's optimal plan.
std::vector<ScheduledEntry> optimalEntries(const Model& model) {
  std::vector<ScheduledEntry> entries;
  for (const PlanEntry& entry : pathEntries(model, optimalPath(model))) {
    entries.push_back(
        ScheduledEntry{entry.period, entry.partialState,
                       std::to_string(entry.period) + ":" + std::to_string(entry.partialState)});
  }
  return entries;
}

CommittedPlan optimalPlanOf(const Model& model, const std::string& label) {
  return committedPlan(model, label, optimalEntries(model));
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

std::unique_ptr<Model> solveSample(const ModelTemplate& model, RiskSample& sample,
                                   SolveWorkspace* workspace) {
  sample.values.resize(sample.drawn.size());
  for (std::size_t d = 0; d < sample.drawn.size(); ++d) {
    sample.values[d] = storedValueOf(sample.drawn[d]);
    if (!std::isfinite(sample.values[d])) {
      // The file would hold a number its run cannot store: the run's own
      // error for such a store.
      sample.storeFailed = true;
      sample.errorNumber = kErrorOverflow;
      return nullptr;
    }
  }
  InMemoryRun run = runWithNumbers(
      model, sample.values, InMemoryRunOptions{.writeResults = false, .workspace = workspace});
  sample.errorNumber = run.outcome.errorNumber;
  sample.errorLocation = run.outcome.errorLocation;
  if (sample.errorNumber != 0) return nullptr;
  sample.optimum = run.model->presentValue.v[1][1];
  // In the same form as the committed plans', which it is compared with.
  sample.schedule = scheduleText(optimalEntries(*run.model));
  return std::move(run.model);
}

void valuePlans(const Model& model, const std::vector<CommittedPlan>& plans, std::size_t first,
                RiskSample& sample) {
  sample.plans.resize(plans.size());
  const ArithmeticScope arithmetic;
  PathArithmetic shared(model);
  shared.discounts = std::move(sample.discounts);
  for (std::size_t p = first; p < plans.size(); ++p) {
    PlanOutcome& outcome = sample.plans[p];
    if (plans[p].schedule == sample.schedule) {
      // The plan is the sample's optimal plan: its path's value is the
      // optimum itself, bit for bit (the path valuation is the recursion's
      // own arithmetic), and there is no regret.
      outcome.value = sample.optimum;
      outcome.regret = 0;
      continue;
    }
    try {
      // The valuation and the shortfall of a schedule valued against the
      // optimal plan (evaluateSchedule), on the path found once.
      outcome.value = valuePath(shared, plans[p].path).value;
      outcome.regret =
          storeFloat(static_cast<Ext>(sample.optimum) - static_cast<Ext>(outcome.value));
      checkFault(Stmt::kMoveValue);
    } catch (const RunError& error) {
      outcome.errorNumber = error.number;
    }
  }
  sample.discounts = std::move(shared.discounts);
}

std::unique_ptr<Model> loadSample(const ModelTemplate& model, const RiskSample& sample,
                                  SolveWorkspace* workspace) {
  // From the drawn values, which a shard's output keeps (the singles it
  // does not).
  std::vector<float> values(sample.drawn.size());
  for (std::size_t d = 0; d < values.size(); ++d) values[d] = storedValueOf(sample.drawn[d]);
  InMemoryRun run = runWithNumbers(
      model, values,
      InMemoryRunOptions{.writeResults = false, .solve = false, .workspace = workspace});
  if (run.outcome.errorNumber != 0) return nullptr;
  return std::move(run.model);
}

CommittedPlan planOfSchedule(const Model& model, const std::string& schedule) {
  // REQUIRES: the schedule of a plan optimal in a run of this model's
  // structure, so that it can be followed.
  std::vector<ScheduledEntry> entries;
  std::size_t at = 0;
  while (at < schedule.size()) {
    std::size_t end = schedule.find(',', at);
    if (end == std::string::npos) end = schedule.size();
    const std::string token = schedule.substr(at, end - at);
    const std::size_t colon = token.find(':');
    const int period = std::stoi(token.substr(0, colon));
    const int state = std::stoi(token.substr(colon + 1));
    entries.push_back(ScheduledEntry{period, state, token});
    at = end + 1;
  }
  return committedPlan(model, planLabel(schedule), std::move(entries));
}

namespace {

// The plans optimal in the samples [0, count), most often first (the first
// found on a tie), that are not among `plans`, at most `room` of them.
std::vector<CommittedPlan> newCandidates(const Model& model, const std::vector<RiskSample>& samples,
                                         std::size_t count, const std::vector<CommittedPlan>& plans,
                                         std::size_t room) {
  std::map<std::string, std::pair<std::size_t, std::size_t>> seen;  // count, first index
  for (std::size_t k = 0; k < count; ++k) {
    const RiskSample& s = samples[k];
    if (s.errorNumber != 0 || s.skipped) continue;
    auto [at, inserted] = seen.try_emplace(s.schedule, 0, k);
    ++at->second.first;
  }
  std::vector<std::pair<std::string, std::pair<std::size_t, std::size_t>>> ranked(seen.begin(),
                                                                                  seen.end());
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    return a.second.first != b.second.first ? a.second.first > b.second.first
                                            : a.second.second < b.second.second;
  });
  std::vector<CommittedPlan> found;
  for (const auto& entry : ranked) {
    if (found.size() == room) break;
    const bool valued = std::any_of(plans.begin(), plans.end(), [&](const CommittedPlan& p) {
      return p.schedule == entry.first;
    });
    if (!valued) found.push_back(planOfSchedule(model, entry.first));
  }
  return found;
}

// The values of every sample drawn at once and paired across the samples
// for the rank correlations; empty without correlations.
using CorrelatedDraws = std::vector<std::vector<double>>;

void draw(const RiskRequest& request, const std::vector<std::vector<std::uint32_t>>& strata,
          const CorrelatedDraws& correlated, RiskSample& sample, std::size_t k) {
  sample.index = k;
  if (!correlated.empty()) {
    sample.drawn = correlated[k];
    return;
  }
  sample.drawn.resize(request.numbers.size());
  for (std::size_t d = 0; d < request.numbers.size(); ++d) {
    sample.drawn[d] = drawValue(request, strata, k, d);
  }
}

double standardError(const std::vector<RiskSample>& samples) {
  double n = 0;
  double sum = 0;
  double squares = 0;
  for (const RiskSample& s : samples) {
    if (s.errorNumber != 0 || s.skipped) continue;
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
  CorrelatedDraws correlated;
  if (!request.correlations.empty()) {
    // Every shard pairs all the values, so that sample k is the same in each.
    correlated.assign(request.samples, std::vector<double>(request.numbers.size()));
    forEachIndex(request.samples, request.jobs, [&](std::size_t k) {
      for (std::size_t d = 0; d < request.numbers.size(); ++d) {
        correlated[k][d] = drawValue(request, strata, k, d);
      }
    });
    result.error = correlateRanks(correlated, request.correlations, request.seed);
    if (!result.error.empty()) return result;
  }
  std::vector<RiskSample>& samples = result.samples;
  const std::size_t committed = request.plans.size();

  // The pilot: the first samples, whose solved models are kept until the
  // plans optimal in them are valued there too; the later samples value
  // those plans as they run, so that a second run of a sample is needed
  // only for a plan first found after the pilot.
  const std::size_t pilot = std::min(kPilotSamples, request.samples);
  // A solved run of the file, where the paths of plans found are traced.
  std::unique_ptr<Model> reference;
  samples.resize(pilot);
  {
    std::vector<std::unique_ptr<Model>> models(pilot);
    forEachIndexWith<SolveWorkspace>(
        pilot, request.jobs, [&](std::size_t k, SolveWorkspace& workspace) {
          draw(request, strata, correlated, samples[k], k);
          models[k] = solveSample(request.model, samples[k], &workspace);
          if (models[k]) valuePlans(*models[k], result.plans, 0, samples[k]);
        });
    const auto solved = std::find_if(models.begin(), models.end(),
                                     [](const std::unique_ptr<Model>& m) { return m != nullptr; });
    if (solved != models.end()) reference = std::move(*solved);
    std::vector<CommittedPlan> found;
    if (reference)
      found = newCandidates(*reference, samples, pilot, result.plans, kMaxCandidatePlans);
    result.plans.insert(result.plans.end(), found.begin(), found.end());
    forEachIndex(pilot, request.jobs, [&](std::size_t k) {
      if (models[k]) valuePlans(*models[k], result.plans, committed, samples[k]);
    });
    if (reference)
      valuePlans(*reference, result.plans, committed, samples[solved - models.begin()]);
  }
  const auto runFrom = [&](std::size_t first, std::size_t count) {
    samples.resize(first + count);
    forEachIndexWith<SolveWorkspace>(
        count, request.jobs, [&](std::size_t n, SolveWorkspace& workspace) {
          RiskSample& sample = samples[first + n];
          sample.index = first + n;
          if (!request.shard.holds(first + n)) {
            sample.skipped = true;
            return;
          }
          draw(request, strata, correlated, sample, first + n);
          const std::unique_ptr<Model> model = solveSample(request.model, sample, &workspace);
          if (model) valuePlans(*model, result.plans, 0, sample);
        });
  };
  if (request.targetSe > 0) {
    result.stoppedAtTarget = standardError(samples) < request.targetSe;
    for (std::size_t done = pilot; !result.stoppedAtTarget && done < request.samples;) {
      const std::size_t round = std::min(kTargetRound, request.samples - done);
      runFrom(done, round);
      done += round;
      result.stoppedAtTarget = standardError(samples) < request.targetSe;
    }
  } else {
    runFrom(pilot, request.samples - pilot);
  }
  if (request.shard.count > 1) return result;
  if (!reference) {
    for (const RiskSample& s : samples) {
      if (s.errorNumber != 0) continue;
      RiskSample again;
      again.drawn = s.drawn;
      reference = solveSample(request.model, again);
      break;
    }
  }
  if (reference) valueLateCandidates(request, *reference, result);
  return result;
}

void valueLateCandidates(const RiskRequest& request, const Model& structure, RiskResult& result) {
  std::vector<RiskSample>& samples = result.samples;
  std::set<std::string> optimal;
  for (const RiskSample& s : samples) {
    if (s.errorNumber == 0 && !s.skipped) optimal.insert(s.schedule);
  }
  result.candidatePlansFound = optimal.size();
  std::vector<CommittedPlan> extra;
  for (CommittedPlan& plan :
       newCandidates(structure, samples, samples.size(), {}, kMaxCandidatePlans)) {
    const bool valued =
        std::any_of(result.plans.begin(), result.plans.end(),
                    [&](const CommittedPlan& p) { return p.schedule == plan.schedule; });
    if (!valued) extra.push_back(std::move(plan));
  }
  if (extra.empty()) return;
  const std::size_t before = result.plans.size();
  result.plans.insert(result.plans.end(), extra.begin(), extra.end());
  forEachIndexWith<SolveWorkspace>(
      samples.size(), request.jobs, [&](std::size_t k, SolveWorkspace& workspace) {
        RiskSample& sample = samples[k];
        if (sample.errorNumber != 0) return;
        // The plans are valued in the sample's model as loaded: the optimum,
        // the one number of the solved model they need, the sample holds.
        const std::unique_ptr<Model> model = loadSample(request.model, sample, &workspace);
        if (model) {
          valuePlans(*model, result.plans, before, sample);
        } else {
          // The same file loads the same way; a stop would still be shown.
          sample.plans.resize(result.plans.size(), PlanOutcome{kErrorOverflow});
        }
      });
  result.rerunSamples = samples.size();
}

}  // namespace voran
