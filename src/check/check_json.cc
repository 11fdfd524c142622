#include "check/check_json.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "check/data_json.h"
#include "check/shown_text.h"
#include "runtime/error_numbers.h"

namespace voran {

namespace {

using json = DataJson;

// The version of the document's layout; it changes whenever a member is
// renamed, removed or changes its type. Version 2 gives roles as objects;
// version 3 gives stored numbers as JSON numbers instead of strings, with
// "overflow" telling a value beyond single precision.
constexpr int kCheckJsonFormatVersion = 3;

// A role with its name and its table subscripts as separate members:
// {"name": "viaCost", "indexes": [2, 1], "comment": false}.
json roleJson(std::string_view name, const std::vector<int>& indexes, bool comment) {
  json role = json::object();
  role["name"] = std::string(name);
  role["indexes"] = indexes;
  role["comment"] = comment;
  return role;
}

std::vector<int> indexesOf(const FieldRole& role) {
  switch (role.filled) {
    case Filled::kVolume:
      return {role.first};
    case Filled::kEntryCost:
    case Filled::kViaCost:
      return {role.first, role.second};
    default:
      return {};
  }
}

json roleJson(const FieldRole& role) {
  return roleJson(filledName(role.filled), indexesOf(role), role.comment);
}

// A number beyond single precision is no JSON number: it is written as null,
// and "overflow" says why.
json storedNumber(float value) { return jsonSingle(value); }

}  // namespace

std::string renderCheckJson(const CheckReport& report, std::string_view fileName) {
  json document = json::object();
  document["formatVersion"] = kCheckJsonFormatVersion;
  document["file"] = std::string(fileName);
  document["readable"] = report.readable;
  document["size"] = report.size;
  document["lines"] = report.lineCount;

  json fields = json::array();
  for (const CheckedField& field : report.fields) {
    json entry = json::object();
    if (field.kind == FieldKind::kAdjustment) {
      entry["kind"] = "adjustment";
    } else {
      entry["number"] = field.number;
      entry["line"] = field.line;
      entry["column"] = field.column;
      entry["begin"] = field.begin;
      entry["end"] = field.end;
      entry["kind"] = std::string(fieldKindName(field.kind));
      entry["raw"] = visibleBytes(field.raw);
    }
    entry["fills"] = roleJson(field.role);
    if (field.kind == FieldKind::kText) {
      entry["stored"] = visibleBytes(field.text);
    } else {
      entry["stored"] = storedNumber(field.stored);
      entry["overflow"] = std::isinf(field.stored);
    }
    fields.push_back(std::move(entry));
  }
  document["fields"] = std::move(fields);

  json findings = json::array();
  for (const Finding& finding : report.findings) {
    findings.push_back(json{{"finding", std::string(findingName(finding.kind))},
                            {"line", finding.line},
                            {"sentence", finding.sentence}});
  }
  document["findings"] = std::move(findings);

  const CheckOutcome& outcome = report.outcome;
  json result = json::object();
  result["loads"] = outcome.loads;
  if (outcome.loads) {
    result["partialStateCount"] = jsonSingle(outcome.partialStateCount);
    result["horizon"] = jsonSingle(outcome.horizon);
    result["stateCount"] = jsonSingle(outcome.stateCount);
    result["reportMode"] = jsonSingle(outcome.reportMode);
  } else {
    result["errorNumber"] = outcome.errorNumber;
    result["errorText"] = std::string(errorText(outcome.errorNumber));
    result["errorLocation"] = outcome.errorLocation;
    if (outcome.field.empty()) {
      result["field"] = nullptr;
    } else if (outcome.atStateCount) {
      result["field"] = roleJson("stateCount", {}, false);
    } else {
      result["field"] = roleJson(outcome.role);
    }
    result["line"] = outcome.line == 0 ? json(nullptr) : json(outcome.line);
    result["column"] = outcome.column == 0 ? json(nullptr) : json(outcome.column);
  }
  result["sentence"] = outcome.sentence;
  document["outcome"] = std::move(result);
  document["exitStatus"] = checkExitStatus(report);
  // Only a file name can hold bytes that are not UTF-8; they are replaced.
  return renderDataJson(document);
}

}  // namespace voran
