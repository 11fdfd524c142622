// Sweeps and maps: every point is the run of the model file with the number
// written in, switch points are two adjacent singles with the two schedules,
// and the output is the same for any number of threads and for shards
// merged.
#include "study/sweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "check/shown_text.h"
#include "driver/run.h"
#include "report/format_number.h"
#include "study/csv.h"
#include "study/grid_map.h"
#include "study/number_name.h"
#include "study/optimal_schedule.h"
#include "study/sweep_output.h"
#include "support/csv_reader.h"
#include "support/model_fixture.h"
#include "support/process.h"

namespace voran::testing {
namespace {

// Valid names are compared through roleName, so "entryCost(1,2)" and "entryCost(1, 2)" must lead
// to the same role. Indices out of range, a wrong number of indices, other letter case and
// trailing text must all be refused.
TEST(NumberNameTest, NamesOfTheNumbersASweepVaries) {
  const struct {
    const char* name;
    bool valid;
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
      {"volume(9)", false, {}},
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
    // Has to be an ASSERT: a valid name that was refused would otherwise be dereferenced below as
    // an empty optional.
    ASSERT_EQ(role.has_value(), c.valid);
    if (c.valid) {
      EXPECT_EQ(roleName(*role), roleName(c.role));
    }
  }
}

// Only a comma, a quote or a line break brings quotes around a field, and a quote inside is
// doubled; an empty field stays bare.
TEST(CsvTest, FieldsAreQuotedOnlyWhenNeededAndReadBack) {
  const std::vector<std::string> fields = {"plain", "a,b",           "say \"hi\"",
                                           "",      "line\r\nbreak", "viaCost(2, 1)"};
  const std::string record = csvRecord(fields);
  EXPECT_EQ(record, "plain,\"a,b\",\"say \"\"hi\"\"\",,\"line\r\nbreak\",\"viaCost(2, 1)\"\r\n");
  std::vector<std::vector<std::string>> read;
  // Two records in a row show that the CR LF inside quotes belongs to its field, while the one
  // after the last field ends the record.
  ASSERT_TRUE(parseCsv(record + record, read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0], fields);
  EXPECT_EQ(read[1], fields);
  // `read` still holds two records here, so the comparison also shows that parseCsv replaces what
  // was there. The comma before the line end makes a second, empty field.
  ASSERT_TRUE(parseCsv("a,\r\n", read));
  EXPECT_EQ(read, (std::vector<std::vector<std::string>>{{"a", ""}}));
  // In turn: a quote never closed, a quote inside a bare field, and text after a closing quote.
  for (const char* bad : {"\"open", "a\"b", "\"x\"y"}) EXPECT_FALSE(parseCsv(bad, read)) << bad;
}

// The example model with the number of line `line` written as `value`.
std::string exampleWith(std::size_t line, float value) {
  std::vector<std::string> lines = exampleModelLines();
  // `line` counts from 1, as the model file's lines are counted in messages.
  const std::string& old = lines[line - 1];
  // Only the leading number is replaced; the first blank and what follows it stay. The right side
  // is complete before the assignment, so reading `old`, which refers to this same line, is sound.
  lines[line - 1] = storedNumberText(value) + old.substr(old.find(' '));
  return crlfLines(lines);
}

// Uses EXPECT because an ASSERT cannot return from a function with a result; after a failure the
// test goes on with whatever model was returned.
ModelTemplate templateFor(const std::string& bytes, const std::vector<FieldRole>& roles) {
  TemplateResult found = makeTemplate(bytes, roles);
  EXPECT_EQ(found.error, "");
  return found.model;
}

// Checks the sweep's shortcut against the long way: for each point the number is written into the
// text of the example, the whole file is run afresh, and error, optimum and schedule must be
// equal, without tolerance.
TEST(SweepTest, EveryPointIsTheRunOfTheFileWithThatNumberWrittenIn) {
  // Each kind of number, on the line of the example that holds it.
  const struct {
    const char* name;
    // Line in the example that holds the number; it must belong to `name`, or the file run would
    // vary a different number than the sweep.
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
    // Steps are the intervals, so 6 steps give 7 points: volume(2) from 10 to 400 is run at 10,
    // 75, 140 and so on.
    request.steps = 6;
    request.jobs = 3;
    const SweepResult sweep = runSweep(request);
    ASSERT_EQ(sweep.points.size(), 7u);
    for (const SweepPoint& point : sweep.points) {
      SCOPED_TRACE("value " + storedNumberText(point.value));
      const std::string file = exampleWith(kind.line, point.value);
      const InMemoryRun run = runModelBytes(file);
      ASSERT_EQ(run.outcome.errorNumber, point.probe.errorNumber);
      // A run that stopped has no optimum to compare; agreement on the error number is enough.
      if (run.outcome.errorNumber != 0) continue;
      // Period 1, state 1 is the empty state at the start, whose E(PV) is the optimum of the
      // model.
      EXPECT_EQ(run.model->presentValue.v[1][1], point.probe.optimum);
      EXPECT_EQ(compactSchedule(*run.model), point.probe.schedule);
      // The report's first row shows that E(PV).
      const std::string row =
          "\r\n --------------------------------------------------------\r\n   1";
      // The first match is the table of period 1. `row` ends with the four columns of state 1, so
      // the E(PV) field begins right behind the match.
      const std::size_t at = run.report.find(row);
      ASSERT_NE(at, std::string::npos);
      // Eleven characters are the width of the mask: ten digit places and the point.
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
    ScratchDir dir;
    writeFile(dir.file("VRIN.txt"), exampleWith(14, point.value));
    ASSERT_EQ(runVoran(dir.path).exitStatus, 0);
    const InMemoryRun run = runModelBytes(exampleWith(14, point.value));
    // Equal reports tie the program to the in-memory run, and the next line ties that run to the
    // sweep.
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
  // The test of stopping points counts on these 8 periods: its exponents are the interest rate
  // times 8.
  values.horizon = 8;
  values.interestRate = 0.05f;
  values.revenuePerUnit = 10;
  values.entryCostPerUnit = 0;
  values.volume = {18, 20, 12, 20};
  values.entryCost = {201, 669, 526, 484};
  // Four rows of four; the zeros are the diagonal, a partial state via itself.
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
    // Keeps the loop over the switches from passing with nothing in it.
    EXPECT_GE(sweep.switches.size(), 2u) << "the model is built to switch several times";
    EXPECT_LE(sweep.switches.size(), 12u);
    for (const SwitchPoint& found : sweep.switches) {
      SCOPED_TRACE(storedNumberText(found.below) + " / " + storedNumberText(found.above));
      // No single lies between the two values, so the switch cannot be placed more closely. Equal
      // values would pass here, but not the comparison of schedules that follows.
      EXPECT_EQ(std::nextafter(found.below, found.above), found.above);
      EXPECT_NE(found.belowProbe.schedule, found.aboveProbe.schedule);
      for (const auto& [value, probe] :
           {std::pair{found.below, found.belowProbe}, std::pair{found.above, found.aboveProbe}}) {
        // One value for each role of the template, in the order of the roles; here there is one.
        const float values[] = {value};
        const InMemoryRun run = runModelBytes(withNumbers(request.model, values));
        ASSERT_EQ(run.outcome.errorNumber, 0);
        EXPECT_EQ(compactSchedule(*run.model), probe.schedule);
        EXPECT_EQ(run.model->presentValue.v[1][1], probe.optimum);
      }
    }
    // Each point's `changed` is whether its schedule differs from the one
    // before, and every change has its switch.
    std::size_t changes = 0;
    // Starts at the second point, as the first has none before it to differ from.
    for (std::size_t k = 1; k < sweep.points.size(); ++k) {
      EXPECT_EQ(sweep.points[k].changed,
                sweep.points[k].probe.schedule != sweep.points[k - 1].probe.schedule);
      changes += sweep.points[k].changed ? 1 : 0;
    }
    // There may be more switches than changes: going from plan A through B to C within one step is
    // one change but two switches.
    EXPECT_GE(sweep.switches.size(), changes);
  }
}

TEST(SweepTest, OutputIsTheSameForAnyNumberOfThreadsAndForMergedShards) {
  // The texts and the step count repeat the request below and go into the JSON as its description,
  // so the two have to be changed together.
  const VariedNumber varied{"interestRate", "0", "0.6", 30};
  SweepRequest request;
  request.model = templateFor(switchingModel(), {FieldRole{Filled::kInterestRate}});
  request.from = 0;
  request.to = 0.6;
  request.steps = 30;
  std::string csv;
  std::string json;
  for (const int jobs : {1, 2, 8}) {
    request.jobs = jobs;
    const SweepResult sweep = runSweep(request);
    // The run with one thread is the reference, so 1 must stay first in the list of jobs.
    if (jobs == 1) {
      csv = renderSweepCsv(sweep);
      json = renderSweepJson(varied, Shard{}, sweep);
      continue;
    }
    EXPECT_EQ(renderSweepCsv(sweep), csv) << jobs << " jobs";
    EXPECT_EQ(renderSweepJson(varied, Shard{}, sweep), json) << jobs << " jobs";
  }
  std::vector<std::string> csvShards;
  std::vector<std::string> jsonShards;
  // Out of order on purpose: the merge has to arrange the shards by what they say of themselves,
  // not by their place in the list.
  for (const int shard : {3, 1, 2}) {
    request.shard = Shard{shard, 3};
    const SweepResult part = runSweep(request);
    csvShards.push_back(renderSweepCsv(part));
    jsonShards.push_back(renderSweepJson(varied, request.shard, part));
  }
  EXPECT_EQ(mergeOutputs(csvShards).text, csv);
  EXPECT_EQ(mergeOutputs(jsonShards).text, json);
  // The first two entries are shards 3 and 1, so shard 2 is the one missing.
  EXPECT_NE(mergeOutputs({jsonShards[0], jsonShards[1]}).error, "") << "a shard is missing";
  EXPECT_NE(mergeOutputs({csvShards[0], csvShards[0]}).error, "") << "a shard given twice";

  // The JSON reads back with what it says.
  const nlohmann::json document = nlohmann::json::parse(json);
  EXPECT_EQ(document["formatVersion"], 1);
  EXPECT_EQ(document["points"].size(), 31u);
  EXPECT_EQ(document["vary"]["name"], "interestRate");
  std::string problem;
  const auto records = readCsv(csv, problem);
  ASSERT_EQ(problem, "");
  EXPECT_EQ(records[0][0], "kind");
  std::size_t points = 0;
  // The header's first field is "kind", so it is not counted; 30 steps must give 31 rows of
  // points.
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
  request.steps = 4;
  const SweepResult sweep = runSweep(request);
  ASSERT_EQ(sweep.points.size(), 5u);
  // The points lie 755 apart: -20, 735, 1490, 2245 and 3000. At 735 the exponential is e^-5880,
  // which does not stop the run, so a good point stands between failing ones.
  const int errors[] = {6, 0, 6, 6, 5};
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(sweep.points[k].probe.errorNumber, errors[k]) << k;
  std::string problem;
  const auto records = readCsv(renderSweepCsv(sweep), problem);
  ASSERT_EQ(problem, "");
  bool errorRow = false;
  for (const auto& record : records) {
    // For a point that stopped, the error number is in field 6, field 3 is left empty and field 7
    // must say something.
    if (record[0] == "point" && record[6] != "0") {
      errorRow = true;
      EXPECT_EQ(record[3], "");
      EXPECT_FALSE(record[7].empty());
    }
  }
  // Without this the checks in the loop could pass by never being reached.
  EXPECT_TRUE(errorRow);
}

TEST(MapTest, CellsAreRunsAndShardsMergeToTheWholeMap) {
  MapRequest request;
  request.model = templateFor(
      switchingModel(), {FieldRole{Filled::kInterestRate}, FieldRole{Filled::kViaCost, 1, 4}});
  // 4 steps and 3 steps give 5 by 4 points, the 20 cells expected below.
  request.first = Axis{0, 0.4, 4};
  request.second = Axis{0, 800, 3};
  request.jobs = 4;
  const std::vector<MapCell> cells = runMap(request);
  ASSERT_EQ(cells.size(), 20u);
  const VariedNumber first{"interestRate", "0", "0.4", 4};
  const VariedNumber second{"viaCost(1, 4)", "0", "800", 3};
  for (const MapCell& cell : cells) {
    // The order follows the roles given to the template, interest rate first, then viaCost(1, 4).
    const float values[] = {cell.firstValue, cell.secondValue};
    const InMemoryRun run = runModelBytes(withNumbers(request.model, values));
    ASSERT_EQ(run.outcome.errorNumber, cell.probe.errorNumber);
    EXPECT_EQ(run.model->presentValue.v[1][1], cell.probe.optimum);
  }
  const std::string whole = renderMapJson(first, second, Shard{}, cells);
  std::vector<std::string> shards;
  // Again out of order, and 20 cells cannot be shared equally among 3 shards, so the merge also
  // meets parts of different size.
  for (const int shard : {2, 3, 1}) {
    request.shard = Shard{shard, 3};
    shards.push_back(renderMapJson(first, second, request.shard, runMap(request)));
  }
  EXPECT_EQ(mergeOutputs(shards).text, whole);
}

}  // namespace
}  // namespace voran::testing
