// Risk under uncertain numbers, checked against what is known: a mean and a
// standard deviation in closed form, a plan's frequency from the sweep's
// switch point, regrets that vanish where a plan is optimal, samples that
// are the sweep's own points, and the same samples for any number of
// threads.
#include "sweep/risk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "driver/run.h"
#include "driver/wide_run.h"
#include "runtime/arithmetic_mode.h"
#include "study/path_numbers.h"
#include "study/plan_text.h"
#include "study/wide_study.h"
#include "support/model_fixture.h"
#include "support/process.h"
#include "sweep/probe.h"
#include "sweep/risk_output.h"
#include "sweep/risk_summary.h"
#include "sweep/sweep.h"

namespace voran::testing {
namespace {

const std::string kExample =
    std::string(VORAN_SOURCE_DIR) + "/examples/four-partial-states/VRIN.txt";

// The request the command makes: the numbers' places in the model, the
// base plan and the schedules.
RiskRequest requestFor(const std::string& uncertain, std::size_t samples, std::uint64_t seed,
                       const std::vector<std::string>& schedules = {}) {
  RiskRequest request;
  const std::string bytes = readFile(kExample);
  UncertainParse parse = parseUncertainFile(uncertain);
  EXPECT_EQ(parse.error, "");
  request.numbers = parse.numbers;
  std::vector<FieldRole> roles;
  for (const UncertainNumber& number : request.numbers) roles.push_back(number.role);
  TemplateResult found = makeTemplate(bytes, roles);
  EXPECT_EQ(found.error, "");
  request.model = found.model;
  const InMemoryRun base = runModelBytes(bytes, InMemoryRunOptions{.writeResults = false});
  request.plans.push_back(optimalPlanOf(*base.model, "base plan"));
  for (const std::string& text : schedules) {
    const ScheduleParse schedule = parseSchedule(text, *base.model);
    EXPECT_EQ(schedule.error, "");
    request.plans.push_back(committedPlan(*base.model, "schedule " + text, schedule.entries));
  }
  request.samples = samples;
  request.seed = seed;
  request.jobs = 4;
  return request;
}

Probe probeAt(const ModelTemplate& model, float value) {
  const float values[] = {value};
  return probeModel(model, values);
}

TEST(RiskTest, UniformRevenueGivesTheMidpointsValueAndTheClosedFormDeviation) {
  // E(PV) is linear in revenuePerUnit while the plan stays the same.
  for (const Sampling sampling : {Sampling::kPlain, Sampling::kLatinHypercube}) {
    SCOPED_TRACE(sampling == Sampling::kPlain ? "plain" : "latin hypercube");
    RiskRequest request = requestFor("revenuePerUnit uniform 9 13\n", 4000, 5);
    request.sampling = sampling;
    const RiskSummary summary = summarizeRisk(runRisk(request));
    ASSERT_EQ(summary.ran, 4000u);
    ASSERT_EQ(summary.plans.size(), 1u) << "the plan changes inside the range";
    const Probe low = probeAt(request.model, 9);
    const Probe middle = probeAt(request.model, 11);
    const Probe high = probeAt(request.model, 13);
    ASSERT_TRUE(low.samePlan(high));
    const double slope = (static_cast<double>(high.optimum) - low.optimum) / 4;
    EXPECT_NEAR(summary.optimum.mean, middle.optimum, 4 * summary.optimum.standardError);
    // A uniform's deviation is its width over sqrt(12); the sample
    // deviation's standard error is sigma sqrt((kurtosis - 1) / 4n), with
    // a uniform's kurtosis 1.8.
    const double sigma = std::fabs(slope) * 4 / std::sqrt(12.0);
    const double deviationError = sigma * std::sqrt(0.8 / (4 * 4000.0));
    EXPECT_NEAR(summary.optimum.standardDeviation, sigma, 4 * deviationError);
    EXPECT_GT(summary.optimum.standardError, 0);
  }
}

TEST(RiskTest, AFirstPlansFrequencyMatchesTheSweepsSwitchPoint) {
  const double a = 0.01;
  const double b = 0.05;
  RiskRequest request = requestFor("interestRate uniform 0.01 0.05\n", 20000, 17);
  const Probe low = probeAt(request.model, storedValueOf(a));
  const Probe high = probeAt(request.model, storedValueOf(b));
  const std::vector<SwitchPoint> switches = findSwitches(
      request.model, 0, storedValueOf(a), low, storedValueOf(b), high, kMaxSwitchesPerInterval);
  ASSERT_EQ(switches.size(), 1u);
  const double expected = (switches[0].above - a) / (b - a);
  const RiskSummary summary = summarizeRisk(runRisk(request));
  ASSERT_EQ(summary.ran, 20000u);
  ASSERT_EQ(summary.plans.size(), 2u);
  const auto first = std::find_if(summary.plans.begin(), summary.plans.end(),
                                  [&](const Frequency& f) { return f.what == low.schedule; });
  ASSERT_NE(first, summary.plans.end());
  EXPECT_LE(first->low, expected);
  EXPECT_GE(first->high, expected);
  EXPECT_GT(expected, 0.2);
  EXPECT_LT(expected, 0.5);
}

const char* const kFiveNumbers =
    "interestRate uniform 0.01 0.07\n"
    "revenuePerUnit triangular 8 10 12\n"
    "volume(3) normal 12 3 6 18\n"
    "entryCost(1, 2) lognormal 669 1.4\n"
    "viaCost(2, 1) discrete 100:0.25 240:0.5 400:0.25\n";

TEST(RiskTest, RegretIsZeroWherePlanIsOptimalAndNeverNegative) {
  const RiskResult result = runRisk(requestFor(kFiveNumbers, 3000, 9, {"1:1,3:2", "1:4,2:1"}));
  ASSERT_GE(result.plans.size(), 4u) << "no plan besides the base plan and the schedules";
  std::size_t optimalSeen = 0;
  for (const RiskSample& sample : result.samples) {
    ASSERT_EQ(sample.errorNumber, 0) << sample.index;
    ASSERT_EQ(sample.plans.size(), result.plans.size());
    for (std::size_t p = 0; p < result.plans.size(); ++p) {
      const PlanOutcome& outcome = sample.plans[p];
      ASSERT_EQ(outcome.errorNumber, 0);
      EXPECT_GE(outcome.regret, 0) << "sample " << sample.index << ", " << result.plans[p].label;
      if (sample.schedule == result.plans[p].schedule) {
        ++optimalSeen;
        EXPECT_EQ(outcome.regret, 0) << "sample " << sample.index;
        EXPECT_EQ(outcome.value, sample.optimum) << "sample " << sample.index;
      }
    }
  }
  EXPECT_GE(optimalSeen, 3000u);
  const RiskSummary summary = summarizeRisk(result);
  ASSERT_GE(summary.robust, 0);
  for (const PlanSummary& plan : summary.committed) {
    if (plan.candidate) {
      EXPECT_LE(plan.value.mean, summary.committed[summary.robust].value.mean);
    }
  }
}

TEST(RiskTest, EverySampleIsTheSweepsPointAndTheSameForAnyThreads) {
  RiskRequest request = requestFor(kFiveNumbers, 1500, 3, {"1:1,3:2"});
  request.jobs = 1;
  const RiskResult one = runRisk(request);
  request.jobs = 8;
  const RiskResult eight = runRisk(request);
  EXPECT_EQ(renderSamplesCsv(request, one), renderSamplesCsv(request, eight));
  for (std::size_t k = 0; k < one.samples.size(); k += 50) {
    const RiskSample& sample = one.samples[k];
    const Probe probe = probeModel(request.model, sample.values);
    EXPECT_EQ(probe.schedule, sample.schedule);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(probe.optimum),
              std::bit_cast<std::uint32_t>(sample.optimum));
    for (std::size_t d = 0; d < sample.values.size(); ++d) {
      EXPECT_EQ(sample.values[d], storedValueOf(sample.drawn[d]));
    }
    // Each plan's value and regret are those of the schedule valued against
    // the optimal plan in the sample's own run.
    const InMemoryRun run = runModelBytes(withNumbers(request.model, sample.values),
                                          InMemoryRunOptions{.writeResults = false});
    ASSERT_EQ(run.outcome.errorNumber, 0);
    const ArithmeticScope arithmetic;
    for (std::size_t p = 0; p < one.plans.size(); ++p) {
      const ScheduleEvaluation evaluation = evaluateSchedule(*run.model, one.plans[p].entries);
      EXPECT_EQ(sample.plans[p].value, evaluation.valuation.value) << one.plans[p].label;
      EXPECT_EQ(sample.plans[p].regret, evaluation.shortfall) << one.plans[p].label;
    }
  }
}

TEST(RiskTest, LatinHypercubeHoldsOneSampleInEveryStratum) {
  RiskRequest request = requestFor("interestRate uniform 0 1\nvolume(2) uniform 0 1\n", 997, 1);
  request.sampling = Sampling::kLatinHypercube;
  std::vector<std::vector<std::uint32_t>> strata;
  for (std::uint32_t d = 0; d < 2; ++d) strata.push_back(stratumShuffle(1, d, 997));
  EXPECT_NE(strata[0], strata[1]);
  for (std::size_t d = 0; d < 2; ++d) {
    std::set<std::size_t> seen;
    for (std::size_t k = 0; k < 997; ++k) {
      const double x = drawValue(request, strata, k, d);
      seen.insert(static_cast<std::size_t>(x * 997));
    }
    EXPECT_EQ(seen.size(), 997u) << "dimension " << d;
  }
}

TEST(RiskTest, NumbersBeyondSinglesAndStoppedRunsAreCountedByErrorNumber) {
  const RiskSummary beyond =
      summarizeRisk(runRisk(requestFor("volume(1) uniform 1e38 1e39\n", 200, 1)));
  EXPECT_EQ(beyond.ran + beyond.errors.at(6), 200u);
  EXPECT_GT(beyond.storeErrors, 0u);
  const RiskSummary stopped =
      summarizeRisk(runRisk(requestFor("interestRate uniform 0.05 40000\n", 200, 1)));
  std::size_t counted = stopped.ran;
  for (const auto& [number, count] : stopped.errors) counted += count;
  EXPECT_EQ(counted, 200u);
  EXPECT_FALSE(stopped.errors.empty());
  EXPECT_EQ(stopped.storeErrors, 0u);
}

TEST(RiskTest, TargetStandardErrorStopsAtARoundsEnd) {
  RiskRequest request = requestFor("revenuePerUnit uniform 9 13\n", 100000, 2);
  request.targetSe = 5;
  const RiskResult result = runRisk(request);
  EXPECT_TRUE(result.stoppedAtTarget);
  EXPECT_EQ(result.samples.size() % kTargetRound, 0u);
  EXPECT_LT(result.samples.size(), 100000u);
  EXPECT_LT(summarizeRisk(result).optimum.standardError, 5);
  // One round short of it the error was not below the target.
  request.samples = result.samples.size() - kTargetRound;
  request.targetSe = 0;
  if (request.samples > 0) {
    EXPECT_GE(summarizeRisk(runRisk(request)).optimum.standardError, 5);
  }
}

// A wide model's samples are the wide solves of their model files: each
// sample's optimum and schedule, and each plan's value and regret, those of
// the wide recursion and of plan --wide --schedule on the rewritten file.
TEST(RiskTest, WideSamplesAreTheWideSolvesOfTheirFilesAndTheirPlansSchedules) {
  const std::string bytes = generatedModel(10, 6, 1);
  UncertainParse parse = parseUncertainFile(
      "interestRate uniform 0.01 0.4\nrevenuePerUnit uniform 0.5 6\n"
      "volume(10) uniform 1 400\nviaCost(2, 7) uniform -50 200\n");
  ASSERT_EQ(parse.error, "");
  RiskRequest request;
  request.numbers = parse.numbers;
  std::vector<FieldRole> roles;
  for (const UncertainNumber& number : request.numbers) roles.push_back(number.role);
  TemplateResult found = makeTemplate(bytes, roles, true);
  ASSERT_EQ(found.error, "");
  request.model = found.model;
  SampleModel base;
  base.wide = std::make_unique<WideRun>(runWideModelBytes(bytes));
  ASSERT_TRUE(base.wide->solved);
  request.plans.push_back(optimalPlanOf(base, "base plan"));
  const ScheduleParse schedule = parseSchedule("1:10,2:9,4:1", frameOf(base));
  ASSERT_EQ(schedule.error, "");
  request.plans.push_back(committedPlan(frameOf(base), "schedule", schedule.entries));
  // More than the pilot, so that plans first found after it are valued too.
  request.samples = 1400;
  request.seed = 9;
  request.jobs = 4;
  const RiskResult result = runRisk(request);
  ASSERT_EQ(result.samples.size(), 1400u);
  EXPECT_GE(result.candidatePlansFound, 3u);
  EXPECT_GT(result.plans.size(), 2u);
  EXPECT_GT(result.rerunSamples, 0u) << "no plan was first found after the pilot";
  int compared = 0;
  for (std::size_t k = 0; k < result.samples.size(); k += 5) {
    const RiskSample& sample = result.samples[k];
    SCOPED_TRACE("sample " + std::to_string(k));
    const WideRun run = runWideModelBytes(withNumbers(request.model, sample.values));
    ASSERT_EQ(sample.errorNumber, run.outcome.errorNumber);
    if (sample.errorNumber != 0) continue;
    ASSERT_TRUE(run.solved);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(sample.optimum),
              std::bit_cast<std::uint32_t>(run.solution.firstRow[0]));
    EXPECT_EQ(sample.schedule, scheduleText(widePathEntries(*run.model, run.solution,
                                                            wideOptimalPath(run.solution))));
    ASSERT_EQ(sample.plans.size(), result.plans.size());
    for (std::size_t p = 0; p < result.plans.size(); ++p) {
      const ArithmeticScope arithmetic;
      const PlanOutcome& outcome = sample.plans[p];
      try {
        const ScheduleEvaluation evaluated =
            evaluateWideSchedule(*run.model, run.solution, result.plans[p].entries);
        EXPECT_EQ(outcome.errorNumber, 0);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(outcome.value),
                  std::bit_cast<std::uint32_t>(evaluated.valuation.value))
            << result.plans[p].label;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(outcome.regret),
                  std::bit_cast<std::uint32_t>(evaluated.shortfall))
            << result.plans[p].label;
      } catch (const RunError& error) {
        EXPECT_EQ(outcome.errorNumber, error.number);
      }
    }
    ++compared;
  }
  EXPECT_GT(compared, 200);
}

