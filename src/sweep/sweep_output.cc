#include "sweep/sweep_output.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "check/shown_text.h"
#include "runtime/error_numbers.h"
#include "study/csv.h"

namespace voran {

namespace {

using json = nlohmann::ordered_json;

constexpr int kFormatVersion = 1;

std::string number(float value) { return storedNumberText(value); }

std::vector<std::string> sweepHeader() {
  return {"kind",  "index",     "value",     "epv",     "schedule",    "changed",
          "error", "errorText", "nextValue", "nextEpv", "nextSchedule"};
}

std::string epvText(const Probe& probe) {
  return probe.errorNumber == 0 ? number(probe.optimum) : "";
}

json probeJson(const Probe& probe) {
  json out = json::object();
  if (probe.errorNumber == 0) {
    out["epv"] = number(probe.optimum);
    out["schedule"] = probe.schedule;
  } else {
    out["error"] = json{{"number", probe.errorNumber},
                        {"text", std::string(errorText(probe.errorNumber))},
                        {"location", probe.errorLocation}};
  }
  return out;
}

json variedJson(const VariedNumber& varied) {
  return json{
      {"name", varied.name}, {"from", varied.from}, {"to", varied.to}, {"steps", varied.steps}};
}

std::string dumped(const json& document) { return document.dump(2) + "\n"; }

// The CSV records after the header, sorted by the index in `indexColumn`;
// records of one index keep their order.
MergeResult mergeCsv(const std::vector<std::string>& outputs) {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  for (const std::string& output : outputs) {
    std::vector<std::vector<std::string>> records;
    if (!parseCsv(output, records) || records.empty()) return {"", "an output is not CSV"};
    if (header.empty()) header = records[0];
    if (records[0] != header) return {"", "the outputs have different headers"};
    rows.insert(rows.end(), records.begin() + 1, records.end());
  }
  const bool sweep = header == sweepHeader();
  if (!sweep && (header.size() != 9 || header[0] != "index")) {
    return {"", "an output is not the output of a sweep or a map"};
  }
  const std::size_t indexColumn = sweep ? 1 : 0;
  for (const auto& row : rows) {
    if (row.size() != header.size()) return {"", "a record has the wrong number of fields"};
  }
  const auto indexOf = [&](const std::vector<std::string>& row) {
    return std::stoull(row[indexColumn]);
  };
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const auto& a, const auto& b) { return indexOf(a) < indexOf(b); });
  // Every point or cell once.
  std::size_t expected = 0;
  for (const auto& row : rows) {
    if (sweep && row[0] != "point") continue;
    if (indexOf(row) != expected) {
      return {"", "point " + std::to_string(expected) + " is missing or given twice"};
    }
    ++expected;
  }
  std::string text = csvRecord(header);
  for (const auto& row : rows) text += csvRecord(row);
  return {text, ""};
}

// The members that hold one entry per point, switch or cell; every other
// member is the same in every shard.
bool isList(const std::string& key) {
  return key == "points" || key == "switches" || key == "cells";
}

MergeResult mergeJson(const std::vector<std::string>& outputs) {
  json merged;
  std::set<int> shards;
  int shardCount = 0;
  for (const std::string& output : outputs) {
    json part = json::parse(output, nullptr, false);
    if (part.is_discarded() || !part.is_object()) return {"", "an output is not JSON"};
    if (!part.contains("shard")) return {"", "an output is not the output of a shard"};
    const int index = part["shard"].value("index", 0);
    const int count = part["shard"].value("count", 0);
    if (shardCount == 0) shardCount = count;
    if (count != shardCount || index < 1 || index > count || !shards.insert(index).second) {
      return {"", "the shards do not fit together"};
    }
    part.erase("shard");
    if (merged.is_null()) {
      merged = part;
      continue;
    }
    for (const auto& [key, value] : part.items()) {
      if (isList(key)) {
        for (const auto& element : value) merged[key].push_back(element);
      } else if (merged[key] != value) {
        return {"", "the outputs are of different runs (" + key + ")"};
      }
    }
  }
  if (static_cast<int>(shards.size()) != shardCount) return {"", "a shard is missing"};
  for (auto& [key, value] : merged.items()) {
    if (!isList(key)) continue;
    std::stable_sort(value.begin(), value.end(), [](const json& a, const json& b) {
      return a["index"].get<std::size_t>() < b["index"].get<std::size_t>();
    });
  }
  return {dumped(merged), ""};
}

}  // namespace

