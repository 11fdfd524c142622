/*
 * Renders a study as one JSON document that can also be produced in pieces. studyJsonFrame builds
 * everything but the table rows, puts a one-byte mark where they belong and cuts the rendered text
 * there. appendTableRowJson writes the rows as text and closeTablesJson ends their list, so a
 * caller joins the text before, the rows, the closing and the text after in that order.
 * renderStudyJson does this in memory for a solved model, with parts that borrow from its
 * arguments.
 */
#include "study/study_json.h"

#include <cmath>

#include "check/data_json.h"
#include "check/data_number.h"
#include "check/shown_text.h"
#include "study/exact_difference.h"
#include "study/model_digest.h"
#include "study/move_arithmetic.h"
#include "study/plan_text.h"

namespace voran {

namespace {

using json = DataJson;

// Where the tables' rows go in the rendered document: a number text is
// written as it is, and no string of the document can hold this byte
// unescaped.
constexpr char kTablesMark = '\x01';

// A solved model's numbers are all finite: a value beyond single precision
// stops the run that would store it (and would be written as null).
json number(float value) { return jsonSingle(value); }

// The JSON lists count from 0 while partial states count from 1: volume[0] belongs to partial
// state 1, and viaCost[j - 1][i - 1] holds viaCost(j, i).
json modelEcho(const StudyJsonParts& parts) {
  const ModelParameters& p = parts.parameters;
  json echo = json::object();
  echo["path"] = std::string(parts.filePath);
  echo["size"] = parts.bytes.size();
  echo["sha256"] = sha256Hex(parts.bytes);
  echo["title"] = visibleBytes(p.title);
  echo["reportMode"] = number(p.reportMode);
  echo["partialStateCount"] = number(p.partialStateCount);
  echo["horizon"] = number(p.horizon);
  echo["interestRate"] = number(p.interestRate);
  echo["revenuePerUnit"] = number(p.revenuePerUnit);
  echo["entryCostPerUnit"] = number(p.entryCostPerUnit);
  echo["stateCount"] = number(p.stateCount);
  json volume = json::array();
  json entryCost = json::array();
  json viaCost = json::array();
  for (const float v : parts.volume) volume.push_back(number(v));
  for (const float c : parts.entryCost) entryCost.push_back(number(c));
  for (const std::vector<float>& costs : parts.viaCost) {
    json row = json::array();
    for (const float c : costs) row.push_back(number(c));
    viaCost.push_back(std::move(row));
  }
  echo["volume"] = std::move(volume);
  echo["entryCost"] = std::move(entryCost);
  echo["viaCost"] = std::move(viaCost);
  return echo;
}

json planJson(const std::vector<PlanEntry>& plan) {
  // Starting from an array makes an empty plan an empty list rather than null.
  json entries = json::array();
  for (const PlanEntry& entry : plan) {
    entries.push_back(json{{"period", entry.period},
                           {"partialState", entry.partialState},
                           {"via", entry.via},
                           {"entryCost", number(entry.entryCost)},
                           {"fromState", entry.fromState},
                           {"toState", entry.toState}});
  }
  return entries;
}

json cashFlowsJson(const PathValuation& valuation, int shownPeriods) {
  json flows = json::array();
  for (const PeriodCashFlow& flow : valuation.periods) {
    // Relies on the flows being in increasing period: the first one past the shown count ends the
    // list. With shownPeriods 3 and flows for periods 1 to 5, those of 4 and 5 are left out.
    if (flow.period > shownPeriods) break;
    // A period without an entry gets via 0 whatever flow.via holds. The discounted cash flow is
    // written as a double, the other amounts as singles.
    flows.push_back(json{{"period", flow.period},
                         {"state", flow.state},
                         {"enters", flow.entered},
                         {"via", flow.entered > 0 ? flow.via : 0},
                         {"revenue", number(flow.revenue)},
                         {"entryCost", number(flow.entryCost)},
                         {"profit", number(flow.profit)},
                         {"discount", number(flow.discount)},
                         {"discountedCashFlow", jsonDouble(flow.discountedCashFlow)},
                         {"runningPresentValue", number(flow.value)},
                         {"noMoveBeatsStartingValue", flow.noMoveValue}});
  }
  return flows;
}

// Element 0 is the state in period 1. The path must hold at least shownPeriods states, since the
// index is not checked.
json pathJson(const StatePath& path) {
  json states = json::array();
  for (int t = 1; t <= path.shownPeriods; ++t) {
    states.push_back(path.states[static_cast<std::size_t>(t - 1)]);
  }
  return states;
}

}  // namespace

StudyJsonFrame studyJsonFrame(const StudyJsonParts& parts) {
  json document = json::object();
  document["formatVersion"] = kStudyFormatVersion;
  document["model"] = modelEcho(parts);

  json findings = json::array();
  for (const Finding& finding : parts.findings) {
    findings.push_back(json{{"finding", std::string(findingName(finding.kind))},
                            {"line", finding.line},
                            {"sentence", finding.sentence}});
  }
  document["findings"] = std::move(findings);
  const float optimum = parts.optimum;
  document["optimum"] = number(optimum);
  document["path"] = pathJson(parts.path);
  document["plan"] = planJson(parts.plan);
  document["planSchedule"] = scheduleText(parts.plan);
  // A valuation that stopped with an error becomes null, which a reader can tell from an empty
  // list of flows.
  if (parts.cashFlowError == 0) {
    document["cashFlows"] = cashFlowsJson(parts.cashFlows, parts.path.shownPeriods);
  } else {
    document["cashFlows"] = nullptr;
  }
  document["cashFlowsReproduceTables"] = parts.cashFlowsReproduceTables;

  json worth = json::array();
  for (const PartialStateWorth& entry : parts.worth) {
    json item = json::object();
    item["partialState"] = entry.partialState;
    item["errorNumber"] = entry.errorNumber;
    item["errorLocation"] = entry.errorLocation;
    // Both branches set the same four members, so a reader finds one shape for every entry and
    // nulls beside a nonzero error number.
    if (entry.errorNumber == 0) {
      item["optimumWithout"] = number(entry.valueWithout);
      // The difference is made as exact decimal text because a float subtraction can round:
      // 16777216 less 0.5 would come back as 16777216 instead of 16777215.5.
      item["adds"] = jsonNumberText(exactDifferenceText(optimum, entry.valueWithout));
      item["planWithout"] = planJson(entry.planWithout);
      item["planWithoutSchedule"] = scheduleText(entry.planWithout);
    } else {
      item["optimumWithout"] = nullptr;
      item["adds"] = nullptr;
      item["planWithout"] = nullptr;
      item["planWithoutSchedule"] = nullptr;
    }
    worth.push_back(std::move(item));
  }
  document["worth"] = std::move(worth);
  // Passed as number text so that it is rendered without quotes, exactly where the rows' opening
  // bracket has to go.
  document["tables"] = jsonNumberText(std::string_view(&kTablesMark, 1));

  if (parts.schedule != nullptr) {
    const ScheduleEvaluation& schedule = *parts.schedule;
    json evaluated = json::object();
    // The text is rebuilt from the entries along the evaluated path, not copied from what the user
    // typed.
    evaluated["text"] = scheduleText(parts.scheduleEntries);
    evaluated["presentValue"] = number(schedule.valuation.value);
    evaluated["shortOfOptimum"] =
        jsonNumberText(exactDifferenceText(schedule.optimum, schedule.valuation.value));
    evaluated["departsInPeriod"] = schedule.departsInPeriod;
    evaluated["path"] = pathJson(schedule.path);
    evaluated["plan"] = planJson(parts.scheduleEntries);
    evaluated["cashFlows"] = cashFlowsJson(schedule.valuation, schedule.path.shownPeriods);
    document["schedule"] = std::move(evaluated);
  }
  // Only a path can hold bytes that are not UTF-8; they are replaced.
  const std::string text = renderDataJson(document);
  const std::size_t mark = text.find(kTablesMark);
  // The mark goes into neither part: the text before ends where the tables' value starts, and the
  // text after begins with whatever follows that value.
  return StudyJsonFrame{text.substr(0, mark), text.substr(mark + 1)};
}

void appendTableRowJson(const TableRow& row, std::size_t index, std::string& out) {
  // Written out by hand, as the document's renderer writes an object at this
  // depth (tests/study/study_json_test.cc holds the two together): a wide
  // model's tables are hundreds of millions of rows, and a library value per
  // row took five times as long as the CSV.
  const auto integer = [&out](const char* member, int value) {
    out += member;
    out += std::to_string(value);
  };
  // The first row opens the array and each later row writes the comma before itself, so no row
  // needs to know whether another follows. Indexes must therefore start at 0, with the rows
  // appended in order.
  out += index == 0 ? "[\n    {\n" : ",\n    {\n";
  integer("      \"period\": ", row.period);
  integer(",\n      \"state\": ", row.state);
  out += ",\n      \"entered\": ";
  // An empty list stays on one line as [], while a filled one has a line for each element.
  if (row.entered.empty()) {
    out += "[]";
  } else {
    for (std::size_t k = 0; k < row.entered.size(); ++k) {
      out += k == 0 ? "[\n        " : ",\n        ";
      out += std::to_string(row.entered[k]);
    }
    out += "\n      ]";
  }
  out += ",\n      \"presentValue\": ";
  // JSON has no infinity or NaN, so such a value is written as null.
  out += std::isfinite(row.presentValue) ? dataNumberText(row.presentValue) : "null";
  integer(",\n      \"nextState\": ", row.nextState);
  integer(",\n      \"dec\": ", row.decision);
  integer(",\n      \"cvia\": ", row.decision > 0 ? row.via : 0);
  // The row ends at its brace without a line break, because either a comma or the closing bracket
  // may come next.
  out += row.onPath ? ",\n      \"onPath\": true\n    }" : ",\n      \"onPath\": false\n    }";
}

// With no rows nothing has opened the array, so both brackets are written here. Otherwise the
// first row wrote the opening one and only the closing one is left.
void closeTablesJson(std::size_t rows, std::string& out) { out += rows == 0 ? "[]" : "\n  ]"; }

std::string renderStudyJson(const ModelStudy& study, std::string_view path,
                            const ScheduleEvaluation* schedule) {
  const Model& model = study.model();
  const int partials = studiedPartialStateCount(model);
  StudyJsonParts parts;
  // The parts hold views of the study's bytes and of the path, and below a pointer to the
  // schedule, so they must not outlive the arguments of this call.
  parts.bytes = study.bytes;
  parts.filePath = path;
  parts.parameters = model.parameters;
  setModelNumbers(model, partials, parts);
  parts.findings = study.check.findings;
  parts.optimum = model.presentValue.v[1][1];
  parts.path = study.path;
  parts.plan = study.plan;
  parts.cashFlows = study.cashFlows;
  parts.cashFlowError = study.cashFlowError;
  parts.cashFlowsReproduceTables = study.cashFlowsReproduceTables;
  parts.worth = study.worth;
  parts.schedule = schedule;
  // Entries are derived from the schedule's path because the plan list needs the via, the cost and
  // the states of each move, which PlanEntry carries.
  if (schedule != nullptr) parts.scheduleEntries = pathEntries(model, schedule->path);

  const StudyJsonFrame frame = studyJsonFrame(parts);
  std::string out = frame.before;
  std::size_t rows = 0;
  // The old value of rows is the row's index, and after the loop rows is the count that
  // closeTablesJson needs.
  for (const TableRow& row : solvedTableRows(model)) appendTableRowJson(row, rows++, out);
  closeTablesJson(rows, out);
  out += frame.after;
  return out;
}

}  // namespace voran
