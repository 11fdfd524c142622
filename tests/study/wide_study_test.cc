// voran-study's plan and tables of wide models: the same output with and
// without --wide on every model within the run's tables, the tables of a
// model beyond them against the literal reference with its limits lifted,
// the stop and hint without --wide, and the memory limit.
#include "study/wide_study.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "driver/wide_run.h"
#include "runtime/arithmetic_mode.h"
#include "study/move_arithmetic.h"
#include "study/plan_text.h"
#include "study/schedule.h"
#include "study/study.h"
#include "study/study_json.h"
#include "study/tables.h"
#include "support/model_fixture.h"
#include "support/process.h"
#include "support/repository_models.h"
#include "support/run_step.h"
#include "support/sanitized.h"
#include "support/wide_literal_recursion.h"
#include "sweep/model_variant.h"
#include "sweep/probe.h"

namespace voran::testing {
namespace {

ProcessResult study(const std::vector<std::string>& arguments, const std::string& directory) {
  return runProgram(VORAN_STUDY_BINARY, arguments, directory, 60);
}

// `command` with --jobs 2 and --memory `bytes`, too little for the two
// threads' wide tables: refused with status 7, the message saying `said`.
void expectTooLittleMemory(std::vector<std::string> command, const char* bytes,
                           const std::string& said, const std::string& directory) {
  for (const char* a : {"--jobs", "2", "--memory", bytes}) command.emplace_back(a);
  const ProcessResult refused = study(command, directory);
  EXPECT_EQ(refused.exitStatus, 7);
  EXPECT_NE(refused.standardError.find(said), std::string::npos) << refused.standardError;
}

TEST(WideStudyTest, WideChangesNothingOnEveryRepositoryModel) {
  ScratchDir dir;
  int compared = 0;
  int beyond = 0;
  for (const RepositoryModel& model : repositoryModels()) {
    for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
             {"plan"}, {"tables"}, {"plan", "--format", "json"}, {"tables", "--format", "json"}}) {
      SCOPED_TRACE(model.name + " " + command[0]);
      std::vector<std::string> plain = command;
      plain.push_back(model.folder + "/VRIN.txt");
      std::vector<std::string> wide = command;
      wide.push_back("--wide");
      wide.push_back(model.folder + "/VRIN.txt");
      const ProcessResult without = study(plain, dir.path);
      const ProcessResult with = study(wide, dir.path);
      if (without.standardError.find("--wide studies") != std::string::npos) {
        // Beyond the run's tables (the repository has models of T = 26):
        // there --wide is what studies it.
        EXPECT_EQ(without.exitStatus, 2);
        EXPECT_EQ(with.exitStatus, 0) << with.standardError;
        ++beyond;
        continue;
      }
      EXPECT_EQ(with.exitStatus, without.exitStatus);
      EXPECT_EQ(with.standardOutput, without.standardOutput);
      EXPECT_EQ(with.standardError, without.standardError);
      if (with.exitStatus == 0) ++compared;
    }
  }
  EXPECT_GT(compared, 10);
  EXPECT_GT(beyond, 0);
}

// The CSV of the tables from the literal reference's tables, row by row as
// voran-study writes them for a run's model.
std::string literalTablesCsv(const WideModel& model, LiteralWideTables& tables) {
  const int partials = static_cast<int>(model.parameters.partialStateCount);
  const int states = 1 << partials;
  const int periods = static_cast<int>(model.parameters.horizon);
  std::vector<TableRow> rows;
  int pathState = 1;
  for (int t = 1; t <= periods; ++t) {
    for (int s = 1; s <= states; ++s) {
      TableRow row;
      row.period = t;
      row.state = s;
      for (int i = 1; i <= partials; ++i) {
        if (tables.stateBit.get(s, i) == 1) row.entered.push_back(i);
      }
      row.presentValue = tables.presentValue.get(t, s);
      row.nextState = static_cast<int>(tables.nextState.get(t, s));
      for (int i = 1; i <= partials; ++i) {
        if (tables.stateBit.get(row.nextState, i) - tables.stateBit.get(s, i) > 0) {
          row.decision = i;
        }
      }
      row.via = row.decision > 0 ? static_cast<int>(tables.entryVia.get(s, row.decision)) : 0;
      row.onPath = s == pathState;
      rows.push_back(std::move(row));
    }
    pathState = static_cast<int>(tables.nextState.get(t, pathState));
  }
  return renderTablesCsv(rows, partials);
}

