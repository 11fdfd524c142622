#include "sweep/probe.h"

#include "driver/run.h"
#include "sweep/optimal_schedule.h"

namespace voran {

Probe probeModel(const ModelTemplate& model, std::span<const float> values) {
  // The tables are all a point needs; the report of such a run would end
  // the same way.
  const InMemoryRun run =
      runModelBytes(withNumbers(model, values), InMemoryRunOptions{.writeResults = false});
  Probe probe;
  probe.errorNumber = run.outcome.errorNumber;
  probe.errorLocation = run.outcome.errorLocation;
  if (probe.errorNumber != 0) return probe;
  probe.optimum = run.model->presentValue.v[1][1];
  probe.schedule = compactSchedule(*run.model);
  return probe;
}

}  // namespace voran