std::string renderSweepCsv(const SweepResult& sweep) {
  std::string text = csvRecord(sweepHeader());
  std::size_t next = 0;
  for (const SweepPoint& point : sweep.points) {
    const Probe& p = point.probe;
    const bool stopped = p.errorNumber != 0;
    text += csvRecord({"point", std::to_string(point.index), number(point.value), epvText(p),
                       stopped ? "" : p.schedule, point.changed ? "yes" : "no",
                       std::to_string(p.errorNumber),
                       stopped ? std::string(errorText(p.errorNumber)) : "", "", "", ""});
    for (; next < sweep.switches.size() && sweep.switches[next].index == point.index; ++next) {
      const SwitchPoint& s = sweep.switches[next];
      text += csvRecord({"switch", std::to_string(s.index), number(s.below), epvText(s.belowProbe),
                         s.belowProbe.schedule, "", "", "", number(s.above), epvText(s.aboveProbe),
                         s.aboveProbe.schedule});
    }
  }
  return text;
}

std::string renderSweepJson(const VariedNumber& varied, const Shard& shard,
                            const SweepResult& sweep) {
  json document = json::object();
  document["format"] = "voran-study sweep";
  document["formatVersion"] = kFormatVersion;
  document["vary"] = variedJson(varied);
  if (shard.count > 1) document["shard"] = json{{"index", shard.index}, {"count", shard.count}};
  json points = json::array();
  for (const SweepPoint& point : sweep.points) {
    json entry = json{{"index", point.index}, {"value", number(point.value)}};
    entry.update(probeJson(point.probe));
    entry["changed"] = point.changed;
    points.push_back(std::move(entry));
  }
  document["points"] = std::move(points);
  json switches = json::array();
  for (const SwitchPoint& s : sweep.switches) {
    json below = json{{"value", number(s.below)}};
    below.update(probeJson(s.belowProbe));
    json above = json{{"value", number(s.above)}};
    above.update(probeJson(s.aboveProbe));
    switches.push_back(json{{"index", s.index}, {"below", below}, {"above", above}});
  }
  document["switches"] = std::move(switches);
  return dumped(document);
}

std::string renderMapCsv(const VariedNumber& first, const VariedNumber& second,
                         const std::vector<MapCell>& cells) {
  std::string text = csvRecord(
      {"index", "i", "j", first.name, second.name, "epv", "schedule", "error", "errorText"});
  for (const MapCell& cell : cells) {
    const Probe& p = cell.probe;
    const bool stopped = p.errorNumber != 0;
    text += csvRecord({std::to_string(cell.index), std::to_string(cell.i), std::to_string(cell.j),
                       number(cell.firstValue), number(cell.secondValue), epvText(p),
                       stopped ? "" : p.schedule, std::to_string(p.errorNumber),
                       stopped ? std::string(errorText(p.errorNumber)) : ""});
  }
  return text;
}

std::string renderMapJson(const VariedNumber& first, const VariedNumber& second, const Shard& shard,
                          const std::vector<MapCell>& cells) {
  json document = json::object();
  document["format"] = "voran-study map";
  document["formatVersion"] = kFormatVersion;
  document["vary"] = json::array({variedJson(first), variedJson(second)});
  if (shard.count > 1) document["shard"] = json{{"index", shard.index}, {"count", shard.count}};
  json out = json::array();
  for (const MapCell& cell : cells) {
    json entry = json{{"index", cell.index},
                      {"i", cell.i},
                      {"j", cell.j},
                      {"values", json::array({number(cell.firstValue), number(cell.secondValue)})}};
    entry.update(probeJson(cell.probe));
    out.push_back(std::move(entry));
  }
  document["cells"] = std::move(out);
  return dumped(document);
}

MergeResult mergeOutputs(const std::vector<std::string>& outputs) {
  if (outputs.empty()) return {"", "nothing to merge"};
  const bool jsonOutputs = !outputs[0].empty() && outputs[0][0] == '{';
  for (const std::string& output : outputs) {
    if ((!output.empty() && output[0] == '{') != jsonOutputs) {
      return {"", "the outputs are not all CSV or all JSON"};
    }
  }
  return jsonOutputs ? mergeJson(outputs) : mergeCsv(outputs);
}

}  // namespace voran