TEST(WideStudyTest, TablesBeyondTheOldLimitsAreThoseOfTheLiteralReference) {
  struct Case {
    int n;
    int t;
    float interestRate;
  };
  // Several pieces of rows (16384 rows each) and several kept rows.
  const Case cases[] = {{9, 3, 0.04f}, {10, 5, 0.0f}, {9, 7, -0.02f}, {3, 60, 0.1f}};
  for (const Case& c : cases) {
    SCOPED_TRACE("N=" + std::to_string(c.n) + " T=" + std::to_string(c.t));
    std::string bytes = generatedModel(c.n, c.t, 1);
    WideRun run = loadWideModelBytes(bytes);
    ASSERT_EQ(run.outcome.errorNumber, 0);
    run.model->parameters.interestRate = c.interestRate;
    solveWideRun(run, WideRunOptions{0, true, 0});
    ASSERT_TRUE(run.solved);
    std::string written;
    int pieces = 0;
    ASSERT_TRUE(writeWideTablesCsv(run, [&](std::string_view text) {
      written += text;
      ++pieces;
      return true;
    }));
    LiteralWideTables literal;
    ASSERT_EQ(runStep([&] { literalWideSolve(*run.model, literal); }), Stopped{});
    EXPECT_EQ(written, literalTablesCsv(*run.model, literal));
    EXPECT_EQ(pieces, (c.t * (1 << c.n) + 16383) / 16384);
  }
}

// The document of a wide solve, written piece by piece, joined.
std::string wideJson(const std::string& bytes, const CheckReport& check,
                     const std::string& schedule, int& pieces) {
  const WideRunOptions options{0, true, 0};
  WideRun run = runWideModelBytes(bytes, options);
  if (!run.solved) return "";
  std::optional<ScheduleEvaluation> evaluation;
  if (!schedule.empty()) {
    const ScheduleParse parse =
        parseSchedule(schedule, wideScheduleFrame(run.solution, run.model->parameters.horizon));
    EXPECT_EQ(parse.error, "");
    const ArithmeticScope arithmetic;
    evaluation = evaluateWideSchedule(*run.model, run.solution, parse.entries);
  }
  std::string written;
  pieces = 0;
  const WideStudySource source{bytes, "VRIN.txt", check.findings};
  EXPECT_TRUE(writeWideStudyJson(run, options, source, evaluation ? &*evaluation : nullptr,
                                 [&](std::string_view text) {
                                   written += text;
                                   ++pieces;
                                   return true;
                                 }));
  return written;
}

// "" when the texts are equal, else where they first differ, with a little
// of each around it (a document of the largest model is megabytes).
std::string firstTextDifference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const std::size_t from = at > 200 ? at - 200 : 0;
  return "at byte " + std::to_string(at) + ":\n" + a.substr(from, 400) + "\n---- against ----\n" +
         b.substr(from, 400);
}

// Within the run's tables the wide solve gives the run's very document, byte
// for byte: model, findings, plan, cash flows and whether they reproduce
// the tables, worth, every row of the tables, and a schedule's evaluation.
TEST(WideStudyTest, TheJsonDocumentOfAWideSolveIsTheRunsWithinTheTables) {
  std::vector<std::string> models = variedModels();
  for (const RepositoryModel& model : repositoryModels()) models.push_back(model.bytes);
  // The optimal path ends in period 2 of 4, where no move beats the starting
  // value: no row of periods 3 and 4 is on it.
  models.push_back(
      "no move on the path\r\n0 mode\r\n1 partial\r\n4 periods\r\n1 rate\r\n-1e8 revenue\r\n"
      "0 ecpu\r\n1 volume\r\n-1e7 entry\r\n0 via\r\n");
  int compared = 0;
  int notReproduced = 0;
  for (std::size_t k = 0; k < models.size(); ++k) {
    SCOPED_TRACE("model " + std::to_string(k));
    const ModelStudy run = studyModel(models[k]);
    if (!run.loads()) continue;
    int pieces = 0;
    const std::string wide = wideJson(models[k], run.check, "", pieces);
    if (wide.empty()) continue;  // N or T not whole
    ASSERT_EQ(firstTextDifference(wide, renderStudyJson(run, "VRIN.txt", nullptr)), "");
    if (!run.cashFlowsReproduceTables) ++notReproduced;
    // A schedule of the plan without its first entry, and the plan itself.
    for (const std::string& schedule :
         {scheduleText(run.plan),
          scheduleText(run.plan.size() > 1
                           ? std::vector<PlanEntry>(run.plan.begin() + 1, run.plan.end())
                           : std::vector<PlanEntry>{})}) {
      if (schedule.empty()) continue;
      const ScheduleParse parse = parseSchedule(schedule, run.model());
      ASSERT_EQ(parse.error, "");
      const ArithmeticScope arithmetic;
      const ScheduleEvaluation evaluation = evaluateSchedule(run.model(), parse.entries);
      ASSERT_EQ(firstTextDifference(wideJson(models[k], run.check, schedule, pieces),
                                    renderStudyJson(run, "VRIN.txt", &evaluation)),
                "");
    }
    ++compared;
  }
  EXPECT_GT(compared, 100);
  std::printf(
      "%d documents compared, %d of them with cash flows that do not reproduce the "
      "tables\n",
      compared, notReproduced);
}