// Uncertain numbers whose samples stop (the rate), whose revenues come
// near the largest single, and whose costs tie.
const char* const kAwkwardNumbers[] = {
    "interestRate discrete 0.05:0.99 0.19:0.005 40000:0.005\n"
    "revenuePerUnit uniform 5 15\nvolume(1) lognormal 18 2e9\n",
    "volume(2) uniform 1e36 3e38\nrevenuePerUnit uniform 1 30\n",
    "entryCost(1, 2) discrete 0:0.3 100:0.4 201:0.3\nviaCost(1, 2) discrete 0:0.5 100:0.5\n"
    "entryCostPerUnit uniform -2 2\nrevenuePerUnit uniform 5 15\n",
};

// The plans first found late valued from the samples' kept path numbers
// against the same plans valued in each sample's model loaded again, on
// samples whose runs stop and whose costs tie. (A valuation that stops is
// the concern of PathNumbersTest: the solve of a sample makes every move's
// statements, so one that stops there stops the sample.)
TEST(RiskTest, LatePlansFromKeptNumbersAreThoseOfTheSamplesLoadedAgain) {
  bool sampleStopped = false;
  for (const char* file : kAwkwardNumbers) {
    SCOPED_TRACE(file);
    const RiskRequest request = requestFor(file, 400, 3);
    RiskResult kept;
    kept.plans = request.plans;
    kept.samples.resize(request.samples);
    SampleModel reference;
    for (std::size_t k = 0; k < request.samples; ++k) {
      RiskSample& sample = kept.samples[k];
      sample.index = k;
      for (std::size_t d = 0; d < request.numbers.size(); ++d) {
        sample.drawn.push_back(drawValue(request, {}, k, d));
      }
      SampleModel solved = solveSample(request.model, sample);
      if (!solved) continue;
      valuePlans(solved, kept.plans, 0, sample);
      sample.pathNumbers = keptPathNumbers(*solved.model);
      if (!reference) reference = std::move(solved);
    }
    ASSERT_TRUE(reference);
    RiskResult loaded = kept;
    valueLateCandidates(request, frameOf(reference), kept, reference.model.get());
    valueLateCandidates(request, frameOf(reference), loaded);
    ASSERT_GT(kept.plans.size(), request.plans.size()) << "no plan was valued late";
    ASSERT_EQ(kept.plans.size(), loaded.plans.size());
    for (std::size_t p = 0; p < kept.plans.size(); ++p) {
      ASSERT_EQ(kept.plans[p].schedule, loaded.plans[p].schedule);
    }
    for (std::size_t k = 0; k < kept.samples.size(); ++k) {
      const RiskSample& a = kept.samples[k];
      const RiskSample& b = loaded.samples[k];
      ASSERT_EQ(a.errorNumber, b.errorNumber);
      sampleStopped = sampleStopped || a.errorNumber != 0;
      ASSERT_EQ(a.plans.size(), b.plans.size());
      for (std::size_t p = 0; p < a.plans.size(); ++p) {
        SCOPED_TRACE("sample " + std::to_string(k) + ", " + kept.plans[p].label);
        EXPECT_EQ(a.plans[p].errorNumber, b.plans[p].errorNumber);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a.plans[p].value),
                  std::bit_cast<std::uint32_t>(b.plans[p].value));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a.plans[p].regret),
                  std::bit_cast<std::uint32_t>(b.plans[p].regret));
      }
    }
  }
  EXPECT_TRUE(sampleStopped) << "no sample's run stopped";
}

