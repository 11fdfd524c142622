// Sweeps and maps: every point is the run of the model file with the number
// written in, switch points are two adjacent singles with the two schedules,
// and the output is the same for any number of threads and for shards
// merged.
#include "sweep/sweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "check/data_json.h"
#include "check/shown_text.h"
#include "driver/run.h"
#include "report/format_number.h"
#include "study/csv.h"
#include "support/csv_reader.h"
#include "support/model_fixture.h"
#include "support/process.h"
#include "sweep/float_order.h"
#include "sweep/grid_map.h"
#include "sweep/number_name.h"
#include "sweep/optimal_schedule.h"
#include "sweep/sweep_output.h"

namespace voran::testing {
namespace {

// Checks sweeps and maps against a second way to the same answer. They run from a template with
// one or two numbers left open, and points, cells and the sides of switches are compared with runs
// of the model text that has the numbers written in. Whole outputs are compared as text between
// thread counts, block sizes and merged shards. Smaller tests cover the names of numbers, CSV
// records and the joining of near ties on hand-made switches. Several tests reuse one request and
// change its fields between runs, so the order of those assignments matters.
TEST(NumberNameTest, NamesOfTheNumbersASweepVaries) {
  const struct {
    const char* name;
    bool valid;
    // Read only for valid names; the refused ones leave it empty.
    FieldRole role;
  } cases[] = {
      {"interestRate", true, {Filled::kInterestRate}},
      {"revenuePerUnit", true, {Filled::kRevenuePerUnit}},
      {"entryCostPerUnit", true, {Filled::kEntryCostPerUnit}},
      {"volume(3)", true, {Filled::kVolume, 3}},
      {"entryCost(1, 2)", true, {Filled::kEntryCost, 1, 2}},
      {"entryCost(1,2)", true, {Filled::kEntryCost, 1, 2}},
      {"viaCost(2, 1)", true, {Filled::kViaCost, 2, 1}},
      {"entryCost(2, 1)", false, {}},  // the file holds only row 1
      {"volume(0)", false, {}},
      // Up to the wide tables' 20 partial states: a wide model's numbers.
      {"volume(20)", true, {Filled::kVolume, 20}},
      {"viaCost(20, 19)", true, {Filled::kViaCost, 20, 19}},
      {"volume(21)", false, {}},
      {"volume(1, 2)", false, {}},
      {"viaCost(1)", false, {}},
      {"horizon", false, {}},
      {"interestrate", false, {}},
      {"volume(1)x", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto role = parseNumberName(c.name);
    ASSERT_EQ(role.has_value(), c.valid);
    if (c.valid) {
      // Roles are compared through the names written from them, so the spellings with and without
      // a space after the comma count as one.
      EXPECT_EQ(roleName(*role), roleName(c.role));
    }
  }
}

// Brackets, commas and the spaces beside them come out as single underscores, so both spellings of
// entryCost(1, 2) share the column entry_cost_1_2, and the closing bracket leaves no underscore at
// the end.
TEST(NumberNameTest, ColumnNamesAreSnakeCaseIdentifiers) {
  const struct {
    const char* name;
    const char* column;
  } cases[] = {
      {"interestRate", "interest_rate"},           {"revenuePerUnit", "revenue_per_unit"},
      {"entryCostPerUnit", "entry_cost_per_unit"}, {"volume(3)", "volume_3"},
      {"entryCost(1, 2)", "entry_cost_1_2"},       {"entryCost(1,2)", "entry_cost_1_2"},
      {"viaCost(1, 4)", "via_cost_1_4"},           {"viaCost( 8 ,  7 )", "via_cost_8_7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(parseNumberName(c.name).has_value());
    EXPECT_EQ(columnName(c.name), c.column);
  }
}

// Flips written out as the search would find them: the E(PV) on the two
// sides of each and the plan after it.
std::vector<SwitchPoint> flips(float start, const std::vector<std::pair<float, std::string>>& sides,
                               const std::string& firstPlan) {
  std::vector<SwitchPoint> out;
  std::string plan = firstPlan;
  float value = start;
  for (const auto& [epv, next] : sides) {
    // Each pair makes one switch: from plan A at 0, the pairs (e, B) and (e, A) give A to B at 0
    // and B to A at 0.25.
    SwitchPoint s;
    s.below = value;
    s.above = std::nextafter(value, 1.0f);
    // Both sides get the same E(PV), an exact tie; a test that wants a gap changes one side
    // afterwards.
    s.belowProbe.optimum = epv;
    s.belowProbe.schedule = plan;
    s.aboveProbe.optimum = epv;
    s.aboveProbe.schedule = next;
    out.push_back(s);
    // The next flip starts from the plan this one ended with, which keeps the list a chain, as a
    // search along the range would give it.
    plan = next;
    // A quarter is exact in binary, and the step keeps the switches apart and in rising order.
    value += 0.25f;
  }
  return out;
}

TEST(NearTieTest, FlipsBackAndForthWithinTwoUlpsAreOneRecord) {
  const float e = 1000.0f;
  // Singles just below 1024 lie 2^-14 apart, so `up2` is 1000 plus about 0.000122 and `up3` is
  // 1000 plus about 0.000183.
  const float up2 = std::nextafter(std::nextafter(e, 2000.0f), 2000.0f);
  const float up3 = std::nextafter(up2, 2000.0f);
  // A near tie needs a plan to come back: A B A returns to A and becomes one record of 2 flips,
  // while A B C D never returns and keeps its 3 switches.
  const struct {
    const char* what;
    std::vector<SwitchPoint> switches;
    std::size_t records;
    int flips;  // of the first record; 0: an exact switch
  } cases[] = {
      {"one flip stays a switch", flips(0, {{e, "B"}}, "A"), 1, 0},
      {"A B A", flips(0, {{e, "B"}, {e, "A"}}, "A"), 1, 2},
      {"A B A B A", flips(0, {{e, "B"}, {e, "A"}, {e, "B"}, {e, "A"}}, "A"), 1, 4},
      {"through new plans", flips(0, {{e, "B"}, {e, "C"}, {e, "D"}}, "A"), 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<SwitchPoint> joined = joinNearTies(c.switches);
    ASSERT_EQ(joined.size(), c.records);
    EXPECT_EQ(joined[0].nearTieFlips, c.flips);
    if (c.flips > 0) {
      // The record spans from the side below the first flip to the side above the last, and names
      // each plan once however often it returned.
      EXPECT_EQ(joined[0].below, c.switches.front().below);
      EXPECT_EQ(joined[0].above, c.switches.back().above);
      EXPECT_EQ(joined[0].plans, (std::vector<std::string>{"A", "B"}));
    }
  }
  // The sides of one flip two units apart still tie; three do not.
  std::vector<SwitchPoint> within = flips(0, {{e, "B"}, {e, "A"}}, "A");
  within[1].aboveProbe.optimum = up2;
  EXPECT_EQ(joinNearTies(within).size(), 1u);
  within[1].aboveProbe.optimum = up3;
  EXPECT_EQ(joinNearTies(within).size(), 2u);
  // A side that stops is no tie.
  std::vector<SwitchPoint> stopped = flips(0, {{e, "B"}, {e, "A"}}, "A");
  // Only the error number is set. The E(PV) and the plan still match, so it is the stop alone that
  // breaks the tie.
  stopped[1].aboveProbe.errorNumber = 6;
  EXPECT_EQ(joinNearTies(stopped).size(), 2u);
}

TEST(CsvTest, FieldsAreQuotedOnlyWhenNeededAndReadBack) {
  const std::vector<std::string> fields = {"plain", "a,b",           "say \"hi\"",
                                           "",      "line\r\nbreak", "viaCost(2, 1)"};
  const std::string record = csvRecord(fields);
  // Commas, quotes and line breaks call for quoting, and a quote inside is doubled; the empty
  // field stays bare and the record ends in CR LF.
  EXPECT_EQ(record, "plain,\"a,b\",\"say \"\"hi\"\"\",,\"line\r\nbreak\",\"viaCost(2, 1)\"\r\n");
  std::vector<std::vector<std::string>> read;
  // Two copies in a row show that the line break inside quotes does not end a record while the one
  // after the last field does.
  ASSERT_TRUE(parseCsv(record + record, read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0], fields);
  EXPECT_EQ(read[1], fields);
  // `read` still holds two records here; the single one expected shows that a parse starts afresh.
  // The comma before the line end makes a second, empty field.
  ASSERT_TRUE(parseCsv("a,\r\n", read));
  EXPECT_EQ(read, (std::vector<std::vector<std::string>>{{"a", ""}}));
  // A quote never closed, a quote inside a bare field, and text after a closing quote.
  for (const char* bad : {"\"open", "a\"b", "\"x\"y"}) EXPECT_FALSE(parseCsv(bad, read)) << bad;
}

// The example model with the number of line `line` written as `value`.
std::string exampleWith(std::size_t line, float value) {
  std::vector<std::string> lines = exampleModelLines();
  const std::string& old = lines[line - 1];
  // Everything from the first space on is kept, so the line must hold a space after its number.
  // The new text is complete before it is assigned, which matters because `old` refers to the line
  // being replaced. `line` counts from 1.
  lines[line - 1] = storedNumberText(value) + old.substr(old.find(' '));
  return crlfLines(lines);
}

// The order of `roles` is the order in which `withNumbers` later takes the values. An error fails
// the test, but the model is still returned and the caller runs on.
ModelTemplate templateFor(const std::string& bytes, const std::vector<FieldRole>& roles) {
  TemplateResult found = makeTemplate(bytes, roles);
  EXPECT_EQ(found.error, "");
  return found.model;
}

TEST(SweepTest, EveryPointIsTheRunOfTheFileWithThatNumberWrittenIn) {
  // Each kind of number, on the line of the example that holds it.
  const struct {
    const char* name;
    std::size_t line;
    double from;
    double to;
  } kinds[] = {
      {"interestRate", 5, 0.0, 0.4},    {"revenuePerUnit", 6, 2, 30},
      {"entryCostPerUnit", 7, 0, 40},   {"volume(2)", 9, 10, 400},
      {"entryCost(1, 1)", 10, 0, 2000}, {"viaCost(2, 1)", 13, -100, 900},
  };
  const std::string example = crlfLines(exampleModelLines());
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    SweepRequest request;
    request.model = templateFor(example, {*parseNumberName(kind.name)});
    request.from = kind.from;
    request.to = kind.to;
    request.steps = 6;
    request.jobs = 3;
    const SweepResult sweep = runSweep(request);
    // Steps are intervals, so 6 steps give 7 points.
    ASSERT_EQ(sweep.points.size(), 7u);
    for (const SweepPoint& point : sweep.points) {
      SCOPED_TRACE("value " + storedNumberText(point.value));
      // Written from the single the sweep reports rather than worked out again from the range, so
      // both ways run the same number. Unlike the sweep, which fills in a template, this edits the
      // line of the text directly.
      const std::string file = exampleWith(kind.line, point.value);
      const InMemoryRun run = runModelBytes(file);
      ASSERT_EQ(run.outcome.errorNumber, point.probe.errorNumber);
      // A stopped run is compared by its error number only; the checks below need a result.
      if (run.outcome.errorNumber != 0) continue;
      EXPECT_EQ(run.model->presentValue.v[1][1], point.probe.optimum);
      EXPECT_EQ(compactSchedule(*run.model), point.probe.schedule);
      // The report's first row shows that E(PV).
      const std::string row =
          "\r\n --------------------------------------------------------\r\n   1";
      const std::size_t at = run.report.find(row);
      ASSERT_NE(at, std::string::npos);
      // The eleven characters after the row's 1 are the E(PV) column: ten digit places and the
      // point, as in the pattern.
      EXPECT_EQ(run.report.substr(at + row.size(), 11),
                formatNumber("##########.", point.probe.optimum));
    }
  }
}

TEST(SweepTest, ThePointsOfTheProgramRunAgree) {
  // The same through the real program, for a few points of one sweep.
  const std::string example = crlfLines(exampleModelLines());
  SweepRequest request;
  request.model = templateFor(example, {FieldRole{Filled::kViaCost, 1, 2}});
  request.from = 0;
  request.to = 500;
  request.steps = 4;
  const SweepResult sweep = runSweep(request);
  for (const SweepPoint& point : sweep.points) {
    // A new directory for each point, so no VRIN.txt or VROut.txt is left from the one before.
    ScratchDir dir;
    writeFile(dir.file("VRIN.txt"), exampleWith(14, point.value));
    ASSERT_EQ(runVoran(dir.path).exitStatus, 0);
    const InMemoryRun run = runModelBytes(exampleWith(14, point.value));
    // Closes the chain: the program's report equals that of the run in memory, and that run's
    // E(PV) equals the sweep's.
    EXPECT_EQ(readFile(dir.file("VROut.txt")), run.report);
    EXPECT_EQ(run.model->presentValue.v[1][1], point.probe.optimum);
  }
}

// Four partial states whose plan changes several times as the interest rate
// rises (four switches from 0 to 0.6) and as the cost of entering 4 via 1
// grows (two switches from 0 to 1000).
std::string switchingModel() {
  ModelValues values;
  values.reportMode = 1;
  values.partialStateCount = 4;
  values.horizon = 8;
  values.interestRate = 0.05f;
  values.revenuePerUnit = 10;
  values.entryCostPerUnit = 0;
  // One volume and one entry cost for each of the 4 partial states, then 4 x 4 via costs with
  // zeros on the diagonal; the lengths go with `partialStateCount`.
  values.volume = {18, 20, 12, 20};
  values.entryCost = {201, 669, 526, 484};
  values.viaCost = {0, 512, 162, 106, 240, 0, 239, 425, 314, 484, 0, 742, 379, 566, 740, 0};
  return modelFileText(values);
}

TEST(SweepTest, SwitchPointsAreAdjacentSinglesWithTheTwoSchedules) {
  const struct {
    FieldRole role;
    double from;
    double to;
  } sweeps[] = {
      {{Filled::kInterestRate}, 0.0, 0.6},
      {{Filled::kViaCost, 1, 4}, 0, 1000},
  };
  for (const auto& s : sweeps) {
    SCOPED_TRACE(roleName(s.role));
    SweepRequest request;
    request.model = templateFor(switchingModel(), {s.role});
    request.from = s.from;
    request.to = s.to;
    request.steps = 12;
    request.jobs = 4;
    const SweepResult sweep = runSweep(request);
    EXPECT_GE(sweep.switches.size(), 2u) << "the model is built to switch several times";
    EXPECT_LE(sweep.switches.size(), 12u);
    for (const SwitchPoint& found : sweep.switches) {
      SCOPED_TRACE(storedNumberText(found.below) + " / " + storedNumberText(found.above));
      // No single lies between the two sides, so the switch cannot be placed more closely.
      EXPECT_EQ(std::nextafter(found.below, found.above), found.above);
      EXPECT_NE(found.belowProbe.schedule, found.aboveProbe.schedule);
      for (const auto& [value, probe] :
           {std::pair{found.below, found.belowProbe}, std::pair{found.above, found.aboveProbe}}) {
        const float values[] = {value};
        // Run afresh with the number written into the text, so the stored probes are not checked
        // against themselves.
        const InMemoryRun run = runModelBytes(withNumbers(request.model, values));
        ASSERT_EQ(run.outcome.errorNumber, 0);
        EXPECT_EQ(compactSchedule(*run.model), probe.schedule);
        EXPECT_EQ(run.model->presentValue.v[1][1], probe.optimum);
      }
    }
    // Each point's `changed` is whether its schedule differs from the one
    // before, and every change has its switch.
    std::size_t changes = 0;
    // Starts at 1, as the first point has none before it to differ from.
    for (std::size_t k = 1; k < sweep.points.size(); ++k) {
      EXPECT_EQ(sweep.points[k].changed,
                sweep.points[k].probe.schedule != sweep.points[k - 1].probe.schedule);
      changes += sweep.points[k].changed ? 1 : 0;
    }
    // One interval can hold more switches than its ends show: plans A, B and C within one step are
    // one change but two switches.
    EXPECT_GE(sweep.switches.size(), changes);
  }
}

TEST(SweepTest, OutputIsTheSameForAnyNumberOfThreadsAndForMergedShards) {
  const VariedNumber varied{"interestRate", "0", "0.6", 30};
  SweepRequest request;
  request.model = templateFor(switchingModel(), {FieldRole{Filled::kInterestRate}});
  request.from = 0;
  request.to = 0.6;
  request.steps = 30;
  const OutputSource whole{{varied}, Shard{}, "VRIN.txt", std::string(64, 'a')};
  std::string csv;
  std::string json;
  for (const int jobs : {1, 2, 8}) {
    request.jobs = jobs;
    const SweepResult sweep = runSweep(request);
    // One job runs first and sets the texts the others must equal.
    if (jobs == 1) {
      csv = renderSweepCsv(whole, sweep);
      json = renderSweepJson(whole, sweep);
      continue;
    }
    EXPECT_EQ(renderSweepCsv(whole, sweep), csv) << jobs << " jobs";
    EXPECT_EQ(renderSweepJson(whole, sweep), json) << jobs << " jobs";
  }
  std::vector<MergeInput> csvShards;
  std::vector<MergeInput> jsonShards;
  // Out of order, so index 0 holds shard 3 and index 1 holds shard 1; the merge below that lacks
  // shard 2 rests on this. The jobs are still 8 from the loop above.
  for (const int shard : {3, 1, 2}) {
    request.shard = Shard{shard, 3};
    const SweepResult part = runSweep(request);
    // Only the shard differs from the whole run's description, as a merge must find the shards to
    // be of one run.
    OutputSource source = whole;
    source.shard = request.shard;
    const std::string name = "shard-" + std::to_string(shard);
    csvShards.push_back({name + ".csv", renderSweepCsv(source, part)});
    jsonShards.push_back({name + ".json", renderSweepJson(source, part)});
  }
  EXPECT_EQ(mergeOutputs(csvShards).error, "");
  EXPECT_EQ(mergeOutputs(csvShards).text, csv);
  EXPECT_EQ(mergeOutputs(jsonShards).text, json);
  EXPECT_NE(mergeOutputs({jsonShards[0], jsonShards[1]}).error, "") << "a shard is missing";
  EXPECT_NE(mergeOutputs({csvShards[0], csvShards[0]}).error, "") << "a shard given twice";

  // The JSON reads back with what it says.
  const nlohmann::json document = nlohmann::json::parse(json);
  EXPECT_EQ(document["formatVersion"], 2);
  EXPECT_EQ(document["points"].size(), 31u);
  EXPECT_EQ(document["vary"]["name"], "interestRate");
  std::string problem;
  const auto records = readCsv(csv, problem);
  ASSERT_EQ(problem, "");
  EXPECT_EQ(records[0][0], "kind");
  std::size_t points = 0;
  // Rows of other kinds, such as switches, can stand in the same CSV, so only the kind point is
  // counted: 30 steps give 31.
  for (const auto& record : records) points += record[0] == "point" ? 1 : 0;
  EXPECT_EQ(points, 31u);
}

TEST(SweepTest, APointThatStopsIsARowWithItsError) {
  // Interest rates far beyond what the discount can hold stop the run (T =
  // 8): e^160 is beyond single precision (6), e^-11920 and e^-17960 beyond
  // the exponential's first band (6), e^-24000 in its third (5); the sweep
  // goes on.
  SweepRequest request;
  request.model = templateFor(switchingModel(), {FieldRole{Filled::kInterestRate}});
  request.from = -20;
  request.to = 3000;
  // Four steps of 755 put the points at -20, 735, 1490, 2245 and 3000; only 735 ends normally.
  request.steps = 4;
  const SweepResult sweep = runSweep(request);
  ASSERT_EQ(sweep.points.size(), 5u);
  const int errors[] = {6, 0, 6, 6, 5};
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(sweep.points[k].probe.errorNumber, errors[k]) << k;
  std::string problem;
  const auto records = readCsv(
      renderSweepCsv(OutputSource{{{"interestRate", "-20", "3000", 4}}, Shard{}, "", ""}, sweep),
      problem);
  ASSERT_EQ(problem, "");
  // Guards the checks in the loop, which would pass without testing a thing if no row had an
  // error.
  bool errorRow = false;
  for (const auto& record : records) {
    if (record[0] == "point" && record[6] != "0") {
      errorRow = true;
      // A stopped point leaves column 3 empty and has text in the column after its error number.
      EXPECT_EQ(record[3], "");
      EXPECT_FALSE(record[7].empty());
    }
  }
  EXPECT_TRUE(errorRow);
}

TEST(MapTest, CellsAreRunsAndShardsMergeToTheWholeMap) {
  MapRequest request;
  request.model = templateFor(
      switchingModel(), {FieldRole{Filled::kInterestRate}, FieldRole{Filled::kViaCost, 1, 4}});
  // Axes of 4 and 3 steps have 5 and 4 values, so 20 cells.
  request.first = Axis{0, 0.4, 4};
  request.second = Axis{0, 800, 3};
  request.jobs = 4;
  const std::vector<MapCell> cells = runMap(request);
  ASSERT_EQ(cells.size(), 20u);
  const VariedNumber first{"interestRate", "0", "0.4", 4};
  const VariedNumber second{"viaCost(1, 4)", "0", "800", 3};
  for (const MapCell& cell : cells) {
    // In the order of the template's roles, the interest rate first; swapped values would run
    // another model.
    const float values[] = {cell.firstValue, cell.secondValue};
    const InMemoryRun run = runModelBytes(withNumbers(request.model, values));
    ASSERT_EQ(run.outcome.errorNumber, cell.probe.errorNumber);
    EXPECT_EQ(run.model->presentValue.v[1][1], cell.probe.optimum);
  }
  const OutputSource source{{first, second}, Shard{}, "VRIN.txt", std::string(64, 'b')};
  const std::string whole = renderMapJson(source, cells);
  const std::string wholeCsv = renderMapCsv(source, cells);
  std::vector<MergeInput> shards;
  std::vector<MergeInput> csvShards;
  for (const int shard : {2, 3, 1}) {
    request.shard = Shard{shard, 3};
    OutputSource part = source;
    part.shard = request.shard;
    const std::vector<MapCell> partCells = runMap(request);
    // All shards carry the same file name here, so the merge can tell them apart only by what
    // their contents say.
    shards.push_back({"shard.json", renderMapJson(part, partCells)});
    csvShards.push_back({"shard.csv", renderMapCsv(part, partCells)});
  }
  EXPECT_EQ(mergeOutputs(shards).text, whole);
  EXPECT_EQ(mergeOutputs(csvShards).text, wholeCsv);
}

// Takes only the places of the switches, so two sweeps compare equal when they found the same
// singles, whatever their probes hold.
std::vector<std::pair<float, float>> switchPairs(const SweepResult& sweep) {
  std::vector<std::pair<float, float>> pairs;
  for (const SwitchPoint& s : sweep.switches) pairs.emplace_back(s.below, s.above);
  return pairs;
}

TEST(SweepTest, IntervalsWhoseEndsAgreeOrStopAreSearchedInside) {
  // Interest rates from -20 to 1490 (T = 8): both ends stop with error 6,
  // runs in between end normally.
  SweepRequest request;
  request.model = templateFor(switchingModel(), {FieldRole{Filled::kInterestRate}});
  request.from = -20;
  request.to = 1490;
  request.steps = 30;
  const SweepResult fine = runSweep(request);
  ASSERT_EQ(fine.points.front().probe.errorNumber, 6);
  ASSERT_EQ(fine.points.back().probe.errorNumber, 6);
  ASSERT_FALSE(fine.switches.empty());
  // One interval now spans the whole range. With 29 points inside and its 2 ends it is probed at
  // the same 31 values as the sweep of 30 steps, which is why the two lists of switches are
  // compared at that setting and not at 0.
  request.steps = 1;
  for (const int refine : {0, 29}) {
    SCOPED_TRACE("refine " + std::to_string(refine));
    request.refine = refine;
    const SweepResult coarse = runSweep(request);
    ASSERT_EQ(coarse.points.size(), 2u);
    ASSERT_FALSE(coarse.switches.empty());
    // Two stopped ends: searched inside with or without --refine.
    EXPECT_TRUE(coarse.points[0].intervalSearched);
    EXPECT_FALSE(coarse.points[1].intervalSearched);  // no interval after the last point
    for (const SwitchPoint& s : coarse.switches) {
      EXPECT_EQ(s.atLeast, 0);
      // Order keys 1 apart stand for neighbouring singles, so the switch is as narrow as the type
      // allows.
      EXPECT_EQ(std::abs(orderKey(s.above) - orderKey(s.below)), 1);
      // `samePlan` also serves where a side stopped and has no schedule to compare.
      EXPECT_FALSE(s.belowProbe.samePlan(s.aboveProbe));
      const float below[] = {s.below};
      const float above[] = {s.above};
      // Probing each side again on its own must give the schedule the search recorded.
      EXPECT_EQ(probeModel(request.model, below).schedule, s.belowProbe.schedule);
      EXPECT_EQ(probeModel(request.model, above).schedule, s.aboveProbe.schedule);
    }
    // Probed at the fine sweep's own points, it finds its switches.
    if (refine == 29) {
      EXPECT_EQ(switchPairs(coarse), switchPairs(fine));
    }
  }
  // Ends that agree are not searched inside unless asked to.
  request.from = 0;
  request.to = 0.01;
  request.refine = 0;
  const SweepResult same = runSweep(request);
  ASSERT_TRUE(same.points[0].probe.samePlan(same.points[1].probe));
  EXPECT_TRUE(same.switches.empty());
  EXPECT_FALSE(same.points[0].intervalSearched);
  // The range is unchanged, so it is the refinement alone that gets the interval searched.
  request.refine = 3;
  EXPECT_TRUE(runSweep(request).points[0].intervalSearched);
  // Ends that differ are always searched.
  request.refine = 0;
  // Wide enough for the ends to have different plans; with `refine` back at 0, that difference
  // alone starts the search.
  request.to = 0.6;
  const SweepResult differ = runSweep(request);
  ASSERT_FALSE(differ.points[0].probe.samePlan(differ.points[1].probe));
  EXPECT_TRUE(differ.points[0].intervalSearched);
}

TEST(SweepTest, APlanThatChangesMoreOftenThanTheBudgetIsOneRecord) {
  SweepRequest request;
  request.model = templateFor(switchingModel(), {FieldRole{Filled::kInterestRate}});
  request.from = -20;
  request.to = 1490;
  request.steps = 1;
  const SweepResult all = runSweep(request);
  // Three or more keep the budgets below distinct: with n switches they are 1, n - 1 and n.
  ASSERT_GE(all.switches.size(), 3u);
  const struct {
    int budget;
    // One more than the budget, as the count only has to pass it: with budget 1 the record says at
    // least 2. A budget equal to the number of switches is not passed, and they come out one by
    // one.
    int atLeast;  // 0: the switches themselves
  } cases[] = {
      {1, 2},
      {static_cast<int>(all.switches.size()) - 1, static_cast<int>(all.switches.size())},
      {static_cast<int>(all.switches.size()), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("budget " + std::to_string(c.budget));
    request.maxSwitches = c.budget;
    request.refine = 0;
    const SweepResult sweep = runSweep(request);
    if (c.atLeast == 0) {
      EXPECT_EQ(switchPairs(sweep), switchPairs(all));
      continue;
    }
    // The interval, probed inside in several pieces, is one record from its
    // two ends once their switches together pass the budget.
    ASSERT_EQ(sweep.switches.size(), 1u);
    const SwitchPoint& s = sweep.switches[0];
    EXPECT_EQ(s.atLeast, c.atLeast);
    EXPECT_EQ(s.below, sweep.points[0].value);
    EXPECT_EQ(s.above, sweep.points[1].value);
    // The record's lower side is the first point itself, at -20, which stopped, so it has an error
    // and no schedule.
    EXPECT_EQ(s.belowProbe.errorNumber, 6);
    EXPECT_EQ(s.belowProbe.schedule, "");
  }
  // In the output: a record of kind many with the count.
  request.maxSwitches = 1;
  std::vector<std::vector<std::string>> records;
  ASSERT_TRUE(
      parseCsv(renderSweepCsv(OutputSource{{{"interestRate", "-20", "1490", 1}}, Shard{}, "", ""},
                              runSweep(request)),
               records));
  bool found = false;
  // The count in `changes`, the error of each side in `error` and
  // `next_error`.
  for (const auto& record : records) {
    // Column 12 is `changes`, 2 for a budget of 1, and column 6 is `error`, 6 for the stop at -20.
    found = found || (record[0] == "many" && record[12] == "2" && record[6] == "6");
  }
  EXPECT_TRUE(found);
}

TEST(SweepTest, WhichIntervalsAreSearchedAndAtHowManyInteriorPoints) {
  const Probe plan{0, 0, 1, "1@1"};
  const Probe other{0, 0, 2, "2@1"};
  const Probe stop{6, 3, 0, "error 6"};
  const Probe otherStop{5, 3, 0, "error 5"};
  const struct {
    const char* name;
    // References to the probes above, which have to outlive the table.
    const Probe& low;
    const Probe& high;
    int refine;
    // -1 means the interval is not searched, 0 that it is searched from its ends alone, and more
    // is the number of points probed inside. Ends that differ give 0 even when refined, as there
    // is already a change to close in on. Two equal stops get the larger of `refine` and
    // `kStoppedProbes`: 20 asked for gives 20.
    int expected;
  } cases[] = {
      {"plans differ", plan, other, 0, 0},
      {"plans differ, refined", plan, other, 7, 0},
      {"a plan and a stop", plan, stop, 3, 0},
      {"two stops of other errors", stop, otherStop, 0, 0},
      {"plans agree", plan, plan, 0, -1},
      {"plans agree, refined", plan, plan, 3, 3},
      {"both stop", stop, stop, 0, kStoppedProbes},
      {"both stop, refined less", stop, stop, kStoppedProbes - 1, kStoppedProbes},
      {"both stop, refined more", stop, stop, 20, 20},
  };
  SweepRequest request;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    request.refine = c.refine;
    EXPECT_EQ(interiorProbes(request, c.low, c.high), c.expected);
  }
}

TEST(SweepTest, PointsStreamedInBlocksGiveTheSameOutputAsAllAtOnce) {
  SweepRequest request;
  request.model = templateFor(switchingModel(), {FieldRole{Filled::kInterestRate}});
  request.from = 0;
  request.to = 0.6;
  request.steps = 20;
  request.jobs = 3;
  MapRequest map;
  map.model = templateFor(switchingModel(),
                          {FieldRole{Filled::kInterestRate}, FieldRole{Filled::kViaCost, 1, 4}});
  map.first = Axis{0, 0.4, 4};
  map.second = Axis{0, 800, 3};
  map.jobs = 3;
  const VariedNumber rate{"interestRate", "0", "0.6", 20};
  const VariedNumber via{"viaCost(1, 4)", "0", "800", 3};
  // The whole sweep has 21 points; shard 2 of 3 has 7 of them: 1, 4, 7 and so on up to 19.
  for (const Shard shard : {Shard{1, 1}, Shard{2, 3}}) {
    request.shard = map.shard = shard;
    const SweepResult whole = runSweep(request);
    const std::vector<MapCell> cells = runMap(map);
    for (const bool json : {false, true}) {
      const OutputSource source{{rate}, shard, "VRIN.txt", std::string(64, 'c')};
      const std::string expected =
          json ? renderSweepJson(source, whole) : renderSweepCsv(source, whole);
      OutputSource mapSource = source;
      mapSource.varied = {rate, via};
      const std::string expectedMap =
          json ? renderMapJson(mapSource, cells) : renderMapCsv(mapSource, cells);
      // From one point at a time to a block larger than the whole run, which must then come in a
      // single call.
      for (const std::size_t block : {1, 2, 3, 7, 100}) {
        SCOPED_TRACE("shard " + std::to_string(shard.index) + (json ? " JSON" : " CSV") +
                     ", blocks of " + std::to_string(block));
        // The writer is passed to every step of one text, so each text needs a new one, and begin,
        // blocks and end must come in this order.
        SweepWriter writer{source, json, 0, 0, ""};
        std::string text = sweepBegin(writer);
        std::size_t blocks = 0;
        EXPECT_TRUE(streamSweep(
            request,
            [&](const SweepResult& part) {
              EXPECT_LE(part.points.size(), block);
              text += sweepBlock(writer, part);
              ++blocks;
              // True asks for the next block.
              return true;
            },
            block));
        text += sweepEnd(writer);
        EXPECT_EQ(text, expected);
        // Rounded up, so a short last block counts: 7 points in blocks of 2 make (7 + 1) / 2 = 4
        // calls.
        EXPECT_EQ(blocks, (whole.points.size() + block - 1) / block);
        MapWriter mapWriter{mapSource, json, 0};
        std::string mapText = mapBegin(mapWriter);
        EXPECT_TRUE(streamMap(
            map,
            [&](const std::vector<MapCell>& part) {
              EXPECT_LE(part.size(), block);
              mapText += mapBlock(mapWriter, part);
              return true;
            },
            block));
        mapText += mapEnd(mapWriter);
        EXPECT_EQ(mapText, expectedMap);
      }
    }
  }
  // A sink that refuses stops the stream.
  request.shard = Shard{};
  std::size_t calls = 0;
  EXPECT_FALSE(streamSweep(
      request, [&](const SweepResult&) { return ++calls < 2; }, 3));
  // The first call returns true and the second false; a third would mean that the refusal was not
  // heeded.
  EXPECT_EQ(calls, 2u);
}

// Near the tie of the example at interest rates about 0.0236 the plan
// flips back and forth: probed inside, the interval gives one near-tie
// record, the same in a whole run, with threads and from merged shards.
TEST(SweepTest, FlipsNearATieAreOneRecordInEveryFormOfTheRun) {
  SweepRequest request;
  request.model = templateFor(
      readFile(std::string(VORAN_SOURCE_DIR) + "/examples/four-partial-states/VRIN.txt"),
      {FieldRole{Filled::kInterestRate}});
  request.from = 0.0235994;
  request.to = 0.0235998;
  request.steps = 1;
  // Singles near 0.0236 lie about 1.9e-9 apart, so the range of 4e-7 holds some 215 of them, and
  // 100 points inside stand about two singles apart, close enough to meet the flips.
  request.refine = 100;
  const SweepResult whole = runSweep(request);
  ASSERT_EQ(whole.switches.size(), 1u);
  const SwitchPoint& tie = whole.switches[0];
  EXPECT_GE(tie.nearTieFlips, 2);
  EXPECT_EQ(tie.plans.size(), 2u);
  // The record opens with the plan of the first point and lies strictly between the two points,
  // touching neither.
  EXPECT_TRUE(tie.belowProbe.samePlan(whole.points[0].probe));
  EXPECT_LT(whole.points[0].value, tie.below);
  EXPECT_LT(tie.below, tie.above);
  EXPECT_LT(tie.above, whole.points[1].value);
  const OutputSource source{{{"interestRate", "0.0235994", "0.0235998", 1}}, Shard{}, "m", "d"};
  const std::string csv = renderSweepCsv(source, whole);
  const std::string json = renderSweepJson(source, whole);
  EXPECT_NE(csv.find("\r\nnear_tie,0,"), std::string::npos);
  EXPECT_NE(json.find("\"kind\": \"nearTie\""), std::string::npos);
  request.jobs = 4;
  EXPECT_EQ(renderSweepCsv(source, runSweep(request)), csv);
  std::vector<MergeInput> csvShards;
  std::vector<MergeInput> jsonShards;
  for (const int shard : {2, 1}) {
    // Two points over two shards leave one point in each, yet the merge must give back the record
    // of the interval between them.
    request.shard = Shard{shard, 2};
    OutputSource part = source;
    part.shard = request.shard;
    const SweepResult points = runSweep(request);
    csvShards.push_back({"part.csv", renderSweepCsv(part, points)});
    jsonShards.push_back({"part.json", renderSweepJson(part, points)});
  }
  EXPECT_EQ(mergeOutputs(csvShards).text, csv);
  EXPECT_EQ(mergeOutputs(jsonShards).text, json);
}

// The JSON of a sweep is a document that JSON readers read, and the one the
// data printer prints: the streamed text, read back with the texts of its
// numbers and printed again, is the same text.
TEST(SweepTest, StreamedJsonIsTheDocumentTheLibraryPrints) {
  SweepRequest request;
  request.model = templateFor(switchingModel(), {FieldRole{Filled::kInterestRate}});
  request.from = -20;
  request.to = 3000;
  // The points lie 377.5 apart, with -20 stopping and 735 ending normally, so the whole run's text
  // holds both kinds of point.
  request.steps = 8;
  for (const Shard shard : {Shard{1, 1}, Shard{1, 2}, Shard{3, 3}}) {
    request.shard = shard;
    // The quote in the path has to come out escaped, or the text would not parse.
    const OutputSource source{{{"interestRate", "-20", "3000", 8}}, shard, "a\"b", "d"};
    const std::string text = renderSweepJson(source, runSweep(request));
    // With exceptions turned off, a text that cannot be parsed comes back as discarded instead of
    // throwing.
    EXPECT_FALSE(nlohmann::ordered_json::parse(text, nullptr, false).is_discarded());
    DataJson document;
    ASSERT_TRUE(parseDataJson(text, document));
    EXPECT_EQ(renderDataJson(document), text);
  }
}

}  // namespace
}  // namespace voran::testing