// Beyond the tables: the document's rows are the CSV's, in pieces.
TEST(WideStudyTest, TheJsonDocumentBeyondTheTables) {
  const std::string bytes = generatedModel(10, 20, 1);
  int pieces = 0;
  const std::string text = wideJson(bytes, checkModel(bytes), "3:2,5:7", pieces);
  EXPECT_EQ(pieces, (20 * 1024) / 16384 + 1);
  const nlohmann::json document = nlohmann::json::parse(text);
  WideRun run = runWideModelBytes(bytes, WideRunOptions{0, true, 0});
  ASSERT_TRUE(run.solved);
  std::vector<TableRow> rows;
  forEachWideTableRow(run, [&](const TableRow& row) {
    rows.push_back(row);
    return true;
  });
  const nlohmann::json& tables = document.at("tables");
  ASSERT_EQ(tables.size(), rows.size());
  ASSERT_EQ(rows.size(), 20u * 1024u);
  for (std::size_t k = 0; k < rows.size(); k += 97) {
    EXPECT_EQ(tables[k].at("state"), rows[k].state);
    EXPECT_EQ(tables[k].at("nextState"), rows[k].nextState);
    EXPECT_EQ(tables[k].at("presentValue").get<float>(), rows[k].presentValue);
  }
  EXPECT_EQ(document.at("optimum").get<float>(), rows[0].presentValue);
  EXPECT_EQ(document.at("worth").size(), 10u);
  EXPECT_EQ(document.at("schedule").at("text"), "3:2,5:7");
  EXPECT_EQ(document.at("cashFlowsReproduceTables"), true);

  // A failed write stops the document.
  WideRun again = runWideModelBytes(bytes, WideRunOptions{0, true, 0});
  int writes = 0;
  EXPECT_FALSE(writeWideStudyJson(again, WideRunOptions{0, true, 0},
                                  WideStudySource{bytes, "VRIN.txt", {}}, nullptr,
                                  [&](std::string_view) { return ++writes < 2; }));
  EXPECT_EQ(writes, 2);
}

TEST(WideStudyTest, AFailedWriteStopsTheTables) {
  WideRun run = runWideModelBytes(generatedModel(10, 40, 1), WideRunOptions{0, true, 0});
  ASSERT_TRUE(run.solved);
  int pieces = 0;
  EXPECT_FALSE(writeWideTablesCsv(run, [&](std::string_view) { return ++pieces < 2; }));
  EXPECT_EQ(pieces, 2);
}

