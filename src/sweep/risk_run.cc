/*
 * Carries a risk analysis from the bytes of its files to the finished output, or rebuilds that
 * output from the documents of a run's shards. Both ways go through prepareRequest, which parses
 * the uncertain file, runs the base model and lists the committed plans in a fixed order. A fresh
 * run then draws and solves its samples, while a merge takes them from the shards and goes on to
 * the late candidates. Failures of the input come back as a status with a problem text, and the
 * output is rendered only when all steps before it succeeded.
 */
#include "sweep/risk_run.h"

#include <memory>
#include <new>

#include "driver/run.h"
#include "driver/wide_run.h"
#include "runtime/error_numbers.h"
#include "study/exit_status.h"
#include "study/schedule.h"
#include "sweep/risk_output.h"
#include "sweep/risk_summary.h"
#include "sweep/uncertain_file.h"
#include "sweep/wide_points.h"

namespace voran {

namespace {

// The request of a run asked for: the uncertain numbers, their places in
// the model file, the base model's own run (whose optimal plan is the first
// committed to) and the schedules. kStudyDone, or the status of `problem`.
int prepareRequest(const RiskAsked& asked, const std::string& uncertainName, RiskRequest& request,
                   SampleModel& base, std::string& problem) {
  // Lets each check below store its message and return its status in one statement. On a refusal
  // the request may be partly filled, so callers must drop it.
  const auto refuse = [&](int status, std::string text) {
    problem = std::move(text);
    return status;
  };
  UncertainParse parse = parseUncertainFile(asked.uncertainBytes);
  if (!parse.error.empty()) return refuse(kStudyUsage, uncertainName + ", " + parse.error);
  request.numbers = std::move(parse.numbers);
  request.correlations = std::move(parse.correlations);
  if (!request.correlations.empty() && request.targetSe > 0) {
    return refuse(
        kStudyUsage,
        "--target-se cannot stop early a run whose samples are paired for rank correlations");
  }
  // With 5 uncertain numbers, 10 samples are the fewest accepted. Without correlations no such
  // minimum is set here.
  if (!request.correlations.empty() && request.samples < 2 * request.numbers.size()) {
    return refuse(kStudyUsage, "rank correlations need at least twice as many samples as numbers");
  }

  std::vector<FieldRole> roles;
  // The roles are in the order of request.numbers, so that the places found in the model file can
  // be matched to the numbers by position.
  for (const UncertainNumber& number : request.numbers) roles.push_back(number.role);
  TemplateResult found = makeTemplate(asked.modelBytes, roles, asked.wide);
  if (!found.error.empty()) return refuse(kStudyRunStops, asked.modelPath + ": " + found.error);
  request.model = std::move(found.model);

  // The base model's own run: its optimal plan is the first one committed to.
  RunOutcome outcome;
  if (asked.wide) {
    // The memory of the solves was checked once for all (riskCommand).
    base.wide = std::make_unique<WideRun>(
        runWideModelBytes(asked.modelBytes, WideRunOptions{.memoryLimit = ~std::uint64_t{0}}));
    outcome = base.wide->outcome;
    // A wide run can report no error and still hold no solution. It is treated as out of memory
    // here, because the optimal plan taken from it below needs the solution.
    if (outcome.errorNumber == 0 && !base.wide->solved) outcome.errorNumber = kErrorOutOfMemory;
  } else {
    InMemoryRun run = runModelBytes(asked.modelBytes, InMemoryRunOptions{.writeResults = false});
    outcome = run.outcome;
    base.model = std::move(run.model);
  }
  if (outcome.errorNumber != 0) {
    return refuse(kStudyRunStops, asked.modelPath + ": the run stops with error " +
                                      std::to_string(outcome.errorNumber));
  }
  // The order is part of the contract: base plan first, then the schedules as given. Each sample's
  // plan outcomes are matched to plans by position, and a merge repeats this function to get the
  // same positions.
  request.plans.push_back(optimalPlanOf(base, "base plan"));
  const ScheduleFrame frame = frameOf(base);
  for (const std::string& text : asked.schedules) {
    const ScheduleParse schedule = parseSchedule(text, frame);
    if (!schedule.error.empty()) return refuse(kStudyUsage, schedule.error);
    request.plans.push_back(committedPlan(frame, "schedule " + text, schedule.entries));
  }
  return kStudyDone;
}

// A format other than "json" or "csv" falls through to the text report. The heading takes the
// settings from the request and what really happened from the result.
std::string renderReport(const RiskAsked& asked, const RiskRequest& request,
                         const RiskResult& result) {
  const RiskSummary summary = summarizeRisk(result, request.jobs);
  RiskHeading heading;
  heading.model = asked.modelPath;
  heading.seed = request.seed;
  heading.samplesAsked = request.samples;
  heading.sampling = request.sampling;
  heading.targetSe = request.targetSe;
  heading.stoppedAtTarget = result.stoppedAtTarget;
  heading.candidatePlansFound = result.candidatePlansFound;
  heading.rerunSamples = result.rerunSamples;
  return asked.format == "json"  ? renderRiskJson(heading, request, summary)
         : asked.format == "csv" ? renderRiskCsv(heading, request, summary)
                                 : renderRiskText(heading, request, summary);
}

}  // namespace

// The request is taken by value because prepareRequest fills it in. It is moved into the outcome
// only at the end, after the output that reads it has been rendered.
RiskOutcome runRiskAsked(const RiskAsked& asked, const std::string& uncertainName,
                         RiskRequest request) {
  RiskOutcome run;
  SampleModel base;
  run.status = prepareRequest(asked, uncertainName, request, base, run.problem);
  if (run.status != kStudyDone) return run;
  // The samples' solves take the memory from here on.
  base = SampleModel{};
  try {
    run.result = runRisk(request);
  } catch (const std::bad_alloc&) {
    // Running out of memory during the samples is reported like a model that stops, so the caller
    // gets a status and not an exception.
    run.status = kStudyRunStops;
    run.problem = "not enough memory for " + std::to_string(request.samples) +
                  " samples (error 7, Out of memory)";
    return run;
  }
  if (!run.result.error.empty()) {
    run.status = kStudyUsage;
    run.problem = uncertainName + ": " + run.result.error;
    return run;
  }
  // One shard of several holds only part of the samples, so no summary is made of it; its samples
  // are written out for mergeRiskOutputs. A count of 1 is a whole run and gives the report at
  // once.
  run.output = request.shard.count > 1 ? renderRiskShard(asked, request, run.result)
                                       : renderReport(asked, request, run.result);
  run.request = std::move(request);
  return run;
}

RiskOutcome mergeRiskOutputs(const std::vector<std::string>& outputs, int jobs,
                             std::uint64_t memory) {
  RiskOutcome run;
  const auto refuse = [&](int status, std::string text) {
    run.status = status;
    run.problem = std::move(text);
    return std::move(run);
  };
  ShardJoin join;
  try {
    // Malformed JSON, a missing key, a wrong type or bad hexadecimal all surface as exceptions
    // derived from std::exception, and they share one message. Shards that can be read but do not
    // fit together are told apart by join.error.
    join = joinRiskShards(outputs);
  } catch (const std::exception&) {
    join.error = "an output is damaged";
  }
  if (!join.error.empty()) return refuse(kStudyDataFault, "cannot merge: " + join.error);
  if (memory != 0 && !join.asked.wide) {
    return refuse(kStudyUsage, "--memory belongs to the merge of the shards of a risk --wide run");
  }
  if (join.asked.wide) {
    const std::string refusal =
        wideMemoryRefusal(join.asked.modelPath, join.asked.modelBytes, memory, jobs);
    // This has to precede prepareRequest, which solves the base model with no limit on its memory.
    if (!refusal.empty()) return refuse(kStudyNoMemory, refusal);
  }
  RiskRequest request;
  request.jobs = jobs;
  request.seed = join.asked.seed;
  request.samples = join.asked.samples;
  request.sampling = join.asked.sampling;
  SampleModel base;
  std::string problem;
  if (const int status = prepareRequest(join.asked, "the uncertain file", request, base, problem);
      status != kStudyDone) {
    return refuse(status, problem);
  }
  RiskResult& result = run.result;
  // Rebuilds the plan list as the shards had it: the request's own plans, then the late ones in
  // their recorded order. The base model is kept alive for this, unlike in runRiskAsked, since its
  // frame is needed to read the schedules.
  result.plans = request.plans;
  for (const std::string& schedule : join.lateSchedules) {
    result.plans.push_back(planOfSchedule(frameOf(base), schedule));
  }
  result.samples = std::move(join.samples);
  for (const RiskSample& sample : result.samples) {
    // The position of an outcome is its only link to a plan, so a differing length would pair
    // values with the wrong plans. Samples that stopped with an error are exempt.
    if (sample.errorNumber == 0 && sample.plans.size() != result.plans.size()) {
      return refuse(kStudyDataFault, "cannot merge: a sample lacks the value of a plan");
    }
  }
  valueLateCandidates(request, frameOf(base), result);
  run.output = renderReport(join.asked, request, result);
  run.request = std::move(request);
  return run;
}

}  // namespace voran