// Every plan's value and regret in every sample, those first found in the
// pilot and after it, against the schedule valued in the sample's own run.
TEST(RiskTest, EveryPlanInEverySampleIsValuedAsInTheSamplesOwnRun) {
  int valued = 0;
  for (const char* file : kAwkwardNumbers) {
    SCOPED_TRACE(file);
    RiskRequest request = requestFor(file, kPilotSamples + 300, 4, {"1:1,3:2"});
    const RiskResult result = runRisk(request);
    ASSERT_GT(result.plans.size(), request.plans.size());
    for (const RiskSample& sample : result.samples) {
      const InMemoryRun run = runModelBytes(withNumbers(request.model, sample.values),
                                            InMemoryRunOptions{.writeResults = false});
      ASSERT_EQ(sample.errorNumber, run.outcome.errorNumber) << sample.index;
      if (sample.errorNumber != 0) continue;
      ASSERT_EQ(sample.plans.size(), result.plans.size());
      const ArithmeticScope arithmetic;
      for (std::size_t p = 0; p < result.plans.size(); ++p) {
        SCOPED_TRACE("sample " + std::to_string(sample.index) + ", " + result.plans[p].label);
        const PlanOutcome& outcome = sample.plans[p];
        try {
          const ScheduleEvaluation evaluation =
              evaluateSchedule(*run.model, result.plans[p].entries);
          EXPECT_EQ(outcome.errorNumber, 0);
          EXPECT_EQ(std::bit_cast<std::uint32_t>(outcome.value),
                    std::bit_cast<std::uint32_t>(evaluation.valuation.value));
          EXPECT_EQ(std::bit_cast<std::uint32_t>(outcome.regret),
                    std::bit_cast<std::uint32_t>(evaluation.shortfall));
        } catch (const RunError& error) {
          EXPECT_EQ(outcome.errorNumber, error.number);
        }
        ++valued;
      }
    }
  }
  EXPECT_GT(valued, 5000);
}