TEST(WideStudyTest, BeyondTheTablesWithoutWideStopsAsARunWithAHint) {
  ScratchDir dir;
  struct Case {
    int n;
    int t;
    std::string stop;
  };
  const Case cases[] = {
      {9, 3, "A run stops with error 9 (Subscript out of range) at pgm-ctr: 211"},
      {3, 26, "A run stops with error 9 (Subscript out of range) at pgm-ctr: 502"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("N=" + std::to_string(c.n) + " T=" + std::to_string(c.t));
    writeFile(dir.file("model.txt"), generatedModel(c.n, c.t, 1));
    for (const std::string command : {"plan", "tables"}) {
      const ProcessResult plain = study({command, "model.txt"}, dir.path);
      EXPECT_EQ(plain.exitStatus, 2);
      EXPECT_EQ(plain.standardOutput, "");
      EXPECT_NE(plain.standardError.find(c.stop), std::string::npos) << plain.standardError;
      EXPECT_NE(plain.standardError.find("voran-study --wide studies models of up to 20 partial "
                                         "states and 200 periods"),
                std::string::npos);
      const ProcessResult wide = study({command, "--wide", "model.txt"}, dir.path);
      EXPECT_EQ(wide.exitStatus, 0) << wide.standardError;
      EXPECT_EQ(wide.standardError.find("--wide studies"), std::string::npos);
    }
  }
  // A model within the tables gets no hint.
  writeFile(dir.file("model.txt"), generatedModel(2, 3, 1));
  EXPECT_EQ(study({"plan", "model.txt"}, dir.path).standardError, "");
}

TEST(WideStudyTest, WidePlanOfANineStateModel) {
  ScratchDir dir;
  writeFile(dir.file("model.txt"), generatedModel(9, 3, 1));
  const ProcessResult plan = study({"plan", "--wide", "model.txt"}, dir.path);
  ASSERT_EQ(plan.exitStatus, 0);
  // The plan's E(PV) is that of the tables' first row, state 1: period,
  // state, nine entered_i, then epv.
  const ProcessResult tables = study({"tables", "--wide", "model.txt"}, dir.path);
  ASSERT_EQ(tables.exitStatus, 0);
  const std::string& csv = tables.standardOutput;
  const std::size_t firstRow = csv.find("\r\n") + 2;
  std::vector<std::string> fields;
  std::size_t begin = firstRow;
  while (fields.size() < 12) {
    const std::size_t end = csv.find(',', begin);
    fields.push_back(csv.substr(begin, end - begin));
    begin = end + 1;
  }
  ASSERT_EQ(fields[0] + "," + fields[1] + "," + fields[2], "1,1,false");
  const std::string optimum = fields[11];
  EXPECT_NE(plan.standardOutput.find("N = 9, T = 3, 512 states\n"), std::string::npos);
  EXPECT_NE(plan.standardOutput.find("(state 1 in period 1): " + optimum + "\n"), std::string::npos)
      << plan.standardOutput << "\n"
      << optimum;
  EXPECT_NE(plan.standardOutput.find("give the optimal E(PV) exactly"), std::string::npos);
  EXPECT_NE(plan.standardOutput.find("What each partial state is worth"), std::string::npos);
}

// The example of twelve partial states: its plan, byte for byte, as the
// example folder shows it.
TEST(WideStudyTest, PlanOfTheTwelvePartialStateExample) {
  const std::string model = "examples/twelve-partial-states/VRIN.txt";
  const ProcessResult plan = study({"plan", "--wide", model}, VORAN_SOURCE_DIR);
  EXPECT_EQ(plan.exitStatus, 0);
  EXPECT_EQ(plan.standardOutput,
            readFile(std::string(VORAN_SOURCE_DIR) + "/examples/twelve-partial-states/plan.txt"));
}

TEST(WideStudyTest, RefusalsAndLimits) {
  ScratchDir dir;
  writeFile(dir.file("n12.txt"), generatedModel(12, 30, 1));
  writeFile(dir.file("n21.txt"), generatedModel(21, 2, 1));
  writeFile(dir.file("t201.txt"), generatedModel(2, 201, 1));
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string error;  // a part of standard error
  };
  // 4096 x (30 + 12) bytes for plan, and 4 x (5 + 6) more per state for tables.
  const Case cases[] = {
      {{"plan", "--wide", "--memory", "172031", "n12.txt"},
       7,
       "need 172032 bytes, more than the limit of 172031 bytes (--memory)"},
      {{"plan", "--wide", "--memory", "172032", "n12.txt"}, 0, ""},
      {{"tables", "--wide", "--memory", "168K", "n12.txt"}, 7, "need 352256 bytes"},
      {{"tables", "--wide", "--memory", "1M", "n12.txt"}, 0, ""},
      {{"plan", "--wide", "--memory", "1X", "n12.txt"}, 3, "--memory needs a number of bytes"},
      {{"plan", "--memory", "1M", "n12.txt"}, 3, "--memory belongs to --wide"},
      // The JSON document holds the tables, for plan too.
      {{"plan", "--wide", "--format", "json", "--memory", "172032", "n12.txt"},
       7,
       "need 352256 bytes"},
      {{"plan", "--wide", "--format", "json", "--schedule", "1:12", "--memory", "344K", "n12.txt"},
       0,
       ""},
      {{"plan", "--wide", "--schedule", "1:3,2:3", "n12.txt"}, 3, "partial state 3 is already"},
      {{"plan", "--wide", "--schedule", "31:1", "n12.txt"}, 3, "period 31 is outside 1..30"},
      {{"plan", "--wide", "--schedule", "1:12,2:1", "n12.txt"}, 0, ""},
      {{"plan", "--wide", "n21.txt"}, 2, "error 9 at pgm-ctr: 211"},
      {{"tables", "--wide", "t201.txt"}, 2, "error 9 at pgm-ctr: 502"},
      {{"verify", "--wide", "n12.txt", "n12.txt"},
       3,
       "--wide belongs to the commands plan, tables, sweep, map, tornado and risk"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += " " + argument;
    SCOPED_TRACE(shown);
    const ProcessResult result = study(c.arguments, dir.path);
    EXPECT_EQ(result.exitStatus, c.status) << result.standardError;
    if (!c.error.empty()) {
      EXPECT_NE(result.standardError.find(c.error), std::string::npos) << result.standardError;
    }
  }
}

// A schedule read, followed and valued by the wide solve is the schedule of
// the run's tables, bit for bit, on models within them: the same entries or
// the same error for every text, the same cash flows, shortfall and first
// departure, and the same section of the plan's text.
TEST(WideStudyTest, SchedulesOfTheWideSolveAreThoseOfTheRunsTables) {
  std::mt19937 random(28);
  int valued = 0;
  for (const auto& [n, t] : {std::pair{1, 3}, std::pair{3, 7}, std::pair{5, 12}, std::pair{8, 25},
                             std::pair{8, 4}, std::pair{6, 25}}) {
    const std::string bytes = generatedModel(n, t, 1);
    const InMemoryRun run = runModelBytes(bytes);
    ASSERT_TRUE(run.solved);
    const WideRun wide = runWideModelBytes(bytes);
    ASSERT_TRUE(wide.solved);
    const Model& model = *run.model;
    const ScheduleFrame frame = wideScheduleFrame(wide.solution, wide.model->parameters.horizon);
    std::vector<std::string> texts = {
        "",        "1:1",
        "1:1,2:2", "2:1,1:2",
        "1:1,1:2", "1:1,2:1",
        "0:1",     "1:0",
        "1:9",     "99:1",
        "x",       "1:1,",
        " 1:1 ",   scheduleText(pathEntries(model, optimalPath(model)))};
    // Random schedules that can be followed: distinct partial states in
    // distinct periods.
    for (int k = 0; k < 20; ++k) {
      std::vector<int> partials(static_cast<std::size_t>(n));
      std::iota(partials.begin(), partials.end(), 1);
      std::shuffle(partials.begin(), partials.end(), random);
      std::vector<int> periods(static_cast<std::size_t>(t));
      std::iota(periods.begin(), periods.end(), 1);
      std::shuffle(periods.begin(), periods.end(), random);
      const int count = static_cast<int>(random() % static_cast<unsigned>(std::min(n, t) + 1));
      std::string text;
      for (int e = 0; e < count; ++e) {
        text += (e > 0 ? "," : "") + std::to_string(periods[static_cast<std::size_t>(e)]) + ":" +
                std::to_string(partials[static_cast<std::size_t>(e)]);
      }
      texts.push_back(text);
    }
    for (const std::string& text : texts) {
      SCOPED_TRACE("N = " + std::to_string(n) + ", T = " + std::to_string(t) + ", schedule \"" +
                   text + "\"");
      const ScheduleParse inTables = parseSchedule(text, model);
      const ScheduleParse inWide = parseSchedule(text, frame);
      ASSERT_EQ(inWide.error, inTables.error);
      ASSERT_EQ(scheduleText(inWide.entries), scheduleText(inTables.entries));
      if (!inTables.error.empty()) continue;
      const ArithmeticScope arithmetic;
      const ScheduleEvaluation a = evaluateSchedule(model, inTables.entries);
      const ScheduleEvaluation b = evaluateWideSchedule(*wide.model, wide.solution, inWide.entries);
      EXPECT_EQ(b.path.states, a.path.states);
      EXPECT_EQ(b.departsInPeriod, a.departsInPeriod);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(b.shortfall),
                std::bit_cast<std::uint32_t>(a.shortfall));
      const std::string tablesSection = scheduleSection(
          a, pathEntries(model, a.path), optimalPath(model),
          [&](int s) { return enteredPartialStates(model, s); },
          [&](int s, int s2) { return moveEntry(model, s, s2); });
      // A structured binding is not captured by clang 14's lambdas.
      const int partials = n;
      const std::string wideSection = scheduleSection(
          b, widePathEntries(*wide.model, wide.solution, b.path), wideOptimalPath(wide.solution),
          [&](int s) { return wideEnteredPartialStates(partials, s); },
          [&](int s, int s2) {
            const int added = (s2 - 1) & ~(s - 1);
            return added == 0 ? 0 : partials - std::countr_zero(static_cast<unsigned>(added));
          });
      // The section shows every cash flow, value and cost with all its digits.
      EXPECT_EQ(wideSection, tablesSection);
      ++valued;
    }
  }
  EXPECT_GT(valued, 100);
}

