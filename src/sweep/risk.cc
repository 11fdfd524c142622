#include "sweep/risk.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "driver/run.h"
#include "engine/quick_discounts.h"
#include "engine/solve_workspace.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/error_location.h"
#include "runtime/error_numbers.h"
#include "runtime/extended.h"
#include "runtime/number.h"
#include "runtime/run_error.h"
#include "study/move_arithmetic.h"
#include "study/path_numbers.h"
#include "study/path_values.h"
#include "study/plan.h"
#include "study/plan_text.h"
#include "study/wide_study.h"
#include "sweep/counter_random.h"
#include "sweep/optimal_schedule.h"
#include "sweep/parallel_runs.h"
#include "sweep/rank_correlation.h"
#include "sweep/schedule_numbers.h"

namespace voran {

std::string planLabel(const std::string& schedule) {
  return schedule.empty() ? "plan entering nothing" : "plan " + schedule;
}

CommittedPlan committedPlan(const ScheduleFrame& frame, const std::string& label,
                            std::vector<ScheduledEntry> entries) {
  CommittedPlan plan;
  plan.label = label;
  plan.schedule = scheduleText(entries);
  plan.path = schedulePath(frame, entries);
  plan.entries = std::move(entries);
  return plan;
}

CommittedPlan committedPlan(const Model& model, const std::string& label,
                            std::vector<ScheduledEntry> entries) {
  return committedPlan(scheduleFrame(model), label, std::move(entries));
}

ScheduleFrame frameOf(const SampleModel& model) {
  if (model.model) return scheduleFrame(*model.model);
  return wideScheduleFrame(model.wide->solution, model.wide->model->parameters.horizon);
}

namespace {

// The entries of a plan, as --schedule reads them.
std::vector<ScheduledEntry> scheduledEntries(const std::vector<PlanEntry>& plan) {
  std::vector<ScheduledEntry> entries;
  for (const PlanEntry& entry : plan) {
    entries.push_back(
        ScheduledEntry{entry.period, entry.partialState,
                       std::to_string(entry.period) + ":" + std::to_string(entry.partialState)});
  }
  return entries;
}

// The entries of the solved model's optimal plan.
std::vector<ScheduledEntry> optimalEntries(const SampleModel& solved) {
  if (solved.model) {
    return scheduledEntries(pathEntries(*solved.model, optimalPath(*solved.model)));
  }
  const WideSolution& solution = solved.wide->solution;
  return scheduledEntries(
      widePathEntries(*solved.wide->model, solution, wideOptimalPath(solution)));
}

}  // namespace

CommittedPlan optimalPlanOf(const SampleModel& model, const std::string& label) {
  return committedPlan(frameOf(model), label, optimalEntries(model));
}

CommittedPlan optimalPlanOf(const Model& model, const std::string& label) {
  return committedPlan(model, label, scheduledEntries(pathEntries(model, optimalPath(model))));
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

namespace {

// The wide solve of a sample's model file; none (the sample says why) when
// it stops. The memory of the solves was checked once for all (riskCommand).
SampleModel solveWideSample(const ModelTemplate& model, std::span<const float> values,
                            RiskSample& sample) {
  SampleModel solved;
  solved.wide = std::make_unique<WideRun>(runWideModelBytes(
      withNumbers(model, values), WideRunOptions{.memoryLimit = ~std::uint64_t{0}}));
  const WideRun& run = *solved.wide;
  sample.errorNumber = run.outcome.errorNumber;
  sample.errorLocation = run.outcome.errorLocation;
  if (sample.errorNumber == 0 && !run.solved) sample.errorNumber = kErrorOutOfMemory;
  if (sample.errorNumber != 0) return SampleModel{};
  return solved;
}

}  // namespace

SampleModel solveSample(const ModelTemplate& model, RiskSample& sample, SolveWorkspace* workspace,
                        std::unique_ptr<Model>* spare) {
  sample.values.resize(sample.drawn.size());
  for (std::size_t d = 0; d < sample.drawn.size(); ++d) {
    sample.values[d] = storedValueOf(sample.drawn[d]);
    if (!std::isfinite(sample.values[d])) {
      // The file would hold a number its run cannot store: the run's own
      // error for such a store.
      sample.storeFailed = true;
      sample.errorNumber = kErrorOverflow;
      return SampleModel{};
    }
  }
  SampleModel solved;
  if (model.wide) {
    solved = solveWideSample(model, sample.values, sample);
    if (!solved) return solved;
    const WideSolution& solution = solved.wide->solution;
    sample.optimum = solution.periods > 0 ? solution.firstRow[0] : 0;
  } else {
    InMemoryRun run = runWithNumbers(
        model, sample.values,
        InMemoryRunOptions{
            .writeResults = false, .report = false, .workspace = workspace, .spareModel = spare});
    sample.errorNumber = run.outcome.errorNumber;
    sample.errorLocation = run.outcome.errorLocation;
    if (sample.errorNumber != 0) {
      if (spare != nullptr) *spare = std::move(run.model);
      return SampleModel{};
    }
    sample.optimum = run.model->presentValue.v[1][1];
    solved.model = std::move(run.model);
  }
  // In the same form as the committed plans', which it is compared with.
  sample.schedule =
      solved.model ? compactSchedule(*solved.model) : scheduleText(optimalEntries(solved));
  return solved;
}

namespace {

// What the valuations of one thread's samples reuse from sample to sample:
// the memory of the values the paths share and of the paths' tails, each
// emptied for the next sample.
struct ValuationRoom {
  // The discounts of the sample's rate, as takeQuickDiscounts leaves them.
  KeptValues<float> discounts;
  KeptValues<float> revenues;
  KeptValues<std::uint32_t> stateMasks;
  PathTails tails;
  // The quick discounts of the last rate valued without a solve's workspace.
  QuickDiscounts quick;
};

template <typename T>
KeptValues<T> emptied(KeptValues<T>&& kept) {
  std::fill(kept.known.begin(), kept.known.end(), 0);
  return std::move(kept);
}

// The room's discounts emptied and given the quick discounts of
// `interestRate` that `quick` holds: each is what the period's discount
// statement stores, and raises no fault.
void takeQuickDiscounts(ValuationRoom& room, const QuickDiscounts& quick, float interestRate) {
  room.discounts = emptied(std::move(room.discounts));
  for (int t = 1; t <= quick.horizon; ++t) {
    if (const std::optional<float> discount = keptQuickDiscount(quick, interestRate, t)) {
      room.discounts.keep(static_cast<std::size_t>(t), *discount);
    }
  }
}

// takeQuickDiscounts of the model's own rate and horizon.
void takeQuickDiscounts(ValuationRoom& room, const Model& model) {
  findQuickDiscounts(model.parameters, room.quick);
  takeQuickDiscounts(room, room.quick, model.parameters.interestRate);
}

// The plans' values in a run's model, or without one in a wide solve; with
// the revenues of the model's states when its solve kept them, and the
// room's discounts, which must be the model's.
void valuePlansIn(const Model* model, const WideRun* wide, const std::vector<CommittedPlan>& plans,
                  std::size_t first, RiskSample& sample, ValuationRoom& room,
                  const float* solvedRevenues = nullptr) {
  sample.plans.resize(plans.size());
  const ArithmeticScope arithmetic;
  // The run's tables share their discounts and revenues among the plans; a
  // wide solve holds its revenues, and values a path as the wide plan does.
  std::optional<PathArithmetic> shared;
  if (model != nullptr) {
    shared.emplace(*model);
    shared->discounts = std::move(room.discounts);
    shared->revenues = emptied(std::move(room.revenues));
    shared->stateMasks = emptied(std::move(room.stateMasks));
    shared->solvedRevenues = solvedRevenues;
  }
  // The plans committed to mostly differ in their first periods only.
  PathTails& tails = room.tails;
  tails.clear();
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
      outcome.value = shared ? pathValue(*shared, plans[p].path, tails)
                             : wideValuePath(*wide->model, wide->solution, plans[p].path).value;
      outcome.regret =
          storeFloat(static_cast<Ext>(sample.optimum) - static_cast<Ext>(outcome.value));
      checkFault(Stmt::kMoveValue);
    } catch (const RunError& error) {
      outcome.errorNumber = error.number;
    }
  }
  if (shared) {
    room.discounts = std::move(shared->discounts);
    room.revenues = std::move(shared->revenues);
    room.stateMasks = std::move(shared->stateMasks);
  }
}

}  // namespace

