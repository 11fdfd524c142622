/*
 * Lays out a finished check as plain text, section after section, in a single string. For each
 * field fieldContent builds the last cell, and tableRow pads and joins the cells; the heading row
 * goes through tableRow too, so both share the same column widths. The sentences of the findings
 * and the outcome come ready in the report and are copied as they are.
 */
#include "check/check_text.h"

#include "check/shown_text.h"

namespace voran {

namespace {

// Column widths of the field table: field numbers up to 13 + 4*8 + 2*8^2 =
// 173, "line:col" up to eight characters, and the longest role, "comment
// after partialStateCount".
constexpr std::size_t kNumberWidth = 3;
constexpr std::size_t kPlaceWidth = 8;
constexpr std::size_t kKindWidth = 6;
constexpr std::size_t kFillsWidth = 31;

// A text wider than its column stays whole and pushes the rest of its row to the right. The size
// test also keeps the unsigned difference from wrapping.
std::string padRight(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string padLeft(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string tableRow(const std::string& number, const std::string& place, std::string_view kind,
                     const std::string& fills, const std::string& content) {
  return padLeft(number, kNumberWidth) + "  " + padRight(place, kPlaceWidth) + "  " +
         padRight(std::string(kind), kKindWidth) + "  " + padRight(fills, kFillsWidth) + "  " +
         content + "\n";
}

// A number shows its bytes and its stored value even when they look alike; a text gets the arrow
// only when storing changed it. For an adjustment only the stored value is shown.
std::string fieldContent(const CheckedField& field) {
  switch (field.kind) {
    case FieldKind::kNumber:
      return inQuotes(field.raw) + " -> " + storedNumberText(field.stored);
    case FieldKind::kText:
      return field.text == field.raw ? inQuotes(field.raw)
                                     : inQuotes(field.raw) + " -> " + inQuotes(field.text);
    case FieldKind::kAdjustment:
      return "-> " + storedNumberText(field.stored);
  }
  return "";
}

}  // namespace

std::string renderCheckText(const CheckReport& report, std::string_view fileName) {
  std::string out = "Model file " + std::string(fileName) + ": ";
  if (report.readable) {
    out += std::to_string(report.size) + (report.size == 1 ? " byte, " : " bytes, ") +
           std::to_string(report.lineCount) + (report.lineCount == 1 ? " line\n" : " lines\n");
  } else {
    out += "cannot be read\n";
  }

  // A file that cannot be read still gets all three sections, so the layout stays the same.
  out += "\nFields\n";
  if (report.fields.empty()) {
    out += "  none\n";
  } else {
    out += tableRow("#", "line:col", "kind", "fills", "raw bytes -> stored value");
    for (const CheckedField& field : report.fields) {
      // An adjustment shows dashes in place of a field number and a position.
      const bool adjustment = field.kind == FieldKind::kAdjustment;
      out += tableRow(
          adjustment ? "-" : std::to_string(field.number),
          adjustment ? "-" : std::to_string(field.line) + ":" + std::to_string(field.column),
          fieldKindName(field.kind), roleName(field.role), fieldContent(field));
    }
  }

  out += "\nFindings\n";
  if (report.findings.empty()) out += "  none\n";
  for (const Finding& finding : report.findings) {
    out += "  line " + std::to_string(finding.line) + ": " + finding.sentence + "\n";
  }

  out += "\nOutcome\n  " + report.outcome.sentence + "\n";
  return out;
}

}  // namespace voran