// The points of a sweep of a wide model against the literal reference: the
// optimum of each point and the schedule along its optimal path.
TEST(WideStudyTest, SweepPointsOfAWideModelAreThoseOfTheLiteralReference) {
  const std::string bytes = generatedModel(9, 3, 1);
  const FieldRole roles[] = {FieldRole{Filled::kInterestRate}, FieldRole{Filled::kVolume, 9}};
  const TemplateResult found = makeTemplate(bytes, roles, true);
  ASSERT_EQ(found.error, "");
  ASSERT_TRUE(found.model.wide);
  for (const float rate : {0.0f, 0.04f, 0.3f}) {
    for (const float volume : {0.0f, 90.0f, 400.0f}) {
      SCOPED_TRACE("r=" + std::to_string(rate) + " volume(9)=" + std::to_string(volume));
      const float values[] = {rate, volume};
      const Probe probe = probeModel(found.model, values);
      ASSERT_EQ(probe.errorNumber, 0);
      WideRun loaded = loadWideModelBytes(withNumbers(found.model, values));
      ASSERT_EQ(loaded.outcome.errorNumber, 0);
      LiteralWideTables literal;
      ASSERT_EQ(runStep([&] { literalWideSolve(*loaded.model, literal); }), Stopped{});
      EXPECT_EQ(probe.optimum, literal.presentValue.get(1, 1));
      std::string schedule;
      int state = 1;
      for (int t = 1; t <= 3; ++t) {
        const int next = static_cast<int>(literal.nextState.get(t, state));
        for (int i = 1; i <= 9; ++i) {
          if (literal.stateBit.get(next, i) - literal.stateBit.get(state, i) > 0) {
            schedule += (schedule.empty() ? "" : ",") + std::to_string(t) + ":" + std::to_string(i);
          }
        }
        state = next;
      }
      // In the notation --schedule reads, as the run's points have it.
      EXPECT_EQ(probe.schedule, schedule);
    }
  }
}

