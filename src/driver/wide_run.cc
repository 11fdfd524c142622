/*
 * Loading and solving are separate steps that pass one WideRun along: the load leaves a model or a
 * stop in `outcome`, and only an error number of 0 lets the solve begin. The solve then ends in a
 * refusal, a stop in `outcome`, or `solved` set.
 */
#include "driver/wide_run.h"

#include "input/model_loader.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/channel.h"
#include "runtime/run_error.h"

namespace voran {

void solveWideRun(WideRun& run, const WideRunOptions& options) {
  run.memoryLimit = options.memoryLimit != 0 ? options.memoryLimit : physicalMemoryBytes();
  int partials = 0;
  int horizon = 0;
  if (!wideCounts(run.model->parameters, partials, horizon)) {
    run.refusal = WideRefusal::kCountsNotWhole;
    return;
  }
  // A T beyond the table stops at the boundary row, before anything is held.
  const int periods = horizon > 0 && horizon < kWideMaxPeriodRow ? horizon : 0;
  run.memoryNeeded = wideMemoryBytes(partials, periods, options.keepRows);
  // A limit still 0 here means the system did not tell its memory, so nothing is refused; a need
  // equal to the limit passes.
  if (run.memoryLimit != 0 && run.memoryNeeded > run.memoryLimit) {
    run.refusal = WideRefusal::kBeyondMemory;
    return;
  }
  const ArithmeticScope arithmetic;
  try {
    solveWide(*run.model, WideOptions{options.leftOutPartialState, options.keepRows}, run.solution);
    run.solved = true;
  } catch (const RunError& stop) {
    run.outcome = RunOutcome{stop.number, stop.number, stop.location};
  }
}

WideRun runWideModelBytes(std::string_view modelBytes, const WideRunOptions& options) {
  WideRun run = loadWideModelBytes(modelBytes);
  if (run.outcome.errorNumber == 0) solveWideRun(run, options);
  return run;
}

WideRun loadWideModelBytes(std::string_view modelBytes, FieldLog* log) {
  WideRun run;
  run.model = std::make_unique<WideModel>();
  {
    // The block ends the load's arithmetic scope and channels before the return; solveWideRun
    // opens a scope of its own.
    const ArithmeticScope arithmetic;
    ChannelTable channels;
    try {
      openInputChannelOnBytes(channels, kModelChannel, modelBytes, Stmt::kOpenModel);
      loadWideModel(*run.model, channels, kModelChannel, log);
    } catch (const RunError& stop) {
      run.outcome = RunOutcome{stop.number, stop.number, stop.location};
    }
  }
  return run;
}

}  // namespace voran