void valuePlans(const SampleModel& model, const std::vector<CommittedPlan>& plans,
                std::size_t first, RiskSample& sample) {
  if (model.model) {
    valuePlans(*model.model, plans, first, sample);
    return;
  }
  ValuationRoom room;
  valuePlansIn(nullptr, model.wide.get(), plans, first, sample, room);
}

void valuePlans(const Model& model, const std::vector<CommittedPlan>& plans, std::size_t first,
                RiskSample& sample) {
  ValuationRoom room;
  takeQuickDiscounts(room, model);
  valuePlansIn(&model, nullptr, plans, first, sample, room);
}

SampleModel loadSample(const ModelTemplate& model, const RiskSample& sample,
                       SolveWorkspace* workspace) {
  // The singles of the first run, or from the drawn values, which a shard's
  // output keeps (the singles it does not).
  std::vector<float> values = sample.values;
  if (values.size() != sample.drawn.size()) {
    values.resize(sample.drawn.size());
    for (std::size_t d = 0; d < values.size(); ++d) values[d] = storedValueOf(sample.drawn[d]);
  }
  if (model.wide) {
    // A wide path is valued with the revenues the solve computes.
    RiskSample again;
    return solveWideSample(model, values, again);
  }
  InMemoryRun run = runWithNumbers(
      model, values,
      InMemoryRunOptions{
          .writeResults = false, .report = false, .solve = false, .workspace = workspace});
  if (run.outcome.errorNumber != 0) return SampleModel{};
  SampleModel loaded;
  loaded.model = std::move(run.model);
  return loaded;
}

