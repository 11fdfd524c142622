#include "driver/run.h"

#include <memory>
#include <new>

#include "engine/entry_costs.h"
#include "engine/recursion.h"
#include "engine/state_encoding.h"
#include "input/model_loader.h"
#include "report/report_writer.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/channel.h"
#include "runtime/termination.h"

namespace voran {

namespace {

// Where a run reads and writes: the two files of the current directory, or
// the model's bytes and a report string in memory.
struct RunIo {
  const std::string_view* modelBytes = nullptr;
  // Set: the model is loaded from these numbers and no model file is read.
  const ReadNumbers* numbers = nullptr;
  std::string* reportText = nullptr;
  bool console = false;          // write the error message to standard error
  FieldLog* fieldLog = nullptr;  // record how the model file was read
  bool* loaded = nullptr;        // set when the whole model is loaded
  bool* solved = nullptr;        // set when the recursion has run to its end
  bool writeResults = true;
  bool report = true;                    // false: no report channel at all
  bool solve = true;                     // false: stop before the recursion
  SolveWorkspace* workspace = nullptr;   // null: the run's own
  const FileCalls* fileCalls = nullptr;  // null: the real system calls
  std::size_t reportBufferBytes = 0;     // 0: the report's usual buffer
  std::size_t reportBufferFields = 0;
};

// A whole run on `model`, which must be all zero: open the report and the
// model, load it, solve it and write the results, and on a fault the error
// stop. Returns the run's exit status and, on a fault, its error.
RunOutcome executeRun(Model& model, const RunIo& io) {
  const ArithmeticScope arithmetic;
  ChannelTable channels;
  if (io.fileCalls != nullptr) channels.calls = *io.fileCalls;
  if (io.reportBufferBytes != 0) {
    channels.outputBufferBytes = io.reportBufferBytes;
    channels.outputBufferFields = io.reportBufferFields;
  }
  try {
    // The report is opened (and emptied) before the model file, so that it
    // is empty even when the model file turns out to be missing.
    if (!io.report) {
      // No report to open.
    } else if (io.reportText != nullptr) {
      openOutputChannelToString(channels, kReportChannel, io.reportText, Stmt::kOpenReport);
    } else {
      openOutputChannel(channels, kReportChannel, kReportFileName, Stmt::kOpenReport);
    }
    if (io.numbers != nullptr) {
      reloadModel(model, *io.numbers);
    } else {
      if (io.modelBytes != nullptr) {
        openInputChannelOnBytes(channels, kModelChannel, *io.modelBytes, Stmt::kOpenModel);
      } else {
        openInputChannel(channels, kModelChannel, kModelFileName, Stmt::kOpenModel);
      }
      loadModel(model, channels, kModelChannel, io.fieldLog);
    }
    if (io.loaded != nullptr) *io.loaded = true;
    // Only after the whole model is loaded: a failed load leaves an empty report.
    if (io.report) writeReportBanner(channels, kReportChannel);
    setBoundaryRow(model);
    buildStateBits(model, io.workspace);
    deriveEntryCosts(model, io.workspace);
    if (io.solve) {
      runRecursion(model, RecursionOptions{.workspace = io.workspace});
      if (io.solved != nullptr) *io.solved = true;
      if (io.writeResults && io.report) writeReportResults(model, channels, kReportChannel);
    }
    if (io.report) closeChannel(channels, kReportChannel, Stmt::kCloseReport);
    if (io.numbers == nullptr) closeChannel(channels, kModelChannel, Stmt::kCloseModel);
    return RunOutcome{endRun(channels), 0, 0};
  } catch (const RunError& error) {
    const RunError stop = errorStop(channels, error, io.console);
    return RunOutcome{stop.number, stop.number, stop.location};
  } catch (const std::bad_alloc&) {
    const RunError error{kErrorOutOfMemory, errorLocation(Stmt::kRunSteps)};
    const RunError stop = errorStop(channels, error, io.console);
    return RunOutcome{stop.number, stop.number, stop.location};
  }
}

}  // namespace

RunOutcome runInCurrentDirectory(Model& model, const DirectoryRunOptions& options) {
  RunIo io;
  io.console = options.console;
  io.fileCalls = options.fileCalls;
  io.reportBufferBytes = options.reportBufferBytes;
  io.reportBufferFields = options.reportBufferFields;
  return executeRun(model, io);
}

namespace {

InMemoryRun runInMemory(RunIo& io, const InMemoryRunOptions& options) {
  InMemoryRun run;
  // Every table and scalar starts at 0.
  if (options.spareModel != nullptr && *options.spareModel) {
    run.model = std::move(*options.spareModel);
    renewModel(*run.model);
  } else {
    run.model = newModel();
  }
  io.reportText = &run.report;
  io.fieldLog = options.recordFields ? &run.fields : nullptr;
  io.loaded = &run.loaded;
  io.solved = &run.solved;
  io.writeResults = options.writeResults;
  io.report = options.report;
  io.solve = options.solve;
  io.workspace = options.workspace;
  run.outcome = executeRun(*run.model, io);
  return run;
}

}  // namespace

InMemoryRun runModelBytes(std::string_view modelBytes, const InMemoryRunOptions& options) {
  RunIo io;
  io.modelBytes = &modelBytes;
  return runInMemory(io, options);
}

InMemoryRun runModelNumbers(const ReadNumbers& numbers, const InMemoryRunOptions& options) {
  RunIo io;
  io.numbers = &numbers;
  InMemoryRunOptions asked = options;
  asked.recordFields = false;
  return runInMemory(io, asked);
}

}  // namespace voran