TEST(WideStudyTest, SweepAndMapWithWide) {
  ScratchDir dir;
  writeFile(dir.file("n9.txt"), generatedModel(9, 3, 1));
  const std::string example =
      std::string(VORAN_SOURCE_DIR) + "/examples/four-partial-states/VRIN.txt";
  // Within the tables --wide changes nothing.
  for (const std::string command : {"sweep", "map"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> arguments{command, example};
    if (command == "sweep") {
      for (const char* a : {"--vary", "interestRate", "--from", "0", "--to", "0.3", "--steps", "6"})
        arguments.emplace_back(a);
    } else {
      for (const char* a :
           {"--vary", "interestRate", "0", "0.3", "4", "--vary", "volume(1)", "0", "200", "4"})
        arguments.emplace_back(a);
    }
    const ProcessResult plain = study(arguments, dir.path);
    arguments.emplace_back("--wide");
    const ProcessResult wide = study(arguments, dir.path);
    EXPECT_EQ(plain.exitStatus, 0);
    EXPECT_EQ(wide.exitStatus, 0);
    EXPECT_EQ(wide.standardOutput, plain.standardOutput);
  }
  // Beyond them: without --wide every point stops as a run does, and a line
  // says that --wide exists; with it the points are solved.
  const std::vector<std::string> sweep{"sweep", "n9.txt", "--vary", "interestRate", "--from",
                                       "0",     "--to",   "0.1",    "--steps",      "2"};
  const ProcessResult plain = study(sweep, dir.path);
  EXPECT_EQ(plain.exitStatus, 0);
  EXPECT_NE(plain.standardOutput.find("point,0,0,,,false,9,"), std::string::npos)
      << plain.standardOutput;
  EXPECT_NE(plain.standardError.find("voran-study --wide studies models"), std::string::npos);
  std::vector<std::string> wideSweep = sweep;
  wideSweep.emplace_back("--wide");
  const ProcessResult wide = study(wideSweep, dir.path);
  EXPECT_EQ(wide.exitStatus, 0) << wide.standardError;
  EXPECT_EQ(wide.standardOutput.find(",9,Subscript"), std::string::npos) << wide.standardOutput;
  // Every thread holds one solve: 512 x (3 + 12) bytes each.
  expectTooLittleMemory(wideSweep, "15359", "the wide tables of 2 threads need 15360 bytes",
                        dir.path);
  std::vector<std::string> enough = wideSweep;
  for (const char* a : {"--jobs", "2", "--memory", "15360"}) enough.emplace_back(a);
  const ProcessResult accepted = study(enough, dir.path);
  EXPECT_EQ(accepted.exitStatus, 0);
  EXPECT_EQ(accepted.standardOutput, wide.standardOutput);
}

// A tornado of a wide model: each range's ends and plan changes are those of
// a sweep --wide over it; without --wide it stops as the base run does, with
// the hint; its memory is that of the solves at once.
TEST(WideStudyTest, TornadoWithWide) {
  ScratchDir dir;
  writeFile(dir.file("n9.txt"), generatedModel(9, 3, 1));
  const std::vector<std::string> tornado{"tornado",         "n9.txt",  "--vary",
                                         "volume(9)=0:400", "--steps", "8",
                                         "--format",        "json",    "--wide"};
  const ProcessResult run = study(tornado, dir.path);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const nlohmann::json rows = nlohmann::json::parse(run.standardOutput)["numbers"];
  ASSERT_EQ(rows.size(), 1u);
  const ProcessResult swept = study({"sweep", "n9.txt", "--vary", "volume(9)", "--from", "0",
                                     "--to", "400", "--steps", "8", "--format", "json", "--wide"},
                                    dir.path);
  ASSERT_EQ(swept.exitStatus, 0) << swept.standardError;
  const nlohmann::json sweep = nlohmann::json::parse(swept.standardOutput);
  const nlohmann::json& points = sweep["points"];
  EXPECT_EQ(rows[0]["atLow"]["epv"], points.front()["epv"]);
  EXPECT_EQ(rows[0]["atLow"]["schedule"], points.front()["schedule"]);
  EXPECT_EQ(rows[0]["atHigh"]["epv"], points.back()["epv"]);
  EXPECT_EQ(rows[0]["atHigh"]["schedule"], points.back()["schedule"]);
  EXPECT_EQ(rows[0]["planChanges"].size(), sweep["switches"].size());
  EXPECT_FALSE(rows[0]["planChanges"].empty()) << run.standardOutput;

  std::vector<std::string> plain(tornado.begin(), tornado.end() - 1);
  const ProcessResult stops = study(plain, dir.path);
  EXPECT_EQ(stops.exitStatus, 2);
  EXPECT_NE(stops.standardError.find("voran-study --wide studies models"), std::string::npos);
  EXPECT_NE(stops.standardError.find("the run stops with error 9"), std::string::npos);

  expectTooLittleMemory(tornado, "15359", "the wide tables of 2 threads need 15360 bytes",
                        dir.path);
  plain.insert(plain.end(), {"--memory", "1M"});
  EXPECT_EQ(study(plain, dir.path).exitStatus, 3);  // --memory belongs to --wide
}

// The peak resident memory of a wide solve: at least the figure of its
// tables, 2^N x (12 + T) bytes, and no more than the figure beside all that
// a small model's run holds at its peak. One point of a sweep on one thread
// is one solve.
// risk --wide: the same output for any number of threads and for its shards
// merged; without --wide the stop with its hint; the memory of the threads'
// solves checked up front.
TEST(WideStudyTest, RiskWithWide) {
  ScratchDir dir;
  writeFile(dir.file("n9.txt"), generatedModel(9, 4, 1));
  writeFile(dir.file("uncertain.txt"), "interestRate uniform 0.01 0.3\nvolume(9) uniform 0 400\n");
  const std::vector<std::string> risk{"risk",          "n9.txt",   "--uncertain",
                                      "uncertain.txt", "--wide",   "--samples",
                                      "1200",          "--format", "json"};
  const auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> arguments = risk;
    arguments.insert(arguments.end(), more.begin(), more.end());
    return study(arguments, dir.path);
  };
  const ProcessResult one = with({"--jobs", "1"});
  ASSERT_EQ(one.exitStatus, 0) << one.standardError;
  EXPECT_EQ(nlohmann::json::parse(one.standardOutput)["run"]["ran"], 1200);
  EXPECT_EQ(with({"--jobs", "3"}).standardOutput, one.standardOutput);
  const ProcessResult first = with({"--shard", "1/2"});
  const ProcessResult second = with({"--shard", "2/2"});
  ASSERT_EQ(first.exitStatus, 0) << first.standardError;
  ASSERT_EQ(second.exitStatus, 0) << second.standardError;
  writeFile(dir.file("shard1.json"), first.standardOutput);
  writeFile(dir.file("shard2.json"), second.standardOutput);
  const ProcessResult merged = study({"merge", "shard2.json", "shard1.json"}, dir.path);
  ASSERT_EQ(merged.exitStatus, 0) << merged.standardError;
  EXPECT_EQ(merged.standardOutput, one.standardOutput);
  // The merge solves the samples again as the run did, by the wide recursion
  // on --jobs threads: refused first within --memory as risk --wide is, with
  // its message. One solve of N = 9 and T = 4 holds 2^9 x (4 + 12) bytes.
  const std::vector<std::string> merge{"merge", "shard1.json", "shard2.json"};
  expectTooLittleMemory(merge, "16383",
                        "n9.txt: the wide tables of 2 threads need 16384 bytes, more than the "
                        "limit of 16383 bytes (--memory; fewer --jobs need less)",
                        dir.path);
  expectTooLittleMemory(risk, "16383",
                        "n9.txt: the wide tables of 2 threads need 16384 bytes, more than the "
                        "limit of 16383 bytes (--memory; fewer --jobs need less)",
                        dir.path);
  for (const char* jobs : {"1", "2"}) {
    std::vector<std::string> enough = merge;
    enough.insert(enough.end(), {"--jobs", jobs, "--memory", "16384"});
    const ProcessResult fits = study(enough, dir.path);
    EXPECT_EQ(fits.exitStatus, 0) << fits.standardError;
    EXPECT_EQ(fits.standardOutput, one.standardOutput);
  }
  // --memory is for the shards of a wide run; --jobs and --memory are for
  // a risk run's shards, not a sweep's or a map's.
  writeFile(dir.file("n2.txt"), generatedModel(2, 3, 1));
  writeFile(dir.file("uncertain2.txt"), "interestRate uniform 0.01 0.3\n");
  for (const char* k : {"1/2", "2/2"}) {
    const ProcessResult shard = study({"risk", "n2.txt", "--uncertain", "uncertain2.txt",
                                       "--samples", "20", "--shard", k, "--format", "json"},
                                      dir.path);
    ASSERT_EQ(shard.exitStatus, 0) << shard.standardError;
    writeFile(dir.file(std::string("n2-") + k[0] + ".json"), shard.standardOutput);
  }
  const ProcessResult notWide =
      study({"merge", "n2-1.json", "n2-2.json", "--memory", "1M"}, dir.path);
  EXPECT_EQ(notWide.exitStatus, 3);
  EXPECT_NE(notWide.standardError.find("--memory belongs to the merge of the shards of a risk "
                                       "--wide run"),
            std::string::npos)
      << notWide.standardError;
  EXPECT_EQ(study({"merge", "n2-1.json", "n2-2.json", "--jobs", "2"}, dir.path).exitStatus, 0);
  const ProcessResult sweepMerge = study({"merge", "--jobs", "2", "sweep-shard.csv"}, dir.path);
  EXPECT_EQ(sweepMerge.exitStatus, 3);
  EXPECT_NE(sweepMerge.standardError.find("--jobs belongs to the merge of a risk run's shards"),
            std::string::npos)
      << sweepMerge.standardError;

  std::vector<std::string> plain = risk;
  plain.erase(std::find(plain.begin(), plain.end(), "--wide"));
  const ProcessResult stops = study(plain, dir.path);
  EXPECT_EQ(stops.exitStatus, 2);
  EXPECT_NE(stops.standardError.find("voran-study --wide studies models"), std::string::npos);
  expectTooLittleMemory(risk, "1K", "the wide tables of 2 threads need", dir.path);
  plain.insert(plain.end(), {"--memory", "1M"});
  EXPECT_EQ(study(plain, dir.path).exitStatus, 3);  // --memory belongs to --wide
}

