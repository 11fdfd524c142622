#include "report/report_writer.h"

#include "engine/table_access.h"
#include "report/format_number.h"
#include "report/text_output.h"
#include "runtime/counted_loop.h"

namespace voran {

namespace {

constexpr std::string_view kTitleLine = "OPTIMAL RESULTS FROM VORAN";
constexpr std::string_view kResultsLine =
    "OPTIMAL TIME AND STATE DEPENDENT DECISIONS AND EXPECTED PRESENT VALUES";
constexpr std::string_view kColumnsLine =
    " i(t)  E(PV)   i(t+1)  DEC  CVIA  Entering Partial States";
constexpr std::string_view kRuleLine =
    " --------------------------------------------------------";

// The report's numeric fields, parsed once.
constexpr FieldMask kPeriodField = parseFieldMask("###");
constexpr FieldMask kStateField = parseFieldMask("####");
constexpr FieldMask kValueField = parseFieldMask("##########.");
constexpr FieldMask kDecisionField = parseFieldMask("###");
constexpr FieldMask kEntryViaField = parseFieldMask("#####");
constexpr FieldMask kBitField = parseFieldMask("##");

// Every field is its own write: a run that stops leaves exactly the fields
// written before.
void writeNumber(int channel, const FieldMask& field, float value, Stmt at) {
  char text[kShortFieldBufferSize];
  const int length = formatField(field, value, text);
  writeText(channel, std::string_view(text, static_cast<std::size_t>(length)), at);
}

void writeRow(Model& model, int channel, float t, float s) {
  const float n = model.parameters.partialStateCount;
  for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kCopyBitRow)) {
    element(model.bitRow, i.counter, Stmt::kCopyBitRow) =
        element(model.stateBit, s, i.counter, Stmt::kCopyBitRow);
  }
  writeNumber(channel, kStateField, s, Stmt::kWriteStateAndValue);
  writeNumber(channel, kValueField, element(model.presentValue, t, s, Stmt::kWriteStateAndValue),
              Stmt::kWriteStateAndValue);

  // DEC: the highest-numbered partial state entered in the next state and not in s.
  const float next = element(model.nextState, t, s, Stmt::kDecTest);
  float decision = 0;
  for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kDecLoop)) {
    const Ext difference = static_cast<Ext>(element(model.stateBit, next, i.counter, Stmt::kDecTest)) -
                           static_cast<Ext>(element(model.stateBit, s, i.counter, Stmt::kDecTest));
    if (difference > 0) decision = i.counter;
  }

  writeNumber(channel, kStateField, next, Stmt::kWriteDecision);
  writeText(channel, "    ", Stmt::kWriteDecision);
  if (decision > 0) {
    writeNumber(channel, kDecisionField, decision, Stmt::kWriteDecision);
    writeNumber(channel, kEntryViaField, element(model.entryVia, s, decision, Stmt::kWriteDecision),
                Stmt::kWriteDecision);
  } else {
    writeText(channel, "   ", Stmt::kWriteDecision);
    writeText(channel, "     ", Stmt::kWriteDecision);
  }
  writeText(channel, "    ", Stmt::kWriteDecision);
  for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kWriteBits)) {
    writeNumber(channel, kBitField, element(model.bitRow, i.counter, Stmt::kWriteBits), Stmt::kWriteBits);
  }
  endLine(channel, Stmt::kEndRow);
}

}  // namespace

void writeReportBanner(int channel) {
  endLine(channel, Stmt::kBannerLine);
  writeText(channel, kTitleLine, Stmt::kBannerLine);
  endLine(channel, Stmt::kBannerLine);
  writeText(channel, kCreditLine1, Stmt::kBannerLine);
  endLine(channel, Stmt::kBannerLine);
  writeText(channel, kCreditLine2, Stmt::kBannerLine);
  endLine(channel, Stmt::kBannerLine);
}

void writeReportResults(Model& model, int channel) {
  const ModelParameters& p = model.parameters;
  endLine(channel, Stmt::kResultsHeading);
  writeText(channel, kResultsLine, Stmt::kResultsHeading);
  endLine(channel, Stmt::kResultsHeading);

  float pathState = 1;
  for (CountedLoop t{1, p.horizon, 1}; t.running(); t.advance(Stmt::kReportPeriodLoop)) {
    endLine(channel, Stmt::kBlockHeading);
    writeText(channel, " t = ", Stmt::kBlockHeading);
    writeNumber(channel, kPeriodField, t.counter, Stmt::kBlockHeading);
    endLine(channel, Stmt::kBlockHeading);
    writeText(channel, kColumnsLine, Stmt::kBlockHeading);
    endLine(channel, Stmt::kBlockHeading);
    writeText(channel, kRuleLine, Stmt::kBlockHeading);
    endLine(channel, Stmt::kBlockHeading);

    for (CountedLoop s{1, p.stateCount, 1}; s.running(); s.advance(Stmt::kReportStateLoop)) {
      if (s.counter == pathState || p.reportMode != 1) writeRow(model, channel, t.counter, s.counter);
    }
    // Followed in both modes; once 0 it stays 0, since row 0 is never filled.
    pathState = element(model.nextState, t.counter, pathState, Stmt::kFollowPath);
  }
}

}  // namespace voran
