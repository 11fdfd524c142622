#include "sweep/probe.h"

#include <cstdint>

#include "driver/run.h"
#include "driver/wide_run.h"
#include "runtime/error_numbers.h"
#include "study/plan_text.h"
#include "study/wide_study.h"
#include "sweep/optimal_schedule.h"

namespace voran {

namespace {

// A point of a wide model: the wide recursion's optimum and plan. The memory
// was checked once for all points before the first (mapCommand, sweepCommand).
Probe probeWideModel(const ModelTemplate& model, std::span<const float> values) {
  WideRun run = runWideModelBytes(withNumbers(model, values),
                                  WideRunOptions{.memoryLimit = ~std::uint64_t{0}});
  Probe probe;
  probe.errorNumber = run.outcome.errorNumber;
  probe.errorLocation = run.outcome.errorLocation;
  if (probe.errorNumber == 0 && !run.solved) probe.errorNumber = kErrorOutOfMemory;
  // As a point of the run's tables: no schedule for a stop, the empty one
  // for a plan that enters nothing.
  if (probe.errorNumber != 0) return probe;
  const WideSolution& solution = run.solution;
  probe.optimum = solution.periods > 0 ? solution.firstRow[0] : 0;
  probe.schedule = scheduleText(widePathEntries(*run.model, solution, wideOptimalPath(solution)));
  return probe;
}

}  // namespace

Probe probeModel(const ModelTemplate& model, std::span<const float> values,
                 SolveWorkspace* workspace) {
  if (model.wide) return probeWideModel(model, values);
  // The outcome and the tables are all a point needs, not the report.
  const InMemoryRun run = runWithNumbers(
      model, values,
      InMemoryRunOptions{.writeResults = false, .report = false, .workspace = workspace});
  Probe probe;
  probe.errorNumber = run.outcome.errorNumber;
  probe.errorLocation = run.outcome.errorLocation;
  if (probe.errorNumber != 0) return probe;
  probe.optimum = run.model->presentValue.v[1][1];
  probe.schedule = compactSchedule(*run.model);
  return probe;
}

}  // namespace voran
