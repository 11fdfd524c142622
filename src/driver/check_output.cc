/*
 * Turns a finished CheckReport into output, either a text in sections or a JSON document, and
 * leaves the report unchanged. Both renderers go through the fields, the findings and the outcome
 * in that order and share the helper that names a field's kind. In the text, the heading and the
 * rows pass through one row builder, which keeps the columns in line. In the JSON, keys stay in
 * the order they are added. Each renderer returns a string and leaves the writing to its caller.
 */
#include "driver/check_output.h"

#include <nlohmann/json.hpp>

#include "runtime/error_text.h"

namespace voran {

namespace {

// Column widths of the field table: field numbers up to 13 + 4*8 + 2*8^2 =
// 173, "line:col" up to eight characters, and the longest role, "comment
// after partialStateCount".
constexpr std::size_t kNumberWidth = 3;
constexpr std::size_t kPlaceWidth = 8;
constexpr std::size_t kKindWidth = 6;
// 31 is "comment after " with 14 bytes plus "partialStateCount" with 17; a longer role would push
// the last column of its row to the right.
constexpr std::size_t kFillsWidth = 31;

// Text as wide as the column or wider comes back whole, so a long value shifts its row but is
// never cut. The width counts bytes.
std::string padRight(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string padLeft(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string_view kindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::kNumber:
      return "number";
    case FieldKind::kText:
      return "text";
    case FieldKind::kAdjustment:
      // Six letters, to fit kKindWidth. The JSON uses the full word "adjustment" and sets it
      // without calling this function.
      return "adjust";
  }
  return "";
}

std::string inQuotes(std::string_view bytes) { return "\"" + visibleBytes(bytes) + "\""; }

std::string tableRow(const std::string& number, const std::string& place, std::string_view kind,
                     const std::string& fills, const std::string& content) {
  return padLeft(number, kNumberWidth) + "  " + padRight(place, kPlaceWidth) + "  " +
         padRight(std::string(kind), kKindWidth) + "  " + padRight(fills, kFillsWidth) + "  " +
         content + "\n";
}

std::string fieldContent(const CheckedField& field) {
  switch (field.kind) {
    case FieldKind::kNumber:
      return inQuotes(field.raw) + " -> " + storedNumberText(field.stored);
    case FieldKind::kText:
      // The arrow appears only if the stored text differs from the bytes in the file; equal text
      // is shown once.
      return field.text == field.raw ? inQuotes(field.raw)
                                     : inQuotes(field.raw) + " -> " + inQuotes(field.text);
    case FieldKind::kAdjustment:
      return "-> " + storedNumberText(field.stored);
  }
  return "";
}

// The result is a string even for a number, because storedNumberText can answer "overflow", which
// no JSON number can express.
std::string storedValue(const CheckedField& field) {
  return field.kind == FieldKind::kText ? visibleBytes(field.text) : storedNumberText(field.stored);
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

  out += "\nFields\n";
  if (report.fields.empty()) {
    out += "  none\n";
  } else {
    out += tableRow("#", "line:col", "kind", "fills", "raw bytes -> stored value");
    for (const CheckedField& field : report.fields) {
      // An adjustment is computed and not read from the file, so it has no field number and no
      // place; both columns get a dash.
      const bool adjustment = field.kind == FieldKind::kAdjustment;
      out += tableRow(
          adjustment ? "-" : std::to_string(field.number),
          adjustment ? "-" : std::to_string(field.line) + ":" + std::to_string(field.column),
          kindName(field.kind), field.role, fieldContent(field));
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

std::string renderCheckJson(const CheckReport& report, std::string_view fileName) {
  using json = nlohmann::ordered_json;
  json document = json::object();
  document["file"] = std::string(fileName);
  document["readable"] = report.readable;
  document["size"] = report.size;
  document["lines"] = report.lineCount;

  json fields = json::array();
  for (const CheckedField& field : report.fields) {
    json entry = json::object();
    // The keys for number, place and raw bytes are left out for an adjustment, not set to null.
    if (field.kind == FieldKind::kAdjustment) {
      entry["kind"] = "adjustment";
    } else {
      entry["number"] = field.number;
      entry["line"] = field.line;
      entry["column"] = field.column;
      // These are byte offsets from 0, with the end exclusive, while line and column count from 1.
      entry["begin"] = field.begin;
      entry["end"] = field.end;
      entry["kind"] = std::string(kindName(field.kind));
      entry["raw"] = visibleBytes(field.raw);
    }
    entry["fills"] = field.role;
    entry["stored"] = storedValue(field);
    fields.push_back(std::move(entry));
  }
  document["fields"] = std::move(fields);

  json findings = json::array();
  for (const Finding& finding : report.findings) {
    // A list of pairs that each start with a string becomes a JSON object, so each finding is an
    // object and not a nested array.
    findings.push_back(json{{"finding", std::string(findingName(finding.kind))},
                            {"line", finding.line},
                            {"sentence", finding.sentence}});
  }
  document["findings"] = std::move(findings);

  const CheckOutcome& outcome = report.outcome;
  json result = json::object();
  result["loads"] = outcome.loads;
  // The two branches add different keys, so a reader of the document has to look at "loads" first.
  if (outcome.loads) {
    result["partialStateCount"] = storedNumberText(outcome.partialStateCount);
    result["horizon"] = storedNumberText(outcome.horizon);
    result["stateCount"] = storedNumberText(outcome.stateCount);
    result["reportMode"] = storedNumberText(outcome.reportMode);
  } else {
    result["errorNumber"] = outcome.errorNumber;
    result["errorText"] = std::string(errorText(outcome.errorNumber));
    result["errorLocation"] = outcome.errorLocation;
    // An empty name or a 0 means that the stop was not tied to a field or place. Lines and columns
    // count from 1, so 0 is free to mean this.
    result["field"] = outcome.field.empty() ? json(nullptr) : json(outcome.field);
    result["line"] = outcome.line == 0 ? json(nullptr) : json(outcome.line);
    result["column"] = outcome.column == 0 ? json(nullptr) : json(outcome.column);
  }
  result["sentence"] = outcome.sentence;
  document["outcome"] = std::move(result);
  document["exitStatus"] = checkExitStatus(report);
  // Only a file name can hold bytes that are not UTF-8; they are replaced.
  return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace voran
