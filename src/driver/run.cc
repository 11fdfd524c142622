#include "driver/run.h"

#include <new>

#include "engine/entry_costs.h"
#include "engine/recursion.h"
#include "engine/state_encoding.h"
#include "input/channel.h"
#include "input/model_loader.h"
#include "report/report_writer.h"
#include "runtime/termination.h"

namespace voran {

RunOutcome executeRun(Model& model, const RunIo& io) {
  pendingFault = 0;
  try {
    // The report is opened (and emptied) before the model file, so that it
    // is empty even when the model file turns out to be missing.
    if (io.reportText != nullptr) {
      openOutputChannelToString(kReportChannel, io.reportText, Stmt::kOpenReport);
    } else {
      openOutputChannel(kReportChannel, kReportFileName, Stmt::kOpenReport);
    }
    if (io.modelBytes != nullptr) {
      openInputChannelOnBytes(kModelChannel, *io.modelBytes, Stmt::kOpenModel);
    } else {
      openInputChannel(kModelChannel, kModelFileName, Stmt::kOpenModel);
    }
    loadModel(model, kModelChannel, io.fieldLog);
    // Only after the whole model is loaded: a failed load leaves an empty report.
    writeReportBanner(kReportChannel);
    setBoundaryRow(model);
    buildStateBits(model);
    deriveEntryCosts(model);
    runRecursion(model);
    writeReportResults(model, kReportChannel);
    closeChannel(kReportChannel, Stmt::kCloseReport);
    closeChannel(kModelChannel, Stmt::kCloseModel);
    return RunOutcome{endRun(), 0, 0};
  } catch (const RunError& error) {
    return RunOutcome{errorStop(error, io.console), error.number, error.location};
  } catch (const std::bad_alloc&) {
    const RunError error{kErrorOutOfMemory, errorLocation(Stmt::kRunSteps)};
    return RunOutcome{errorStop(error, io.console), error.number, error.location};
  }
}

}  // namespace voran
