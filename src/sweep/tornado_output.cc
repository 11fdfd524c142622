/*
 * Turns a finished tornado result into one of three texts: a padded table, CSV records or a JSON
 * document. Each renderer walks the rows in the order it gets them and passes the probes at a
 * number's two ends, and those around each plan change, through small helpers. A probe holds
 * either a usable optimum and schedule or an error number, so the helpers look at errorNumber
 * before they use the rest. Nothing is written out here and no state is kept between calls; the
 * caller gets the whole text as a string.
 */
#include "sweep/tornado_output.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "check/data_json.h"
#include "runtime/error_numbers.h"
#include "study/csv.h"
#include "sweep/risk_output.h"

namespace voran {

namespace {

using json = DataJson;

// 2: schedules in the notation --schedule reads, as sweeps write them.
// 3: numbers as JSON numbers, as sweeps and maps write them.
constexpr int kFormatVersion = 3;

std::string epvOf(const Probe& probe) {
  return probe.errorNumber == 0 ? singleText(probe.optimum)
                                : "error " + std::to_string(probe.errorNumber);
}

// A plan as the text shows it: its schedule, "-" for one that enters
// nothing, "error N" for a run that stops.
std::string planText(const Probe& probe) {
  // The error is tested first: a stopped run with an empty schedule would otherwise show as "-",
  // the mark of a plan that enters nothing.
  if (probe.errorNumber != 0) return "error " + std::to_string(probe.errorNumber);
  return probe.schedule.empty() ? "-" : probe.schedule;
}

// An unknown swing becomes an empty CSV field; for the same case the text table shows "-" and the
// JSON null.
std::string swingText(const TornadoRow& row) { return row.swingKnown ? doubleText(row.swing) : ""; }

std::string switchList(const TornadoRow& row) {
  std::string text;
  for (const SwitchPoint& s : row.sweep.switches) {
    // The blank goes before each pair but the first, so a row without changes gives an empty field
    // and no blank trails.
    if (!text.empty()) text += ' ';
    text += singleText(s.below) + ":" + singleText(s.above);
  }
  return text;
}

// The object has one of two shapes: epv and schedule after a run that finished, or an error object
// alone. A reader has to test for the error key before it takes the value.
json probeJson(const Probe& probe) {
  if (probe.errorNumber == 0)
    return json{{"epv", jsonSingle(probe.optimum)}, {"schedule", probe.schedule}};
  return json{{"error", json{{"number", probe.errorNumber},
                             {"text", std::string(errorText(probe.errorNumber))},
                             {"location", probe.errorLocation}}}};
}

}  // namespace

std::string renderTornadoText(const TornadoHeading& heading, const TornadoResult& result) {
  std::string text = "Tornado of " + heading.model + ": each number to its low and high value, " +
                     "the others as the file has them\n";
  text += "Base: E(PV) " + epvOf(result.base) + ", plan " + planText(result.base) + "\n\n";
  // Column widths with their blanks; the last is 0 because the last column is not padded.
  const std::size_t widths[] = {18, 14, 14, 14, 14, 14, 0};
  const auto tableLine = [&](const std::string(&fields)[7]) {
    std::string line;
    for (std::size_t k = 0; k < 7; ++k) {
      // A field of 12 characters in the column of 18 gets 6 blanks. One of 17 gets 2, as 17 + 2
      // exceeds 18, and pushes the rest of its line to the right.
      line += fields[k];
      // At least two blanks between columns, however wide a field is.
      if (k + 1 < 7)
        line +=
            std::string(fields[k].size() + 2 > widths[k] ? 2 : widths[k] - fields[k].size(), ' ');
    }
    return line + "\n";
  };
  text += tableLine({"number", "low", "high", "E(PV) low", "E(PV) high", "swing", "changes"});
  for (const TornadoRow& row : result.rows) {
    // A row with an error text is shown as its name and that text; the CSV and the JSON leave such
    // a row out.
    if (!row.error.empty()) {
      text += row.name + "  " + row.error + "\n";
      continue;
    }
    text += tableLine({row.name, singleText(row.low), singleText(row.high), epvOf(row.lowProbe),
                       epvOf(row.highProbe), row.swingKnown ? readable(row.swing) : "-",
                       std::to_string(row.sweep.switches.size())});
    // The list of changes is tested as well as the ends, since a plan can change and change back
    // inside the range and leave both ends alike.
    if (!row.lowProbe.samePlan(row.highProbe) || !row.sweep.switches.empty()) {
      text += "    plan at low:  " + planText(row.lowProbe) + "\n";
      text += "    plan at high: " + planText(row.highProbe) + "\n";
    }
    for (const SwitchPoint& s : row.sweep.switches) {
      text += "    changes between " + singleText(s.below) + " and " + singleText(s.above) + ": " +
              planText(s.belowProbe) + " -> " + planText(s.aboveProbe) + "\n";
    }
  }
  text += "\nPlan changes are those a sweep of " + std::to_string(heading.steps) +
          (heading.steps == 1 ? " step" : " steps") +
          " over each range finds between neighbouring points whose plans\n"
          "differ; a step whose two ends show the same plan is taken to hold none.\n";
  return text;
}

std::string renderTornadoCsv(const TornadoResult& result) {
  std::string out =
      csvRecord({"name", "low", "base", "high", "epvLow", "epvBase", "epvHigh", "swing",
                 "scheduleLow", "scheduleHigh", "switches", "errorLow", "errorHigh"});
  // The base run is shared by all numbers, so its E(PV) is repeated in each record, empty when
  // that run stopped.
  const std::string epvBase = result.base.errorNumber == 0 ? singleText(result.base.optimum) : "";
  for (const TornadoRow& row : result.rows) {
    if (!row.error.empty()) continue;
    const auto epv = [](const Probe& p) { return p.errorNumber == 0 ? singleText(p.optimum) : ""; };
    const auto schedule = [](const Probe& p) { return p.errorNumber == 0 ? p.schedule : ""; };
    const auto error = [](const Probe& p) {
      return p.errorNumber == 0 ? std::string() : std::to_string(p.errorNumber);
    };
    // These 13 fields have to keep the order of the header record above, as position alone ties a
    // value to its name.
    out += csvRecord({row.name, singleText(row.low), singleText(row.base), singleText(row.high),
                      epv(row.lowProbe), epvBase, epv(row.highProbe), swingText(row),
                      schedule(row.lowProbe), schedule(row.highProbe), switchList(row),
                      error(row.lowProbe), error(row.highProbe)});
  }
  return out;
}

std::string renderTornadoJson(const TornadoHeading& heading, const TornadoResult& result) {
  json rows = json::array();
  for (const TornadoRow& row : result.rows) {
    if (!row.error.empty()) continue;
    // Made an array from the start, so that a number without plan changes is written as an empty
    // list and not as null.
    json switches = json::array();
    for (const SwitchPoint& s : row.sweep.switches) {
      switches.push_back(json{{"below", jsonSingle(s.below)},
                              {"above", jsonSingle(s.above)},
                              {"belowSide", probeJson(s.belowProbe)},
                              {"aboveSide", probeJson(s.aboveProbe)}});
    }
    rows.push_back(json{{"name", row.name},
                        {"low", jsonSingle(row.low)},
                        {"base", jsonSingle(row.base)},
                        {"high", jsonSingle(row.high)},
                        {"atLow", probeJson(row.lowProbe)},
                        {"atHigh", probeJson(row.highProbe)},
                        {"swing", row.swingKnown ? jsonDouble(row.swing) : json(nullptr)},
                        {"planChanges", switches}});
  }
  const json document{{"voranStudy", "tornado"}, {"formatVersion", kFormatVersion},
                      {"model", heading.model},  {"range", jsonDouble(heading.percent)},
                      {"steps", heading.steps},  {"base", probeJson(result.base)},
                      {"numbers", rows}};
  return renderDataJson(document);
}

}  // namespace voran
