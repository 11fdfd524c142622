// Joining the outputs of shards: whole shards of one run give the whole
// run's output, and every shard that is damaged, cut, doubled, missing or of
// another run is refused with its file named and the reason.
#include "sweep/sweep_output.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/process.h"
#include "sweep/sweep.h"

namespace voran::testing {
namespace {

// Makes real sweep outputs, whole and in three shards, and hands them to `mergeOutputs` as names
// and bytes, without writing a file. `sweepOutputs` builds one consistent set; the good case
// merges it out of order and expects the whole run's text back. The refusals take that set, swap
// in a shard of another set or damage one through `with` and `replaced`, and look for the reason
// in the error. The tests count on shard k standing at index k - 1 under the name sk.csv or
// sk.json.
const std::string kModelPath =
    std::string(VORAN_SOURCE_DIR) + "/examples/four-partial-states/VRIN.txt";

struct Outputs {
  std::string wholeCsv;
  std::string wholeJson;
  std::vector<MergeInput> csv;   // shards 1..3
  std::vector<MergeInput> json;  // shards 1..3
};

// A sweep of 13 points in three shards, from one model (its digest `sha`)
// and one grid (`steps`).
Outputs sweepOutputs(const std::string& sha, int steps, int refine = 0) {
  const FieldRole rate{Filled::kInterestRate};
  SweepRequest request;
  request.model = makeTemplate(readFile(kModelPath), std::vector<FieldRole>{rate}).model;
  request.from = 0;
  request.to = 0.6;
  request.steps = steps;
  request.jobs = 4;
  request.refine = refine;
  // The range stands here as the text given to the output and in the request as doubles. Nothing
  // derives one from the other, so the two have to be changed together.
  const VariedNumber varied{"interestRate", "0", "0.6", steps};
  Outputs out;
  // The digest goes only into the output's description: sets made with another `sha` hold the same
  // points, so a merge can tell them apart by the digest alone.
  OutputSource source{{varied}, Shard{}, "VRIN.txt", sha, 200, refine};
  // Run before the loop sets a shard, so the request still covers the whole sweep.
  const SweepResult whole = runSweep(request);
  out.wholeCsv = renderSweepCsv(source, whole);
  out.wholeJson = renderSweepJson(source, whole);
  for (int k = 1; k <= 3; ++k) {
    // Set together: the request's shard picks the points to compute, the source's is what the
    // output says of itself.
    request.shard = source.shard = Shard{k, 3};
    const SweepResult part = runSweep(request);
    out.csv.push_back({"s" + std::to_string(k) + ".csv", renderSweepCsv(source, part)});
    out.json.push_back({"s" + std::to_string(k) + ".json", renderSweepJson(source, part)});
  }
  return out;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  // A text that is not found fails the test, as the case would otherwise pass an undamaged shard
  // to the merge. Only the first match is replaced.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The first line of `text` that starts with `start`, with its line end.
std::string lineStarting(const std::string& text, const std::string& start) {
  const std::size_t at = text.find("\n" + start);
  if (at == std::string::npos) return "";
  // `at` is the line feed before the match, so the length, next line feed minus `at`, takes in the
  // line's own end. In a, CR, LF, b, CR, LF the match for b has `at` 2 and the next line feed at
  // 5: 3 characters from position 3. The very first line of a text is not found, as no line feed
  // comes before it.
  return text.substr(at + 1, text.find('\n', at + 1) - at);
}

TEST(MergeTest, WholeShardsOfOneRunGiveTheWholeOutput) {
  const Outputs out = sweepOutputs(std::string(64, 'a'), 12);
  for (const auto& [shards, whole] :
       {std::pair{out.csv, out.wholeCsv}, {out.json, out.wholeJson}}) {
    const std::vector<MergeInput> reordered = {shards[2], shards[0], shards[1]};
    const MergeResult merged = mergeOutputs(reordered);
    ASSERT_EQ(merged.error, "");
    EXPECT_EQ(merged.text, whole);
    // The digest and the path can only come from the shards' own bytes, as nothing else is passed
    // in.
    EXPECT_EQ(merged.modelSha256, std::string(64, 'a'));
    EXPECT_EQ(merged.modelPath, "VRIN.txt");
  }
  // A whole run's output names no shard: it is byte for byte what it was.
  EXPECT_EQ(out.wholeCsv.find("#shard"), std::string::npos);
  EXPECT_EQ(out.wholeJson.find("\"shard\""), std::string::npos);
}

TEST(MergeTest, ShardsThatDoNotMakeOneWholeRunAreRefused) {
  const Outputs out = sweepOutputs(std::string(64, 'a'), 12);
  // The three other sets each differ from `out` in one respect: the digest, the number of steps,
  // or the refinement of the search.
  const Outputs otherModel = sweepOutputs(std::string(64, 'b'), 12);
  const Outputs otherGrid = sweepOutputs(std::string(64, 'a'), 15);
  const Outputs otherSearch = sweepOutputs(std::string(64, 'a'), 12, 2);
  using Inputs = std::vector<MergeInput>;
  // Takes the inputs by value, so each case damages its own copy and `out` stays whole for the
  // next.
  const auto with = [](Inputs inputs, std::size_t k, std::string bytes) {
    inputs[k].bytes = std::move(bytes);
    return inputs;
  };
  const std::string csv2 = out.csv[1].bytes;
  const std::string json2 = out.json[1].bytes;
  const std::string csvTrailer = lineStarting(csv2, "#shard");
  ASSERT_FALSE(csvTrailer.empty());
  // A point record of shard 2 (index 1) given to shard 3 as well.
  const std::string point1 = lineStarting(csv2, "point,1,");
  ASSERT_FALSE(point1.empty());
  // Brackets that balance, so the refusal comes from the depth and not from broken syntax.
  std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // Points go to the shards in turn: with three shards, point 1 is of shard 2 and point 2 of shard
  // 3, which the cases with a foreign point rely on. The changed record count gets a 9 in front,
  // so a count of 5 would read 95.
  const struct {
    const char* what;
    Inputs inputs;
    const char* error;
  } cases[] = {
      {"a CSV shard missing", {out.csv[0], out.csv[2]}, "shard 2/3 of s1.csv's run is missing"},
      {"a JSON shard missing", {out.json[0], out.json[2]}, "shard 2/3 of s1.json's run is missing"},
      {"a CSV shard twice",
       {out.csv[0], out.csv[1], out.csv[1], out.csv[2]},
       "s2.csv: shard 2/3 is given twice"},
      {"a JSON shard twice",
       {out.json[0], out.json[1], out.json[1]},
       "s2.json: shard 2/3 is given twice"},
      {"another model",
       {out.csv[0], otherModel.csv[1], out.csv[2]},
       "s2.csv: not a shard of the same run as s1.csv"},
      {"another model, JSON",
       {out.json[0], otherModel.json[1], out.json[2]},
       "s2.json: not a shard of the same run as s1.json"},
      {"another grid",
       {out.csv[0], otherGrid.csv[1], out.csv[2]},
       "s2.csv: not a shard of the same run"},
      {"another grid, JSON",
       {out.json[0], otherGrid.json[1], out.json[2]},
       "s2.json: not a shard of the same run"},
      {"another search",
       {out.csv[0], otherSearch.csv[1], out.csv[2]},
       "s2.csv: not a shard of the same run"},
      {"another search, JSON",
       {out.json[0], otherSearch.json[1], out.json[2]},
       "s2.json: not a shard of the same run"},
      {"a whole run's output",
       {out.csv[0], {"whole.csv", out.wholeCsv}},
       "whole.csv: no closing #shard record"},
      {"a CSV cut in a record", with(out.csv, 1, csv2.substr(0, csv2.size() / 2)), "s2.csv:"},
      {"a CSV cut before its closing record",
       with(out.csv, 1, csv2.substr(0, csv2.size() - csvTrailer.size())),
       "s2.csv: no closing #shard record"},
      {"a CSV record lost", with(out.csv, 1, replaced(csv2, point1, "")), "s2.csv: holds"},
      {"a CSV record of another shard",
       with(out.csv, 2,
            replaced(out.csv[2].bytes, lineStarting(out.csv[2].bytes, "point,2,"), point1)),
       "s3.csv: record 2 is of point 1, not of shard 3"},
      {"a CSV closing record damaged",
       with(out.csv, 1, replaced(csv2, csvTrailer, "#shard,2,x\r\n")),
       "s2.csv: the closing #shard record is damaged"},
      {"a JSON cut", with(out.json, 1, json2.substr(0, json2.size() - 3)),
       "s2.json: not JSON (damaged or cut short)"},
      {"a JSON point without index", with(out.json, 1, replaced(json2, "\"index\": 1,", "")),
       "s2.json: an entry of points has no index"},
      {"a JSON point of another shard",
       with(out.json, 1, replaced(json2, "\"index\": 1,", "\"index\": 2,")),
       "s2.json: an entry of points is of point 2, not of shard 2"},
      {"a JSON record count changed",
       with(out.json, 1, replaced(json2, "\"records\": ", "\"records\": 9")), "s2.json: holds"},
      {"a JSON without its shard", with(out.json, 1, out.wholeJson), "not the output of a shard"},
      {"nested deep", with(out.json, 1, "{\"a\":" + deep + "}"),
       "s2.json: nested deeper than 16 levels"},
      {"not JSON at all", with(out.json, 1, "{\x01"), "s2.json: not JSON"},
      {"CSV and JSON mixed", {out.csv[0], out.json[1], out.csv[2]}, "s2.json: not CSV like s1.csv"},
      {"an empty file", with(out.csv, 0, ""), "s1.csv: not the CSV output of a sweep or a map"},
      {"nothing", {}, "nothing to merge"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MergeResult merged = mergeOutputs(c.inputs);
    // A refused merge gives no text at all, not even the part that could be joined.
    EXPECT_EQ(merged.text, "");
    EXPECT_NE(merged.error.find(c.error), std::string::npos) << merged.error;
  }
}

}  // namespace
}  // namespace voran::testing
