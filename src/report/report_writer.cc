#include "report/report_writer.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/whole_counts.h"
#include "report/format_number.h"
#include "report/state_row.h"
#include "report/text_output.h"
#include "runtime/counted_loop.h"
#include "runtime/table.h"

namespace voran {

namespace {

// The period's numeric field, parsed once (the row's are in
// report/state_row.h).
constexpr FieldMask kPeriodField = parseFieldMask("###");

// The report's channel of the run, looked up once, at the statement of the
// first field written (it is open all along).
struct Report {
  OutputChannel& out;

  Report(ChannelTable& channels, int channel, Stmt first)
      : out(outputChannel(channels, channel, first)) {}

  void text(std::string_view text, Stmt at) { writeText(out, text, at); }
  void endLine(Stmt at) { voran::endLine(out, at); }
  // Every number is a field of its own: a run that stops leaves exactly the
  // fields written before.
  void number(const FieldMask& field, float value, Stmt at) {
    char digits[kShortFieldBufferSize];
    const int length = formatField(field, value, digits);
    writeText(out, std::string_view(digits, static_cast<std::size_t>(length)), at);
  }
};

void writeRow(Model& model, Report& out, float t, float s) {
  const float n = model.parameters.partialStateCount;
  for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kCopyBitRow)) {
    element(model.bitRow, i.counter, Stmt::kCopyBitRow) =
        element(model.stateBit, s, i.counter, Stmt::kCopyBitRow);
  }
  out.number(kStateField, s, Stmt::kWriteStateAndValue);
  out.number(kValueField, element(model.presentValue, t, s, Stmt::kWriteStateAndValue),
             Stmt::kWriteStateAndValue);

  // DEC: the highest-numbered partial state entered in the next state and not in s.
  const float next = element(model.nextState, t, s, Stmt::kDecTest);
  float decision = 0;
  for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kDecLoop)) {
    const Ext difference =
        static_cast<Ext>(element(model.stateBit, next, i.counter, Stmt::kDecTest)) -
        static_cast<Ext>(element(model.stateBit, s, i.counter, Stmt::kDecTest));
    if (difference > 0) decision = i.counter;
  }

  out.number(kStateField, next, Stmt::kWriteDecision);
  out.text("    ", Stmt::kWriteDecision);
  if (decision > 0) {
    out.number(kDecisionField, decision, Stmt::kWriteDecision);
    out.number(kEntryViaField, element(model.entryVia, s, decision, Stmt::kWriteDecision),
               Stmt::kWriteDecision);
  } else {
    out.text("   ", Stmt::kWriteDecision);
    out.text("     ", Stmt::kWriteDecision);
  }
  out.text("    ", Stmt::kWriteDecision);
  for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kWriteBits)) {
    out.number(kBitField, element(model.bitRow, i.counter, Stmt::kWriteBits), Stmt::kWriteBits);
  }
  out.endLine(Stmt::kEndRow);
}

// A row that does not fit the buffer (near the buffer's end, with a fault
// pending, or on a channel in memory) is formatted aside and its fields
// written one at a time, as every field is on its own. Out of line, so that
// the row written in place keeps a small frame.
[[gnu::noinline]] void writeWholeRowFieldByField(Model& model, Report& out, int t, int s, int n,
                                                 const StateBits& bits, const StateBits& nextBits) {
  char row[kStateRowMaxLength];
  FieldEnd ends[kStateRowMaxFields];
  FieldCursor cursor{row, row, ends};
  formatStateRow(model, t, s, n, bits, nextBits, cursor);
  std::uint32_t begin = 0;
  for (const FieldEnd* field = ends; field != cursor.ends; ++field) {
    out.text(std::string_view(row + begin, field->end - begin), field->statement);
    begin = field->end;
  }
}

// A row of whole counts (see writeReportResults) of the state on the path,
// formatted straight into the buffer when it fits.
void writeWholeRow(Model& model, Report& out, int t, int s, int n) {
  const int next = static_cast<int>(model.nextState.v[t][s]);
  const StateBits bits = stateBitsOf(model, s, n);
  const StateBits nextBits = stateBitsOf(model, next, n);
  if (bufferRoomFor(out.out, stateRowLengthBound(n), stateRowFieldCount(n)) == 0) {
    writeWholeRowFieldByField(model, out, t, s, n, bits, nextBits);
    return;
  }
  FieldCursor cursor = bufferCursor(out.out);
  formatStateRow(model, t, s, n, bits, nextBits, cursor);
  keepCursorFields(out.out, cursor);
}