// Samples made on several threads, interleaved, and samples of no known
// maker in runs longer and shorter than a part: each is in one group, every
// group is of one maker, and those of none are runs in a row within a part.
// All are then let go on one thread and on several (the sanitizers' builds
// check that each block is freed once).
TEST(RiskTest, SamplesAreLetGoInGroupsOfOneMakerEach) {
  for (const int jobs : {1, 4}) {
    SCOPED_TRACE(jobs);
    std::vector<RiskSample> samples(3 * kReleasePart + 5);
    const auto fill = [&](std::size_t k) {
      RiskSample& s = samples[k];
      s.drawn.assign(3, 0.5 * static_cast<double>(k));
      s.schedule = "1:8,2:7,3:6,4:5,5:4,6:3,7:2,8:1 of sample " + std::to_string(k);
      s.plans.resize(k % 7);
      s.pathNumbers.assign(82, 1.0f);
    };
    // Threads 0..2 make the samples k with k % 5 == t among the first 9,000;
    // the rest, and those with k % 5 of 3 or 4 there, have no maker.
    std::vector<std::thread> makers;
    for (std::size_t t = 0; t < 3; ++t) {
      makers.emplace_back([&, t] {
        for (std::size_t k = t; k < 9000; k += 5) {
          samples[k].maker = std::this_thread::get_id();
          fill(k);
        }
      });
    }
    for (std::thread& maker : makers) maker.join();
    for (std::size_t k = 0; k < samples.size(); ++k) {
      if (k >= 9000 || k % 5 >= 3) fill(k);
    }
    const std::vector<std::vector<std::size_t>> groups = releaseGroups(samples);
    std::vector<int> seen(samples.size(), 0);
    std::set<std::thread::id> groupMakers;
    std::size_t unknownGroups = 0;
    for (const std::vector<std::size_t>& group : groups) {
      ASSERT_FALSE(group.empty());
      const std::thread::id maker = samples[group[0]].maker;
      for (std::size_t n = 0; n < group.size(); ++n) {
        const std::size_t k = group[n];
        ++seen[k];
        EXPECT_EQ(samples[k].maker, maker) << "sample " << k;
        if (n > 0) {
          EXPECT_LT(group[n - 1], k);
        }
        if (maker == std::thread::id() && n > 0) {
          // A run in a row, within one part.
          EXPECT_EQ(group[n - 1] + 1, k);
          EXPECT_EQ(group[n - 1] / kReleasePart, k / kReleasePart);
        }
      }
      if (maker == std::thread::id()) {
        ++unknownGroups;
      } else {
        EXPECT_TRUE(groupMakers.insert(maker).second) << "a maker in two groups";
      }
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(samples.size()));
    EXPECT_EQ(groupMakers.size(), 3u);
    // A run of no maker after each third made sample among the first 9,000:
    // 1,800 runs, the last of which goes on to the end, cut once where the
    // fourth part begins (8,192 and 4,096 are made samples).
    EXPECT_EQ(unknownGroups, 1800u + 1u);
    releaseSamples(samples, jobs);
    EXPECT_TRUE(samples.empty());
  }
}

}  // namespace
}  // namespace voran::testing
