/*
 * Turns the bytes of a model file into a CheckReport by running the model once in memory. The
 * run's field log and outcome are wrapped in a ReadView, from which the field table, the findings
 * and the closing sentence are each built. A file that could not be read skips the run and gets
 * nothing but an outcome. The exit status is then worked out from the finished report alone.
 */
#include "check/model_check.h"

#include "check/findings.h"
#include "check/outcome.h"
#include "check/read_view.h"
#include "driver/run.h"
#include "runtime/arithmetic_mode.h"

namespace voran {

namespace {

std::vector<CheckedField> tableOfFields(const ReadView& read) {
  std::vector<CheckedField> fields;
  int number = 0;
  for (const FieldRecord& record : read.log) {
    // A field the run stopped in gets no row here; the outcome tells about it.
    if (!record.complete) continue;
    CheckedField field;
    field.kind = record.kind;
    field.stored = record.stored;
    field.role = record.role;
    if (record.kind != FieldKind::kAdjustment) {
      // Counts fields but not adjustments: a log of number, text, adjustment, number is numbered
      // 1, 2, 0, 3. An adjustment also keeps line and column 0 and empty raw bytes.
      field.number = ++number;
      field.begin = record.begin;
      field.end = record.end;
      field.line = read.lines.line(record.begin);
      field.column = read.lines.column(record.begin);
      field.raw.assign(read.bytes.substr(record.begin, record.end - record.begin));
      field.text = record.text;
    }
    fields.push_back(std::move(field));
  }
  return fields;
}

}  // namespace

std::string_view findingName(FindingKind kind) {
  switch (kind) {
    case FindingKind::kLineFeedAlone:
      return "lf-line-end";
    case FindingKind::kCarriageReturnAlone:
      return "cr-line-end";
    case FindingKind::kTabInNumber:
      return "tab-in-number";
    case FindingKind::kNotWhollyANumber:
      return "not-a-number";
    case FindingKind::kCommentBeginsWithNumber:
      return "comment-begins-with-number";
    case FindingKind::kCommaInText:
      return "comma-in-text";
    case FindingKind::kBlankLine:
      return "blank-line";
    case FindingKind::kNumberWithoutComment:
      return "number-without-comment";
    case FindingKind::kPartialStateCountRange:
      return "partial-state-count";
    case FindingKind::kHorizonRange:
      return "horizon";
    case FindingKind::kReportModeValue:
      return "report-mode";
    case FindingKind::kDataAfterLastField:
      return "data-after-last-field";
    case FindingKind::kBeyondSinglePrecision:
      return "beyond-single-precision";
  }
  return "unknown";
}

std::string_view fieldKindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::kNumber:
      return "number";
    case FieldKind::kText:
      return "text";
    case FieldKind::kAdjustment:
      return "adjust";
  }
  return "";
}

CheckReport checkModel(std::string_view bytes) {
  // The inspector's own arithmetic (reading stored numbers back) is the
  // run's, and leaves the caller's mode as it was.
  const ArithmeticScope arithmetic;
  const InMemoryRun run = runModelBytes(bytes, InMemoryRunOptions{.recordFields = true});

  CheckReport report;
  report.size = bytes.size();
  // The view refers to the log and the outcome inside `run` instead of copying them, so `run` must
  // outlive the last use of `read`.
  const ReadView read{bytes, LineIndex(bytes), run.fields, run.outcome};
  report.lineCount = read.lines.lineCount(bytes.size());
  report.fields = tableOfFields(read);
  report.findings = findFindings(read);
  report.outcome = narrateOutcome(read, *run.model);
  return report;
}

CheckReport checkUnreadableModel(int errorNumber) {
  CheckReport report;
  report.readable = false;
  report.outcome = unreadableOutcome(errorNumber);
  return report;
}

int checkExitStatus(const CheckReport& report) {
  // The stop is tested first: a report with findings whose run also stops gives 2, not 1.
  if (!report.outcome.loads) return 2;
  return report.findings.empty() ? 0 : 1;
}

}  // namespace voran