CommittedPlan planOfSchedule(const ScheduleFrame& frame, const std::string& schedule) {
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
  return committedPlan(frame, planLabel(schedule), std::move(entries));
}

namespace {

// The plans optimal most often among the numbered samples (the first found
// on a tie), that are not among `plans`, at most `room` of them.
std::vector<CommittedPlan> newCandidates(const ScheduleFrame& frame, const ScheduleNumbers& numbers,
                                         const std::vector<CommittedPlan>& plans,
                                         std::size_t room) {
  std::vector<std::uint32_t> ranked(numbers.schedules.size());
  for (std::size_t n = 0; n < ranked.size(); ++n) ranked[n] = static_cast<std::uint32_t>(n);
  std::sort(ranked.begin(), ranked.end(), [&](std::uint32_t a, std::uint32_t b) {
    return numbers.counts[a] != numbers.counts[b] ? numbers.counts[a] > numbers.counts[b]
                                                  : numbers.firstSample[a] < numbers.firstSample[b];
  });
  std::vector<CommittedPlan> found;
  for (const std::uint32_t n : ranked) {
    if (found.size() == room) break;
    const std::string_view schedule = numbers.schedules[n];
    const bool valued = std::any_of(plans.begin(), plans.end(),
                                    [&](const CommittedPlan& p) { return p.schedule == schedule; });
    if (!valued) found.push_back(planOfSchedule(frame, std::string(schedule)));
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

// Room for the outcomes of `plans` plans in the sample, taken on the thread
// that runs it: the plans found later are then valued in place, where
// another thread's new room for them would give this thread's heap back
// the old one, one sample after another.
void reservePlans(RiskSample& sample, std::size_t plans) { sample.plans.reserve(plans); }

// What one thread's valuations from kept path numbers share: a copy of the
// reference run, into which each sample's numbers are placed, and the
// workspace of the loads of samples that kept none.
struct KeptRoom {
  std::unique_ptr<Model> model;
  SolveWorkspace workspace;
  ValuationRoom valuation;
};

// What one thread's samples share: the solves' workspace, which keeps the
// quick discounts of its last solve's rate, and the model of the last sample.
struct SampleRoom {
  SolveWorkspace workspace;
  // The model of the room's last sample, once the sample is done with it.
  std::unique_ptr<Model> spare;
  ValuationRoom valuation;
};

// valuePlans(solved, plans, 0, sample), with the quick discounts the sample's
// solve found in the room's workspace and the revenues it kept there: each
// discount is what the period's discount statement stores, and each revenue
// what the state's revenue statements store, and none raised a fault.
void valuePlansSharing(const SampleModel& solved, const std::vector<CommittedPlan>& plans,
                       RiskSample& sample, SampleRoom& room) {
  if (!solved.model) {
    valuePlans(solved, plans, 0, sample);
    return;
  }
  const Model& model = *solved.model;
  takeQuickDiscounts(room.valuation, room.workspace.discounts, model.parameters.interestRate);
  // The workspace held this very state table in the sample's solve, which
  // kept the revenues only when they ended without a fault.
  valuePlansIn(&model, nullptr, plans, 0, sample, room.valuation,
               keptRevenuesOf(room.workspace, model, studiedPartialStateCount(model)));
}

// The cells of the entry costs that valuing plans[first..] reads: their
// entering moves, in the reference's state table (every sample's).
std::vector<EntryCell> enteredCells(const Model* reference, const std::vector<CommittedPlan>& plans,
                                    std::size_t first) {
  std::vector<EntryCell> cells;
  if (reference == nullptr || keptPathNumberCount(*reference) == 0) return cells;
  for (std::size_t p = first; p < plans.size(); ++p)
    addEntryCells(*reference, plans[p].path, cells);
  return cells;
}

// Values plans[first..] in the sample's load as its kept path numbers give
// it; false, with nothing valued, for a sample that kept none.
bool valueFromKept(const Model* reference, std::span<const EntryCell> cells,
                   const std::vector<CommittedPlan>& plans, std::size_t first, RiskSample& sample,
                   KeptRoom& room) {
  if (reference == nullptr || sample.pathNumbers.empty() ||
      sample.pathNumbers.size() != keptPathNumberCount(*reference)) {
    return false;
  }
  // The state table is the same in every sample, the numbers the sample's.
  if (!room.model) room.model = std::make_unique<Model>(*reference);
  placePathNumbers(*room.model, sample.pathNumbers, cells);
  takeQuickDiscounts(room.valuation, *room.model);
  valuePlansIn(room.model.get(), nullptr, plans, first, sample, room.valuation);
  return true;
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

  // The pilot: the first samples, whose loads are kept until the plans
  // optimal in them are valued there too (their path numbers, or where a
  // model keeps none its solved model); the later samples value those plans
  // as they run, so that another valuation of a sample is needed only for a
  // plan first found after the pilot. A wide solve is too large to keep a
  // thousand of: the pilot's are made again where plans found need them.
  const std::size_t pilot = std::min(kPilotSamples, request.samples);
  const bool wide = request.model.wide;
  // The late candidates of a run that values them (one not split in shards)
  // are valued from each sample's kept path numbers, within their budget.
  constexpr std::size_t kMostPathNumbers =
      2 + 2 * kMaxPartialState + kMaxPartialState * kMaxPartialState;
  const bool keepPathNumbers = !wide && request.shard.count <= 1 &&
                               request.samples <= kPathNumbersBudget / (kMostPathNumbers * 4);
  const auto keep = [&](const SampleModel& solved, RiskSample& sample) {
    if (keepPathNumbers && solved.model) sample.pathNumbers = keptPathNumbers(*solved.model);
  };
  // A run of the file and the frame where the paths of plans found are
  // traced (a wide frame holds all it needs; a run's refers to the model).
  SampleModel reference;
  std::optional<ScheduleFrame> frame;
  const auto takeReference = [&](SampleModel model) {
    frame = frameOf(model);
    if (!wide) reference = std::move(model);
  };
  samples.resize(pilot);
  {
    std::vector<SampleModel> models(pilot);
    forEachIndexWith<SampleRoom>(pilot, request.jobs, [&](std::size_t k, SampleRoom& room) {
      samples[k].maker = std::this_thread::get_id();
      reservePlans(samples[k], committed + 2 * kMaxCandidatePlans);
      draw(request, strata, correlated, samples[k], k);
      SampleModel solved = solveSample(request.model, samples[k], &room.workspace, &room.spare);
      if (solved) valuePlansSharing(solved, result.plans, samples[k], room);
      if (solved.model) samples[k].pathNumbers = keptPathNumbers(*solved.model);
      if (!wide && samples[k].pathNumbers.empty()) {
        models[k] = std::move(solved);
      } else if (solved.model) {
        room.spare = std::move(solved.model);
      }
    });
    const auto solvedAt =
        std::find_if(samples.begin(), samples.end(),
                     [](const RiskSample& sample) { return sample.errorNumber == 0; });
    const std::size_t first = static_cast<std::size_t>(solvedAt - samples.begin());
    if (solvedAt != samples.end()) {
      if (wide) {
        takeReference(loadSample(request.model, *solvedAt));
      } else if (models[first]) {
        takeReference(std::move(models[first]));
      } else {
        // Its path numbers were kept, not its model: the same file solves
        // the same way again.
        RiskSample again;
        again.drawn = solvedAt->drawn;
        takeReference(solveSample(request.model, again));
      }
    }
    std::vector<CommittedPlan> found;
    if (frame) {
      found = newCandidates(*frame, numberSchedules(samples, pilot, request.jobs), result.plans,
                            kMaxCandidatePlans);
    }
    result.plans.insert(result.plans.end(), found.begin(), found.end());
    if (!found.empty()) {
      const std::vector<EntryCell> cells =
          enteredCells(reference.model.get(), result.plans, committed);
      forEachIndexWith<KeptRoom>(pilot, request.jobs, [&](std::size_t k, KeptRoom& room) {
        RiskSample& sample = samples[k];
        if (sample.errorNumber != 0) return;
        if (valueFromKept(reference.model.get(), cells, result.plans, committed, sample, room)) {
          return;
        }
        const SampleModel again =
            wide ? loadSample(request.model, sample, &room.workspace) : SampleModel{};
        const SampleModel& model = wide ? again : k == first ? reference : models[k];
        if (model) {
          valuePlans(model, result.plans, committed, sample);
        } else {
          // The same file runs the same way; a stop would still be shown.
          sample.plans.resize(result.plans.size(), PlanOutcome{kErrorOutOfMemory});
        }
      });
    }
  }
  const auto runFrom = [&](std::size_t first, std::size_t count) {
    samples.resize(first + count);
    forEachIndexWith<SampleRoom>(count, request.jobs, [&](std::size_t n, SampleRoom& room) {
      RiskSample& sample = samples[first + n];
      sample.index = first + n;
      sample.maker = std::this_thread::get_id();
      if (!request.shard.holds(first + n)) {
        sample.skipped = true;
        return;
      }
      if (request.shard.count <= 1) reservePlans(sample, result.plans.size() + kMaxCandidatePlans);
      draw(request, strata, correlated, sample, first + n);
      SampleModel model = solveSample(request.model, sample, &room.workspace, &room.spare);
      if (model) valuePlansSharing(model, result.plans, sample, room);
      keep(model, sample);
      if (model.model) room.spare = std::move(model.model);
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
  if (!frame) {
    for (const RiskSample& s : samples) {
      if (s.errorNumber != 0 || s.skipped) continue;
      RiskSample again;
      again.drawn = s.drawn;
      SampleModel model = solveSample(request.model, again);
      if (model) takeReference(std::move(model));
      break;
    }
  }
  if (frame) valueLateCandidates(request, *frame, result, reference.model.get());
  return result;
}

void valueLateCandidates(const RiskRequest& request, const ScheduleFrame& frame, RiskResult& result,
                         const Model* reference) {
  std::vector<RiskSample>& samples = result.samples;
  const ScheduleNumbers numbers = numberSchedules(samples, samples.size(), request.jobs);
  result.candidatePlansFound = numbers.schedules.size();
  std::vector<CommittedPlan> extra;
  for (CommittedPlan& plan : newCandidates(frame, numbers, {}, kMaxCandidatePlans)) {
    const bool valued =
        std::any_of(result.plans.begin(), result.plans.end(),
                    [&](const CommittedPlan& p) { return p.schedule == plan.schedule; });
    if (!valued) extra.push_back(std::move(plan));
  }
  if (extra.empty()) return;
  const std::size_t before = result.plans.size();
  result.plans.insert(result.plans.end(), extra.begin(), extra.end());
  const std::vector<EntryCell> cells = enteredCells(reference, result.plans, before);
  forEachIndexWith<KeptRoom>(samples.size(), request.jobs, [&](std::size_t k, KeptRoom& room) {
    RiskSample& sample = samples[k];
    if (sample.errorNumber == 0 &&
        !valueFromKept(reference, cells, result.plans, before, sample, room)) {
      // The plans are valued in the sample's model as loaded: the optimum,
      // the one number of the solved model they need, the sample holds.
      const SampleModel model = loadSample(request.model, sample, &room.workspace);
      if (model) {
        valuePlans(model, result.plans, before, sample);
      } else {
        // The same file loads the same way; a stop would still be shown.
        sample.plans.resize(result.plans.size(), PlanOutcome{kErrorOverflow});
      }
    }
  });
  result.rerunSamples = samples.size();
}

std::vector<std::vector<std::size_t>> releaseGroups(const std::vector<RiskSample>& samples) {
  std::unordered_map<std::thread::id, std::size_t> groupOf;
  std::vector<std::vector<std::size_t>> groups;
  std::size_t unknownGroup = 0;
  bool unknownOpen = false;  // the last sample had no maker known
  for (std::size_t k = 0; k < samples.size(); ++k) {
    const std::thread::id maker = samples[k].maker;
    std::size_t g = groups.size();
    if (maker != std::thread::id()) {
      g = groupOf.try_emplace(maker, g).first->second;
    } else if (unknownOpen && k % kReleasePart != 0) {
      g = unknownGroup;
    } else {
      unknownGroup = g;
    }
    unknownOpen = maker == std::thread::id();
    if (g == groups.size()) groups.emplace_back();
    groups[g].push_back(k);
  }
  return groups;
}

void releaseSamples(std::vector<RiskSample>& samples, int jobs) {
  const std::vector<std::vector<std::size_t>> groups = releaseGroups(samples);
  forEachIndex(groups.size(), jobs, [&](std::size_t g) {
    for (const std::size_t k : groups[g]) samples[k] = RiskSample();
  });
  samples = std::vector<RiskSample>();
}

}  // namespace voran
