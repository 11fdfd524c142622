/*
 * Writes the results of sweeps and maps as CSV or JSON, and joins the outputs of shards into one.
 * Writing goes through a begin, block and end function that share a writer; they must be called in
 * that order, with any number of blocks, because the writer's counts decide the commas and the
 * closing record. The render functions make the same three calls on a complete result. A shard's
 * output closes with a description of its run, and the merge reads it back by position or by
 * member name, so the writing and the reading half must change together. Both merges let
 * `ShardSet` decide whether the inputs belong together, then sort by index and check that the
 * points are complete.
 */
#include "sweep/sweep_output.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>
#include <utility>

#include "check/data_json.h"
#include "check/data_number.h"
#include "runtime/error_numbers.h"
#include "study/csv.h"
#include "sweep/number_name.h"

namespace voran {

namespace {

using json = DataJson;

// 2: numbers as JSON numbers, schedules as --schedule reads them, every
// entry with the same members, near-tie records and the switch search's
// coverage.
constexpr int kFormatVersion = 2;

std::string number(float value) { return dataNumberText(value); }

// The records in `sweepBlock` fill these 15 columns in this order. The merge knows a sweep by an
// exact match with this list, so an output written under other names or another order is no longer
// accepted.
std::vector<std::string> sweepHeader() {
  return {"kind",          "index",      "value",      "epv",        "schedule",
          "changed",       "error",      "error_text", "next_value", "next_epv",
          "next_schedule", "next_error", "changes",    "plans",      "interval_searched"};
}

// Empty where the run stopped, so that a missing value cannot be taken for an E(PV) of 0.
std::string epvText(const Probe& probe) {
  return probe.errorNumber == 0 ? number(probe.optimum) : "";
}

std::string errorTextOf(const Probe& probe) {
  return probe.errorNumber != 0 ? std::string(errorText(probe.errorNumber)) : "";
}

// The same members for every probe, so that the entries of a list load
// into one table: epv null and schedule empty where the run stops, error 0
// where it does not.
json probeJson(const Probe& probe) {
  return json{{"epv", probe.errorNumber == 0 ? jsonSingle(probe.optimum) : json(nullptr)},
              {"schedule", probe.schedule},
              {"error", probe.errorNumber},
              {"errorText", errorTextOf(probe)},
              {"errorLocation", probe.errorLocation}};
}

// The ends as the numbers they were given as; both were read as finite
// doubles before any run.
json endJson(const std::string& text) {
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return jsonDouble(value);
}

json variedJson(const VariedNumber& varied) {
  // A merge reads "steps" back to work out the size of the whole run. The object as a whole is
  // compared between shards.
  return json{{"name", varied.name},
              {"column", columnName(varied.name)},
              {"from", endJson(varied.from)},
              {"to", endJson(varied.to)},
              {"steps", varied.steps}};
}

std::string dumped(const json& document) { return renderDataJson(document); }

// What the switch search of a sweep covers, said in the output itself.
json sweepCoverage(const OutputSource& source) {
  // Not a list of entries, so a merge holds this member against the other shards' and keeps one
  // copy. A change of the wording therefore keeps shards written before it from merging with
  // shards written after it.
  return json{
      {"covers",
       "Every interval between neighbouring points whose plans differ is halved on the "
       "single-precision values down to adjacent singles, and each switch found is listed. An "
       "interval whose two ends show the same plan is taken to hold none unless refine is "
       "above 0: then refine interior points are probed and a band of another plan wider than "
       "a step / (refine + 1) is found. An interval whose two ends both stop is probed at "
       "max(refine, stoppedProbes) interior points. Where more than maxSwitches switches lie "
       "in one interval, one record of kind many stands for them. Two or more consecutive "
       "flips of one interval between plans whose E(PV) lie within nearTieUlps units in the "
       "last place on the flip's two sides, in which the plan comes back to one it had, are "
       "one record of kind nearTie with the range, the plans and the count: which of those "
       "plans is optimal at a single there is decided by rounding. Flips in different "
       "intervals are listed each in its own interval. Each point's intervalSearched says "
       "whether the interval from it to the next was searched."},
      {"maxSwitches", source.maxSwitches},
      {"refine", source.refine},
      {"stoppedProbes", kStoppedProbes},
      {"nearTieUlps", kNearTieUlps}};
}

json mapCoverage() {
  return json{{"covers",
               "Only the cells of the grid are run; no switch is searched between them, so a "
               "region of another plan narrower than a step can lie unseen between two cells."}};
}

// The whole text must be digits that fit 64 bits: an empty text, "-1", "+1", "12x" and a number
// too large are all refused.
bool wholeNumber(const std::string& text, std::uint64_t& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

// Builds the header a map would have if columns 3 and 4 were the names of its varied numbers, as
// these differ from map to map. Comparing a header with the result thus tests the seven fixed
// names. A header of another length gives an empty list, which is why the caller rules out an
// empty header first.
std::vector<std::string> mapHeader(const std::vector<std::string>& header) {
  if (header.size() != 9) return {};
  return {"index", "i", "j", header[3], header[4], "epv", "schedule", "error", "error_text"};
}

// The number of points or cells of the whole run a shard names, from the
// steps of each varied number; 0 when a count is not a whole number or the
// total would pass 2^53.
std::uint64_t pointCount(const std::vector<std::uint64_t>& steps) {
  // K steps make K + 1 values, as both ends count: steps of 10 and 20 make 11 x 21 = 231 cells.
  // `ShardSet::add` reports a result of 0 as a damaged record.
  std::uint64_t total = 1;
  for (const std::uint64_t k : steps) {
    if (k == 0 || k >= (std::uint64_t{1} << 40)) return 0;
    total *= k + 1;
    if (total >= (std::uint64_t{1} << 53)) return 0;
  }
  return total;
}

// What the shards of one run share, and checks each shard against the first.
struct ShardSet {
  // Empty until a shard has been taken in. That first shard sets the values the later ones are
  // held against.
  std::string firstName;
  std::string identity;  // everything but the shard's index and record count
  std::uint64_t count = 0;
  std::uint64_t total = 0;  // points or cells of the whole run
  // The shard indices given so far, counted from 1.
  std::set<std::uint64_t> seen;
  // Not part of the identity, since shards may have read the same model under different paths. The
  // merges set it for each input, so the last one's path stays; the digest is compared and so is
  // the same for all.
  std::string modelPath;
  std::string modelSha256;

  // An error text, or empty when the shard fits with those before.
  std::string add(const std::string& name, const std::string& shardIdentity, std::uint64_t index,
                  std::uint64_t shardCount, std::uint64_t points) {
    // A count below 2 is refused because a run that was not split writes no shard record.
    if (shardCount < 2 || index < 1 || index > shardCount || points == 0) {
      return name + ": the shard's record is damaged";
    }
    // The identity text includes the shard count, so any shard that gets past this comparison has
    // the count of the first, and `holds` and `missing` can use the one stored here.
    if (firstName.empty()) {
      firstName = name;
      identity = shardIdentity;
      count = shardCount;
      total = points;
    } else if (shardIdentity != identity) {
      return name + ": not a shard of the same run as " + firstName +
             " (another model, grid or shard count)";
    }
    if (!seen.insert(index).second) {
      return name + ": shard " + std::to_string(index) + "/" + std::to_string(count) +
             " is given twice";
    }
    return "";
  }

  std::string missing() const {
    // Stops at the first gap, so it takes at most one step more than there are shards, however
    // large a count the inputs state.
    for (std::uint64_t k = 1; k <= count; ++k) {
      if (seen.count(k) == 0) {
        return "shard " + std::to_string(k) + "/" + std::to_string(count) + " of " + firstName +
               "'s run is missing";
      }
    }
    return "";
  }

  // Points are dealt out in turn: of 3 shards, the second holds points 1, 4, 7 and so on. Needs an
  // `add` that succeeded, because `count` is 0 before it and cannot divide.
  bool holds(std::uint64_t shard, std::uint64_t point) const { return point % count == shard - 1; }
};

// Sets the error and leaves the text, path and digest empty. Callers look at the error before they
// use the rest.
MergeResult failed(std::string error) { return {"", std::move(error), "", ""}; }

MergeResult mergeCsv(const std::vector<MergeInput>& inputs) {
  std::vector<std::string> header;
  // Each row with the index of its point. A switch record carries the index of the point it
  // follows, so several rows can share one.
  std::vector<std::pair<std::uint64_t, std::vector<std::string>>> rows;
  ShardSet shards;
  bool sweep = false;
  for (const MergeInput& input : inputs) {
    std::vector<std::vector<std::string>> records;
    // A shard has at least two records, its header and its closing #shard record.
    if (!parseCsv(input.bytes, records) || records.size() < 2) {
      return failed(input.name + ": not the CSV output of a sweep or a map");
    }
    const std::vector<std::string>& first = records.front();
    const bool isSweep = first == sweepHeader();
    if (!isSweep && (first.empty() || first != mapHeader(first))) {
      return failed(input.name + ": not the CSV output of a sweep or a map");
    }
    if (header.empty()) {
      header = first;
      sweep = isSweep;
    } else if (first != header) {
      return failed(input.name + ": not a shard of the same run as " + inputs.front().name +
                    " (another kind of output or other numbers)");
    }
    const std::vector<std::string>& trailer = records.back();
    // A sweep's header is fixed and a map's names two numbers, so the kind of output decides how
    // many groups of four the closing record must have.
    const std::size_t varied = sweep ? 1 : 2;
    if (trailer.empty() || trailer[0] != "#shard") {
      return failed(input.name +
                    ": no closing #shard record: cut short, or not the output of a shard");
    }
    std::uint64_t index = 0;
    std::uint64_t count = 0;
    std::uint64_t recordCount = 0;
    std::vector<std::uint64_t> steps(varied);
    // The layout is that of `shardRecord`: eight fixed fields, then name, from, to and steps for
    // each varied number. That is 12 fields for a sweep and 16 for a map, with the steps at 11 and
    // 15. The length is tested first, since the fields after it are read by position.
    bool good = trailer.size() == 8 + 4 * varied && wholeNumber(trailer[1], index) &&
                wholeNumber(trailer[2], count) && wholeNumber(trailer[3], recordCount);
    for (std::size_t v = 0; good && v < varied; ++v) {
      good = wholeNumber(trailer[11 + 4 * v], steps[v]);
    }
    if (!good) return failed(input.name + ": the closing #shard record is damaged");
    // Header and closing record are not counted. This finds an output that lost lines in its
    // middle but kept its end.
    if (recordCount != records.size() - 2) {
      return failed(input.name + ": holds " + std::to_string(records.size() - 2) +
                    " records where its #shard record counts " + std::to_string(recordCount));
    }
    std::string identity = csvRecord(header);
    // Leaves out what may differ between shards of one run: the index in field 1, the record count
    // in field 3 and the model's path in field 5. The rest is joined as quoted fields with commas,
    // so that "ab" and "c" do not read the same as "a" and "bc".
    for (std::size_t f = 2; f < trailer.size(); ++f) {
      if (f != 3 && f != 5) identity += csvField(trailer[f]) + ",";
    }
    // Must come before the rows are looked at, because `total` and `count`, which judge them, are
    // set by the first shard added.
    if (const std::string error = shards.add(input.name, identity, index, count, pointCount(steps));
        !error.empty()) {
      return failed(error);
    }
    shards.modelSha256 = trailer[4];
    shards.modelPath = trailer[5];
    const std::size_t indexColumn = sweep ? 1 : 0;
    // Runs from after the header to before the closing record.
    for (std::size_t r = 1; r + 1 < records.size(); ++r) {
      std::vector<std::string>& row = records[r];
      std::uint64_t point = 0;
      // The length is tested first, so that the index column is known to exist when it is read.
      if (row.size() != header.size() || !wholeNumber(row[indexColumn], point) ||
          point >= shards.total ||
          (sweep && row[0] != "point" && row[0] != "switch" && row[0] != "many" &&
           row[0] != "near_tie")) {
        return failed(input.name + ": record " + std::to_string(r + 1) + " is damaged");
      }
      // Applies to switch records as well: they stand under the point before them and so belong to
      // that point's shard.
      if (!shards.holds(index, point)) {
        return failed(input.name + ": record " + std::to_string(r + 1) + " is of point " +
                      std::to_string(point) + ", not of shard " + std::to_string(index));
      }
      rows.emplace_back(point, std::move(row));
    }
  }
  if (const std::string error = shards.missing(); !error.empty()) return failed(error);
  // Stable, because a point and the switches after it share an index and stand in the right order
  // within their shard. An unstable sort could put a switch ahead of its point.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Every point or cell once.
  std::uint64_t expected = 0;
  // Walks the sorted rows and counts points while they follow on from 0, passing over switch
  // records. With points 0, 1 and 3 of 4 it stops at 2, and the message names point 2.
  for (const auto& [point, row] : rows) {
    if (sweep && row[0] != "point") continue;
    if (point != expected) break;
    ++expected;
  }
  if (expected != shards.total) {
    return failed("point " + std::to_string(expected) + " is missing or given twice");
  }
  // The closing #shard records are left behind, so the merged text has the form of a run that was
  // never split.
  std::string text = csvRecord(header);
  for (const auto& [point, row] : rows) text += csvRecord(row);
  return {text, "", shards.modelPath, shards.modelSha256};
}

// The members that hold one entry per point, switch or cell; every other
// member is the same in every shard.
bool isList(const std::string& key) {
  return key == "points" || key == "switches" || key == "cells";
}

// The deepest nesting of arrays and objects in a JSON text, counted without
// parsing it, so that no parser ever recurses on a hostile input.
int nestingDepth(std::string_view text) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  // Brackets inside strings do not count, and a backslash skips the character after it, so an
  // escaped quote does not end a string. The text {"a":[1,"]["]} has depth 2.
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (inString) {
      if (c == '\\') {
        ++k;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// Accepts only a whole number without a sign: -1, 1.0 and "1" are refused. `value` is set only on
// success.
bool unsignedMember(const json& object, const char* key, std::uint64_t& value) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number_unsigned()) return false;
  value = found->get<std::uint64_t>();
  return true;
}

// The steps of each varied number in a document's "vary".
bool variedSteps(const json& vary, std::vector<std::uint64_t>& steps) {
  const auto one = [&](const json& number) {
    std::uint64_t k = 0;
    if (!number.is_object() || !unsignedMember(number, "steps", k)) return false;
    steps.push_back(k);
    return true;
  };
  // A sweep writes "vary" as one object and a map as an array of two. The caller compares the
  // number of steps found with the kind of output it has.
  if (vary.is_object()) return one(vary);
  if (!vary.is_array() || vary.size() != 2) return false;
  return one(vary[0]) && one(vary[1]);
}

MergeResult mergeJson(const std::vector<MergeInput>& inputs) {
  // Null until the first input has passed its checks, which is how the loop below knows that input
  // from the later ones.
  json merged;
  ShardSet shards;
  std::string pointList;
  for (const MergeInput& input : inputs) {
    if (nestingDepth(input.bytes) > kMergeMaxDepth) {
      return failed(input.name + ": nested deeper than " + std::to_string(kMergeMaxDepth) +
                    " levels: not the output of a sweep or a map");
    }
    json part;
    if (!parseDataJson(input.bytes, part))
      return failed(input.name + ": not JSON (damaged or cut short)");
    if (!part.is_object()) return failed(input.name + ": not the output of a sweep or a map");
    const auto format = part.find("format");
    const bool sweep = format != part.end() && *format == "voran-study sweep";
    const bool map = format != part.end() && *format == "voran-study map";
    const auto vary = part.find("vary");
    std::vector<std::uint64_t> steps;
    // The number of steps must fit the kind: one for a sweep, two for a map. Otherwise the size
    // worked out from them would be wrong.
    if ((!sweep && !map) || vary == part.end() || !variedSteps(*vary, steps) ||
        steps.size() != (sweep ? 1u : 2u)) {
      return failed(input.name + ": not the output of a sweep or a map");
    }
    const auto shard = part.find("shard");
    if (shard == part.end()) return failed(input.name + ": not the output of a shard");
    std::uint64_t index = 0;
    std::uint64_t count = 0;
    std::uint64_t records = 0;
    // Stays null when "shard" is no object or has no "model". The chain of tests below checks each
    // level before it looks inside it, so their order matters.
    const json* model = nullptr;
    if (shard->is_object() && shard->contains("model")) model = &(*shard)["model"];
    if (!shard->is_object() || !unsignedMember(*shard, "index", index) ||
        !unsignedMember(*shard, "count", count) || !unsignedMember(*shard, "records", records) ||
        model == nullptr || !model->is_object() || !model->contains("sha256") ||
        !(*model)["sha256"].is_string() || !model->contains("path") ||
        !(*model)["path"].is_string()) {
      return failed(input.name + ": the member shard is damaged");
    }
    shards.modelPath = (*model)["path"].get<std::string>();
    shards.modelSha256 = (*model)["sha256"].get<std::string>();
    // Holds the count, the digest and the search settings, but not the index, the record count or
    // the path, which may differ between shards. The loop below adds every other member that is
    // not a list.
    std::string identity = std::to_string(count) + " " + (*model)["sha256"].dump() + " " +
                           (shard->contains("search") ? (*shard)["search"].dump() : "");
    // Only now, because `model` points into this member. Erased, it stays out of the comparison
    // below and out of the merged document.
    part.erase("shard");
    std::uint64_t entries = 0;
    for (const auto& [key, value] : part.items()) {
      if (!isList(key)) {
        identity += key + "=" + value.dump() + ";";
        continue;
      }
      if (!value.is_array()) return failed(input.name + ": the member " + key + " is damaged");
      // The later loops and the sort read "index" without testing it again and rely on this check
      // of every entry.
      for (const json& entry : value) {
        std::uint64_t point = 0;
        if (!entry.is_object() || !unsignedMember(entry, "index", point)) {
          return failed(input.name + ": an entry of " + key + " has no index");
        }
      }
      entries += value.size();
    }
    // Counts the entries of all lists together, points and switches alike, as `sweepEnd` does when
    // it writes the number.
    if (entries != records) {
      return failed(input.name + ": holds " + std::to_string(entries) +
                    " entries where its member shard counts " + std::to_string(records));
    }
    if (const std::string error = shards.add(input.name, identity, index, count, pointCount(steps));
        !error.empty()) {
      return failed(error);
    }
    pointList = sweep ? "points" : "cells";
    // A second pass over the same lists, because the size of the whole run and the shard count are
    // known only after `add`.
    for (const auto& [key, value] : part.items()) {
      if (!isList(key)) continue;
      for (const json& entry : value) {
        const std::uint64_t point = entry["index"].get<std::uint64_t>();
        if (point >= shards.total || !shards.holds(index, point)) {
          return failed(input.name + ": an entry of " + key + " is of point " +
                        std::to_string(point) + ", not of shard " + std::to_string(index));
        }
      }
    }
    // The first input becomes the base and gives the merged document its other members. From the
    // later ones only list entries are taken, as their other members were found equal.
    if (merged.is_null()) {
      merged = std::move(part);
      continue;
    }
    for (auto& [key, value] : part.items()) {
      if (!isList(key)) continue;
      // Lists are not part of the identity, so two shards that match can still differ in which
      // lists they have. Without this test `merged[key]` would create the missing one.
      if (!merged.contains(key)) {
        return failed(input.name + ": not a shard of the same run as " + shards.firstName);
      }
      for (json& element : value) merged[key].push_back(std::move(element));
    }
  }
  if (const std::string error = shards.missing(); !error.empty()) return failed(error);
  for (auto& [key, value] : merged.items()) {
    if (!isList(key)) continue;
    // Stable, so that several switches of one interval keep the order their shard wrote them in.
    std::stable_sort(value.begin(), value.end(), [](const json& a, const json& b) {
      return a["index"].get<std::uint64_t>() < b["index"].get<std::uint64_t>();
    });
  }
  // Every point or cell once.
  std::uint64_t expected = 0;
  // Without such a list `expected` stays 0, which cannot equal `total`, because `add` refuses a
  // run of 0 points.
  if (merged.contains(pointList)) {
    for (const json& entry : merged[pointList]) {
      if (entry["index"].get<std::uint64_t>() != expected) break;
      ++expected;
    }
  }
  if (expected != shards.total) {
    return failed("point " + std::to_string(expected) + " is missing or given twice");
  }
  return {dumped(merged), "", shards.modelPath, shards.modelSha256};
}

}  // namespace

namespace {

// The order of the fields is an agreement with `mergeCsv`, which reads them by position. A field
// put in before the varied numbers moves every position after it.
std::vector<std::string> shardRecord(const OutputSource& source, std::size_t records) {
  std::vector<std::string> fields = {"#shard",
                                     std::to_string(source.shard.index),
                                     std::to_string(source.shard.count),
                                     std::to_string(records),
                                     source.modelSha256,
                                     source.modelPath,
                                     std::to_string(source.maxSwitches),
                                     std::to_string(source.refine)};
  // The ends go in as the words given, and the merge compares them as text, so a shard run with
  // --to 1 does not match one run with --to 1.0.
  for (const VariedNumber& number : source.varied) {
    fields.insert(fields.end(),
                  {number.name, number.from, number.to, std::to_string(number.steps)});
  }
  return fields;
}

json shardJson(const OutputSource& source, std::size_t records) {
  // "index", "count", "records" and "model" must be there for a merge to accept the shard.
  // "search" is compared between shards.
  return json{{"index", source.shard.index},
              {"count", source.shard.count},
              {"records", records},
              {"model", json{{"path", source.modelPath}, {"sha256", source.modelSha256}}},
              {"search", json{{"maxSwitches", source.maxSwitches}, {"refine", source.refine}}}};
}

}  // namespace

namespace {

// `value` as dump(2) writes it `depth` levels down in a document: every line
// after the first indented by two spaces a level. A JSON text holds no raw
// line break inside a string, so the lines are the printer's own.
std::string nested(const json& value, int depth) {
  // The caller writes a comma, a bracket or a line break directly after the value, so the last
  // character of the rendered text is dropped.
  std::string text = renderDataJson(value);
  text.pop_back();
  const std::string indent(static_cast<std::size_t>(2 * depth), ' ');
  std::string out;
  out.reserve(text.size() + 64);
  for (const char c : text) {
    out += c;
    if (c == '\n') out += indent;
  }
  return out;
}

// One entry of a top-level list, after those before it.
void appendEntry(std::string& text, std::size_t& entries, const json& entry) {
  // The separator goes in front of an entry, so no entry needs to know whether another follows.
  // `entries` lives in the writer, so the first entry of a second block still gets its comma.
  text += entries == 0 ? "\n    " : ",\n    ";
  text += nested(entry, 2);
  ++entries;
}

// An empty list closes on the line it was opened on, as [].
std::string listEnd(std::size_t entries) { return entries == 0 ? "]" : "\n  ]"; }

json pointJson(const SweepPoint& point) {
  json entry = json{{"index", point.index}, {"value", jsonSingle(point.value)}};
  // Puts the probe's members beside the entry's own and not in an object of their own, so each
  // entry is one flat row.
  entry.update(probeJson(point.probe));
  entry["changed"] = point.changed;
  entry["intervalSearched"] = point.intervalSearched;
  return entry;
}

// What a switch record is: an exact switch, the record of an interval whose
// plan changes more often than the budget, or a near tie.
const char* switchKind(const SwitchPoint& s, bool csv) {
  // `atLeast` is asked first, and `switchChanges` keeps the same order, so that a record's kind
  // and its number of changes speak of the same case.
  if (s.atLeast > 0) return "many";
  if (s.nearTieFlips > 0) return csv ? "near_tie" : "nearTie";
  return "switch";
}

// How many times the plan changes across the record: once, at least K
// times, or the near tie's flips.
int switchChanges(const SwitchPoint& s) {
  if (s.atLeast > 0) return s.atLeast;
  if (s.nearTieFlips > 0) return s.nearTieFlips;
  return 1;
}

json switchJson(const SwitchPoint& s) {
  json below = json{{"value", jsonSingle(s.below)}};
  below.update(probeJson(s.belowProbe));
  json above = json{{"value", jsonSingle(s.above)}};
  above.update(probeJson(s.aboveProbe));
  // Made an array from the start, so that a record without plans holds [] and not null.
  json plans = json::array();
  for (const std::string& plan : s.plans) plans.push_back(plan);
  return json{
      {"index", s.index},          {"kind", switchKind(s, false)}, {"changes", switchChanges(s)},
      {"below", std::move(below)}, {"above", std::move(above)},    {"plans", std::move(plans)}};
}

json cellJson(const MapCell& cell) {
  json entry =
      json{{"index", cell.index},
           {"i", cell.i},
           {"j", cell.j},
           {"values", json::array({jsonSingle(cell.firstValue), jsonSingle(cell.secondValue)})}};
  entry.update(probeJson(cell.probe));
  return entry;
}

// Ends after the comma of the last fixed member. The caller must go on with a member of its own,
// which is the list it opens.
std::string documentStart(const char* format, const json& vary, const json& coverage) {
  return "{\n  \"format\": " + json(format).dump() +
         ",\n  \"formatVersion\": " + std::to_string(kFormatVersion) +
         ",\n  \"vary\": " + nested(vary, 1) + ",\n  \"switchSearch\": " + nested(coverage, 1) +
         ",\n";
}

// Starts right after the last list's closing bracket, so the comma is written only when the shard
// member follows. A run that was not split has no such member, and a merge refuses it.
std::string documentEnd(const OutputSource& source, std::size_t records) {
  std::string text;
  if (source.shard.count > 1) text += ",\n  \"shard\": " + nested(shardJson(source, records), 1);
  return text + "\n}\n";
}

}  // namespace

// In JSON the text ends inside the open list of points, which `sweepEnd` closes.
std::string sweepBegin(SweepWriter& writer) {
  if (!writer.json) return csvRecord(sweepHeader());
  return documentStart("voran-study sweep", variedJson(writer.source.varied.at(0)),
                       sweepCoverage(writer.source)) +
         "  \"points\": [";
}

std::string sweepBlock(SweepWriter& writer, const SweepResult& block) {
  std::string text;
  // The switches form a second list after all the points, so their text is gathered in the writer
  // until the end while the points go out at once. What is held in memory grows with the switches
  // found and not with the points.
  if (writer.json) {
    for (const SweepPoint& point : block.points) appendEntry(text, writer.points, pointJson(point));
    for (const SwitchPoint& s : block.switches) {
      appendEntry(writer.switchesText, writer.switches, switchJson(s));
    }
    return text;
  }
  // Moves through the switches only once, side by side with the points, so both must be in order
  // of index. A switch whose index matches no point of its block would hold `next` there, and
  // neither it nor those after it would be written.
  std::size_t next = 0;
  for (const SweepPoint& point : block.points) {
    const Probe& p = point.probe;
    const bool stopped = p.errorNumber != 0;
    // A point has nothing on its far side, so the next_ columns are empty, apart from the error,
    // which is 0 like the number of changes.
    text += csvRecord({"point", std::to_string(point.index), number(point.value), epvText(p),
                       stopped ? "" : p.schedule, point.changed ? "true" : "false",
                       std::to_string(p.errorNumber), errorTextOf(p), "", "", "", "0", "0", "",
                       point.intervalSearched ? "true" : "false"});
    ++writer.points;
    for (; next < block.switches.size() && block.switches[next].index == point.index; ++next) {
      const SwitchPoint& s = block.switches[next];
      // All plans share one field, separated by semicolons.
      std::string plans;
      for (const std::string& plan : s.plans) plans += (plans.empty() ? "" : ";") + plan;
      text += csvRecord({switchKind(s, true), std::to_string(s.index), number(s.below),
                         epvText(s.belowProbe), s.belowProbe.schedule, "true",
                         std::to_string(s.belowProbe.errorNumber), errorTextOf(s.belowProbe),
                         number(s.above), epvText(s.aboveProbe), s.aboveProbe.schedule,
                         std::to_string(s.aboveProbe.errorNumber), std::to_string(switchChanges(s)),
                         plans, "true"});
      ++writer.switches;
    }
  }
  return text;
}

std::string sweepEnd(SweepWriter& writer) {
  // Neither the header nor the closing record is counted. The merge compares this number with what
  // it finds.
  const std::size_t records = writer.points + writer.switches;
  if (!writer.json) {
    return writer.source.shard.count > 1 ? csvRecord(shardRecord(writer.source, records)) : "";
  }
  // Closes the points, then writes the switches gathered by `sweepBlock`, from every block, as the
  // second list.
  std::string text = listEnd(writer.points) + ",\n  \"switches\": [" + writer.switchesText +
                     listEnd(writer.switches);
  writer.switchesText.clear();
  return text + documentEnd(writer.source, records);
}

std::string mapBegin(MapWriter& writer) {
  const VariedNumber& first = writer.source.varied.at(0);
  const VariedNumber& second = writer.source.varied.at(1);
  if (!writer.json) {
    // `mapHeader` holds the same names for the merge. The two must stay alike, or no map output
    // would be recognised.
    return csvRecord({"index", "i", "j", columnName(first.name), columnName(second.name), "epv",
                      "schedule", "error", "error_text"});
  }
  return documentStart("voran-study map", json::array({variedJson(first), variedJson(second)}),
                       mapCoverage()) +
         "  \"cells\": [";
}

std::string mapBlock(MapWriter& writer, const std::vector<MapCell>& cells) {
  std::string text;
  for (const MapCell& cell : cells) {
    if (writer.json) {
      // Cells go straight into the returned text, as a map has just one list and nothing to hold
      // back.
      appendEntry(text, writer.cells, cellJson(cell));
      continue;
    }
    const Probe& p = cell.probe;
    const bool stopped = p.errorNumber != 0;
    text += csvRecord({std::to_string(cell.index), std::to_string(cell.i), std::to_string(cell.j),
                       number(cell.firstValue), number(cell.secondValue), epvText(p),
                       stopped ? "" : p.schedule, std::to_string(p.errorNumber), errorTextOf(p)});
    ++writer.cells;
  }
  return text;
}

// CSV of a run that was not split gets no closing record, so the text is empty then.
std::string mapEnd(MapWriter& writer) {
  if (!writer.json) {
    return writer.source.shard.count > 1 ? csvRecord(shardRecord(writer.source, writer.cells)) : "";
  }
  return listEnd(writer.cells) + documentEnd(writer.source, writer.cells);
}

std::string renderSweepCsv(const OutputSource& source, const SweepResult& sweep) {
  // Starts with both counts at 0 and no switch text, as every new output must.
  SweepWriter writer{source, false, 0, 0, ""};
  // One call after the other: the writer counts what each has written.
  std::string text = sweepBegin(writer);
  text += sweepBlock(writer, sweep);
  return text + sweepEnd(writer);
}

std::string renderSweepJson(const OutputSource& source, const SweepResult& sweep) {
  SweepWriter writer{source, true, 0, 0, ""};
  // One call after the other: the writer counts what each has written.
  std::string text = sweepBegin(writer);
  text += sweepBlock(writer, sweep);
  return text + sweepEnd(writer);
}

std::string renderMapCsv(const OutputSource& source, const std::vector<MapCell>& cells) {
  MapWriter writer{source, false, 0};
  // One call after the other: the writer counts what each has written.
  std::string text = mapBegin(writer);
  text += mapBlock(writer, cells);
  return text + mapEnd(writer);
}

std::string renderMapJson(const OutputSource& source, const std::vector<MapCell>& cells) {
  MapWriter writer{source, true, 0};
  // One call after the other: the writer counts what each has written.
  std::string text = mapBegin(writer);
  text += mapBlock(writer, cells);
  return text + mapEnd(writer);
}

MergeResult mergeOutputs(const std::vector<MergeInput>& inputs) {
  if (inputs.empty()) return failed("nothing to merge");
  // Only the first byte decides. An empty input counts as CSV here, and `mergeCsv` then refuses it
  // for want of a header and a closing record.
  const auto isJson = [](const std::string& bytes) { return !bytes.empty() && bytes[0] == '{'; };
  const bool jsonOutputs = isJson(inputs[0].bytes);
  for (const MergeInput& input : inputs) {
    if (isJson(input.bytes) != jsonOutputs) {
      return failed(input.name + ": not " + (jsonOutputs ? "JSON" : "CSV") + " like " +
                    inputs[0].name);
    }
  }
  return jsonOutputs ? mergeJson(inputs) : mergeCsv(inputs);
}

}  // namespace voran