TEST(WideStudyTest, PeakMemoryOfASolveIsWithinTheFigure) {
  if (programsSanitized() || runsUnderEmulator()) {
    GTEST_SKIP() << "the sanitizers' or the emulator's memory is not the program's";
  }
  ScratchDir dir;
  writeFile(dir.file("small.txt"), generatedModel(9, 2, 1));
  writeFile(dir.file("large.txt"), generatedModel(20, 10, 1));
  ProcessOptions options;
  options.measurePeakMemory = true;
  options.timeoutSeconds = 120;
  const std::vector<std::string> sweep{"--wide",       "--jobs",  "1",    "--vary",
                                       "interestRate", "--from",  "0.04", "--to",
                                       "0.04",         "--steps", "1"};
  options.arguments = {"sweep", "small.txt"};
  options.arguments.insert(options.arguments.end(), sweep.begin(), sweep.end());
  const ProcessResult small = runProgram(VORAN_STUDY_BINARY, dir.path, options);
  options.arguments = {"sweep", "large.txt"};
  options.arguments.insert(options.arguments.end(), sweep.begin(), sweep.end());
  const ProcessResult large = runProgram(VORAN_STUDY_BINARY, dir.path, options);
  ASSERT_EQ(small.exitStatus, 0) << small.standardError;
  ASSERT_EQ(large.exitStatus, 0) << large.standardError;
  ASSERT_GT(small.peakMemoryKb, 0) << "peak memory not measured";
  const long figureKb = static_cast<long>(wideMemoryBytes(20, 10, false) / 1024);
  EXPECT_GE(large.peakMemoryKb, figureKb);
  // What a run needs beside its tables, the small run's peak, is some 5 MB
  // and differs by up to 150 KB from one run to the next (where the
  // program's pages fall): a hundredth of the figure (225 KB here) holds
  // that.
  EXPECT_LE(large.peakMemoryKb, figureKb + figureKb / 100 + small.peakMemoryKb)
      << "figure " << figureKb << " KB, small run " << small.peakMemoryKb << " KB";
}

}  // namespace
}  // namespace voran::testing
