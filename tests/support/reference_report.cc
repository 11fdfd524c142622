/*
 * Writes the banner and the results field by field to a device that can fail at a chosen byte.
 * Each piece of text goes through Report to ReferenceDevice::write, which logs the field, then
 * stores it or raises an error; runStep turns that error into a Stopped. The amount already stored
 * is the write position, so each run needs a fresh device, while the solved model can serve many
 * runs.
 */
#include "support/reference_report.h"

#include "report/format_number.h"
#include "report/report_writer.h"
#include "runtime/counted_loop.h"
#include "runtime/os_error.h"
#include "runtime/run_error.h"
#include "runtime/table.h"

namespace voran::testing {

void ReferenceDevice::write(std::string_view bytes, Stmt at) {
  if (bytes.empty()) return;
  const std::uint64_t begin = stored.size();
  // Logged before the failure checks, so a field that fails or is cut short is still listed with
  // its full extent.
  fields.push_back(ReferenceField{begin, begin + bytes.size(), errorLocation(at)});
  if (begin >= failAt) raiseError(errorNumberForErrno(failErrno, FileOperation::kWrite), at);
  // The check above leaves begin below failAt, so this cannot wrap. With failAt 10 and 8 bytes
  // stored, a 5-byte field stores 2 and raises kErrorDiskFull; a 2-byte field fits whole, and the
  // next write fails with failErrno.
  const std::uint64_t room = failAt - begin;
  if (bytes.size() > room) {
    stored.append(bytes.substr(0, static_cast<std::size_t>(room)));
    raiseError(kErrorDiskFull, at);
  }
  stored.append(bytes);
}

namespace {

struct Report {
  ReferenceDevice& device;

  void text(std::string_view text, Stmt at) { device.write(text, at); }
  void endLine(Stmt at) { device.write("\r\n", at); }
  // The digits come from formatField, not from the reference formatter, and reach the device as
  // one write.
  void number(std::string_view mask, float value, Stmt at) {
    char digits[kShortFieldBufferSize];
    const int length = formatField(parseFieldMask(mask), value, digits);
    device.write(std::string_view(digits, static_cast<std::size_t>(length)), at);
  }
};

// Writes state s in period t: its number, its value, the next state, the partial state entered
// with its entryVia, then the bits. The bits are copied to bitRow first and printed from there at
// the end.
void writeRow(Model& model, Report& out, float t, float s) {
  const float n = model.parameters.partialStateCount;
  for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kCopyBitRow)) {
    element(model.bitRow, i.counter, Stmt::kCopyBitRow) =
        element(model.stateBit, s, i.counter, Stmt::kCopyBitRow);
  }
  out.number("####", s, Stmt::kWriteStateAndValue);
  out.number("##########.", element(model.presentValue, t, s, Stmt::kWriteStateAndValue),
             Stmt::kWriteStateAndValue);

  const float next = element(model.nextState, t, s, Stmt::kDecTest);
  float decision = 0;
  for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kDecLoop)) {
    const Ext difference =
        static_cast<Ext>(element(model.stateBit, next, i.counter, Stmt::kDecTest)) -
        static_cast<Ext>(element(model.stateBit, s, i.counter, Stmt::kDecTest));
    // An entered partial state has bit 0 in s and 1 in next: 0 1 0 going to 0 1 1 gives 3. If
    // several qualify, the last one stays; if none does, decision stays 0.
    if (difference > 0) decision = i.counter;
  }

  out.number("####", next, Stmt::kWriteDecision);
  out.text("    ", Stmt::kWriteDecision);
  if (decision > 0) {
    out.number("###", decision, Stmt::kWriteDecision);
    out.number("#####", element(model.entryVia, s, decision, Stmt::kWriteDecision),
               Stmt::kWriteDecision);
  } else {
    // Blanks as wide as "###" and "#####" keep the bits in their columns, still as two writes.
    out.text("   ", Stmt::kWriteDecision);
    out.text("     ", Stmt::kWriteDecision);
  }
  out.text("    ", Stmt::kWriteDecision);
  for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kWriteBits)) {
    out.number("##", element(model.bitRow, i.counter, Stmt::kWriteBits), Stmt::kWriteBits);
  }
  out.endLine(Stmt::kEndRow);
}

}  // namespace

void referenceWriteBanner(ReferenceDevice& device) {
  Report out{device};
  out.endLine(Stmt::kBannerLine);
  out.text(kTitleLine, Stmt::kBannerLine);
  out.endLine(Stmt::kBannerLine);
  out.text(kCreditLine1, Stmt::kBannerLine);
  out.endLine(Stmt::kBannerLine);
  out.text(kCreditLine2, Stmt::kBannerLine);
  out.endLine(Stmt::kBannerLine);
}

void referenceWriteResults(Model& model, ReferenceDevice& device) {
  Report out{device};
  const ModelParameters& p = model.parameters;
  out.endLine(Stmt::kResultsHeading);
  out.text(kResultsLine, Stmt::kResultsHeading);
  out.endLine(Stmt::kResultsHeading);

  float pathState = 1;
  for (CountedLoop t{1, p.horizon, 1}; t.running(); t.advance(Stmt::kReportPeriodLoop)) {
    out.endLine(Stmt::kBlockHeading);
    out.text(" t = ", Stmt::kBlockHeading);
    out.number("###", t.counter, Stmt::kBlockHeading);
    out.endLine(Stmt::kBlockHeading);
    out.text(kColumnsLine, Stmt::kBlockHeading);
    out.endLine(Stmt::kBlockHeading);
    out.text(kRuleLine, Stmt::kBlockHeading);
    out.endLine(Stmt::kBlockHeading);

    for (CountedLoop s{1, p.stateCount, 1}; s.running(); s.advance(Stmt::kReportStateLoop)) {
      // Report mode 1 writes only the row of the state the path is in; other modes write every
      // state.
      if (s.counter == pathState || p.reportMode != 1) writeRow(model, out, t.counter, s.counter);
    }
    // Moves on only after the period's rows, which need the state the period starts from. If state
    // 1 leads to 3 in period 1, period 2 shows state 3.
    pathState = element(model.nextState, t.counter, pathState, Stmt::kFollowPath);
  }
}

ReferenceRun::ReferenceRun(std::string_view modelBytes)
    : run(runModelBytes(modelBytes, InMemoryRunOptions{.writeResults = false})) {}

Stopped referenceRunOn(ReferenceRun& reference, ReferenceDevice& device) {
  const InMemoryRun& run = reference.run;
  const Stopped ended{run.outcome.errorNumber, run.outcome.errorLocation};
  // A run that stopped while loading wrote nothing.
  if (run.report.empty()) return ended;
  const Stopped banner = runStep([&] { referenceWriteBanner(device); });
  // A failed banner write overrides the run's own stop. An unsolved model has no results to write,
  // so its own stop is returned.
  if (banner.number != 0 || !run.solved) return banner.number != 0 ? banner : ended;
  return runStep([&] { referenceWriteResults(*reference.run.model, device); });
}

}  // namespace voran::testing