// The same rows when the counts are whole numbers within the tables (see
// writeReportResults), of states first..last: integer counters, the tables
// read directly, and the very same fields written at the very same
// statements, formatted straight into the buffer as many rows at a time as
// fit it.
void writeWholeRows(Model& model, Report& out, int t, int first, int last, int n,
                    const StateBits* states) {
  const std::size_t rowBytes = stateRowLengthBound(n);
  const std::size_t rowFields = stateRowFieldCount(n);
  for (int s = first; s <= last;) {
    const std::size_t room = bufferRoomFor(out.out, rowBytes, rowFields);
    if (room == 0) {
      const int next = static_cast<int>(model.nextState.v[t][s]);
      writeWholeRowFieldByField(model, out, t, s, n, states[s], states[next]);
      ++s;
      continue;
    }
    const int end =
        static_cast<std::size_t>(last - s) < room ? last : s + static_cast<int>(room) - 1;
    FieldCursor cursor = bufferCursor(out.out);
    formatStateRows(model, t, s, end, n, states, cursor);
    keepCursorFields(out.out, cursor);
    s = end + 1;
  }
}

}  // namespace

void writeReportBanner(ChannelTable& channels, int channel) {
  Report out{channels, channel, Stmt::kBannerLine};
  out.endLine(Stmt::kBannerLine);
  out.text(kTitleLine, Stmt::kBannerLine);
  out.endLine(Stmt::kBannerLine);
  out.text(kCreditLine1, Stmt::kBannerLine);
  out.endLine(Stmt::kBannerLine);
  out.text(kCreditLine2, Stmt::kBannerLine);
  out.endLine(Stmt::kBannerLine);
}

void writeReportResults(Model& model, ChannelTable& channels, int channel) {
  Report out{channels, channel, Stmt::kResultsHeading};
  const ModelParameters& p = model.parameters;
  out.endLine(Stmt::kResultsHeading);
  out.text(kResultsLine, Stmt::kResultsHeading);
  out.endLine(Stmt::kResultsHeading);

  // With whole counts within the tables (every model whose N and T are whole
  // numbers the tables hold) every counter is a small whole number, exact in
  // single precision, every subscript lies within its table and every state
  // number read from nextState is one of 0..stateCount: the loops count in
  // integers, and the path's row is found without a scan.
  int periods = 0;
  int states = 0;
  int partials = 0;
  if (wholeNumberUpTo(p.horizon, kMaxPeriodRow - 1, periods) && wholeCounts(p, states, partials)) {
    // Every state's bits, read once for its rows of all periods (and for
    // the rows that lead to it).
    std::vector<StateBits> everyState;
    if (p.reportMode != 1) {
      everyState.resize(static_cast<std::size_t>(states) + 1);
      for (int s = 0; s <= states; ++s) everyState[s] = stateBitsOf(model, s, partials);
    }
    int pathState = 1;
    for (int t = 1; t <= periods; ++t) {
      out.endLine(Stmt::kBlockHeading);
      out.text(" t = ", Stmt::kBlockHeading);
      out.number(kPeriodField, static_cast<float>(t), Stmt::kBlockHeading);
      out.endLine(Stmt::kBlockHeading);
      out.text(kColumnsLine, Stmt::kBlockHeading);
      out.endLine(Stmt::kBlockHeading);
      out.text(kRuleLine, Stmt::kBlockHeading);
      out.endLine(Stmt::kBlockHeading);
      if (p.reportMode != 1) {
        writeWholeRows(model, out, t, 1, states, partials, everyState.data());
      } else if (pathState >= 1 && pathState <= states) {
        writeWholeRow(model, out, t, pathState, partials);
      }
      pathState = static_cast<int>(model.nextState.v[t][pathState]);
    }
    return;
  }

  float pathState = 1;
  for (CountedLoop t{1, p.horizon, 1}; t.running(); t.advance(Stmt::kReportPeriodLoop)) {
    out.endLine(Stmt::kBlockHeading);
    out.text(" t = ", Stmt::kBlockHeading);
    out.number(kPeriodField, t.counter, Stmt::kBlockHeading);
    out.endLine(Stmt::kBlockHeading);
    out.text(kColumnsLine, Stmt::kBlockHeading);
    out.endLine(Stmt::kBlockHeading);
    out.text(kRuleLine, Stmt::kBlockHeading);
    out.endLine(Stmt::kBlockHeading);

    for (CountedLoop s{1, p.stateCount, 1}; s.running(); s.advance(Stmt::kReportStateLoop)) {
      if (s.counter == pathState || p.reportMode != 1) writeRow(model, out, t.counter, s.counter);
    }
    // Followed in both modes; once 0 it stays 0, since row 0 is never filled.
    pathState = element(model.nextState, t.counter, pathState, Stmt::kFollowPath);
  }
}

}  // namespace voran
