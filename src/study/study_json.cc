#include "study/study_json.h"

#include "check/data_json.h"
#include "check/shown_text.h"
#include "study/exact_difference.h"
#include "study/model_digest.h"
#include "study/move_arithmetic.h"
#include "study/plan_text.h"
#include "study/tables.h"

namespace voran {

namespace {

using json = DataJson;

// A solved model's numbers are all finite: a value beyond single precision
// stops the run that would store it (and would be written as null).
json number(float value) { return jsonSingle(value); }

json modelEcho(const ModelStudy& study, std::string_view path) {
  const Model& model = study.model();
  const ModelParameters& p = model.parameters;
  const int partials = studiedPartialStateCount(model);
  json echo = json::object();
  echo["path"] = std::string(path);
  echo["size"] = study.bytes.size();
  echo["sha256"] = sha256Hex(study.bytes);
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
  for (int i = 1; i <= partials; ++i) {
    volume.push_back(number(model.volume.v[i]));
    entryCost.push_back(number(model.entryCost.v[1][i]));
  }
  for (int j = 1; j <= partials; ++j) {
    json row = json::array();
    for (int i = 1; i <= partials; ++i) row.push_back(number(model.viaCost.v[j][i]));
    viaCost.push_back(std::move(row));
  }
  echo["volume"] = std::move(volume);
  echo["entryCost"] = std::move(entryCost);
  echo["viaCost"] = std::move(viaCost);
  return echo;
}

json planJson(const std::vector<PlanEntry>& plan) {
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
    if (flow.period > shownPeriods) break;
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

json pathJson(const StatePath& path) {
  json states = json::array();
  for (int t = 1; t <= path.shownPeriods; ++t) {
    states.push_back(path.states[static_cast<std::size_t>(t - 1)]);
  }
  return states;
}

}  // namespace

std::string renderStudyJson(const ModelStudy& study, std::string_view path,
                            const ScheduleEvaluation* schedule) {
  const Model& model = study.model();
  json document = json::object();
  document["formatVersion"] = kStudyFormatVersion;
  document["model"] = modelEcho(study, path);

  json findings = json::array();
  for (const Finding& finding : study.check.findings) {
    findings.push_back(json{{"finding", std::string(findingName(finding.kind))},
                            {"line", finding.line},
                            {"sentence", finding.sentence}});
  }
  document["findings"] = std::move(findings);
  const float optimum = model.presentValue.v[1][1];
  document["optimum"] = number(optimum);
  document["path"] = pathJson(study.path);
  document["plan"] = planJson(study.plan);
  document["planSchedule"] = scheduleText(study.plan);
  if (study.cashFlowError == 0) {
    document["cashFlows"] = cashFlowsJson(study.cashFlows, study.path.shownPeriods);
  } else {
    document["cashFlows"] = nullptr;
  }
  document["cashFlowsReproduceTables"] = study.cashFlowsReproduceTables;

  json worth = json::array();
  for (const PartialStateWorth& entry : study.worth) {
    json item = json::object();
    item["partialState"] = entry.partialState;
    item["errorNumber"] = entry.errorNumber;
    item["errorLocation"] = entry.errorLocation;
    if (entry.errorNumber == 0) {
      item["optimumWithout"] = number(entry.valueWithout);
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

  json tables = json::array();
  for (const TableRow& row : solvedTableRows(model)) {
    tables.push_back(json{{"period", row.period},
                          {"state", row.state},
                          {"entered", row.entered},
                          {"presentValue", number(row.presentValue)},
                          {"nextState", row.nextState},
                          {"dec", row.decision},
                          {"cvia", row.decision > 0 ? row.via : 0},
                          {"onPath", row.onPath}});
  }
  document["tables"] = std::move(tables);

  if (schedule != nullptr) {
    json evaluated = json::object();
    const std::vector<PlanEntry> entries = pathEntries(model, schedule->path);
    evaluated["text"] = scheduleText(entries);
    evaluated["presentValue"] = number(schedule->valuation.value);
    evaluated["shortOfOptimum"] =
        jsonNumberText(exactDifferenceText(schedule->optimum, schedule->valuation.value));
    evaluated["departsInPeriod"] = schedule->departsInPeriod;
    evaluated["path"] = pathJson(schedule->path);
    evaluated["plan"] = planJson(entries);
    evaluated["cashFlows"] = cashFlowsJson(schedule->valuation, schedule->path.shownPeriods);
    document["schedule"] = std::move(evaluated);
  }
  // Only a path can hold bytes that are not UTF-8; they are replaced.
  return renderDataJson(document);
}

}  // namespace voran
