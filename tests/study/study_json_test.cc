// The JSON document, parsed back and checked member by member, and the
// digest it names the model file by.
#include "study/study_json.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "check/check_json.h"
#include "check/data_json.h"
#include "runtime/arithmetic_mode.h"
#include "study/model_digest.h"
#include "study/move_arithmetic.h"
#include "support/model_fixture.h"
#include "support/repository_models.h"

namespace voran::testing {
namespace {

using nlohmann::json;

// A JSON number as a JSON reader takes it: a double, then a single.
std::uint32_t readBack(const json& number) {
  // This expectation records a failure but does not stop, so a null or a string goes on to
  // get<double>, which throws and ends the test there.
  EXPECT_TRUE(number.is_number()) << number;
  // Narrowing to a single undoes the rendering only if the decimal text names that very single.
  // Comparing bits rather than values also tells 0.0 from -0.0, which == calls equal.
  return std::bit_cast<std::uint32_t>(static_cast<float>(number.get<double>()));
}
std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

TEST(ModelDigestTest, StandardTestVectors) {
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// A row of the tables as the document's renderer writes the library's value
// of it: the reference for the rows written by hand.
std::string rowByTheLibrary(const TableRow& row, std::size_t index) {
  // The index decides nothing but the separator: 0 opens the array, any other index puts a comma
  // after the row before. The closing bracket is left to closeTablesJson.
  std::string out = index == 0 ? "[\n    " : ",\n    ";
  // The result is compared as text, so the order of the members counts as well as their values. A
  // via is shown only with a decision above 0: a row with via 4 and decision 0 has cvia 0.
  appendDataJson(DataJson{{"period", row.period},
                          {"state", row.state},
                          {"entered", row.entered},
                          {"presentValue", jsonSingle(row.presentValue)},
                          {"nextState", row.nextState},
                          {"dec", row.decision},
                          {"cvia", row.decision > 0 ? row.via : 0},
                          {"onPath", row.onPath}},
                 4, out);
  return out;
}

TEST(StudyJsonTest, TableRowsWrittenByHandAreTheLibrarysRendering) {
  // These are the hard cases for writing a single as text: a signed zero, subnormals, the largest
  // finite single, and 16777217, which a single cannot hold and which rounds to 16777216. Infinity
  // and NaN have no JSON number at all.
  const float values[] = {0.0f,          -0.0f,     -999999.0f,  44089.32f, 1e-45f,
                          3.4028235e38f, -1.5e-39f, 16777217.0f, INFINITY,  NAN};
  // No element, one and several cover the empty array, the lone element and the separators between
  // elements.
  const std::vector<int> entered[] = {{}, {1}, {2, 5, 20}};
  std::size_t index = 0;
  for (const float value : values) {
    for (const std::vector<int>& in : entered) {
      for (const int decision : {0, 3}) {
        // The via stays 4 even when the decision is 0, so a writer that copied it unconditionally
        // would give cvia 4 where the reference has 0.
        const TableRow row{7,        1048576, in,           value, decision == 0 ? 0 : 12,
                           decision, 4,       decision == 3};
        std::string byHand;
        appendTableRowJson(row, index, byHand);
        EXPECT_EQ(byHand, rowByTheLibrary(row, index)) << value;
        // The index flips in step with the inner loop of two, so rows with decision 0 open the
        // array and rows with decision 3 follow a comma.
        index = (index + 1) % 2;
      }
    }
  }
  // With no rows nothing has written the opening bracket, so closing has to supply both.
  std::string none;
  closeTablesJson(0, none);
  EXPECT_EQ(none, "[]");
}

TEST(StudyJsonTest, DocumentHoldsTheModelTablesPlanAndWorth) {
  const std::string bytes = crlfLines(exampleModelLines());
  const ModelStudy study = studyModel(bytes);
  ASSERT_TRUE(study.loads());
  const Model& model = study.model();
  // The null evaluation means no schedule was asked for; the last expectation of this test relies
  // on it.
  const json document = json::parse(renderStudyJson(study, "some/VRIN.txt", nullptr));

  EXPECT_EQ(document.at("formatVersion"), kStudyFormatVersion);
  const json& echo = document.at("model");
  // The path is just the label passed to the renderer, while the size and the digest have to match
  // the bytes that were studied.
  EXPECT_EQ(echo.at("path"), "some/VRIN.txt");
  EXPECT_EQ(echo.at("size"), bytes.size());
  EXPECT_EQ(echo.at("sha256"), sha256Hex(bytes));
  EXPECT_EQ(echo.at("title"), "Two partial states");
  EXPECT_EQ(readBack(echo.at("interestRate")), bits(0.05f));
  // Whole numbers are JSON integers.
  EXPECT_TRUE(echo.at("stateCount").is_number_integer());
  EXPECT_EQ(echo.at("stateCount"), 4);
  EXPECT_EQ(echo.at("volume"), json({100, 50}));
  // As loaded: the volume times entryCostPerUnit added.
  EXPECT_EQ(echo.at("entryCost"), json({500, 300}));
  // viaCost[j - 1][i - 1]: entering i via j.
  EXPECT_EQ(echo.at("viaCost"), json::array({json::array({0, 220}), json::array({350, 0})}));
  EXPECT_TRUE(document.at("findings").empty());

  // The optimum is the table's value for period 1 in state 1, the state with nothing entered yet.
  EXPECT_EQ(readBack(document.at("optimum")), bits(model.presentValue.v[1][1]));
  // Each element is the state at the start of a period. Entering 1 in period 1 leads to state 3,
  // entering 2 in period 2 leads to state 4, and with both entered the state stays 4.
  EXPECT_EQ(document.at("path"), json({1, 3, 4, 4, 4}));
  const json& plan = document.at("plan");
  ASSERT_EQ(plan.size(), 2u);
  EXPECT_EQ(plan[0].at("period"), 1);
  EXPECT_EQ(plan[0].at("partialState"), 1);
  EXPECT_EQ(plan[0].at("via"), 0);
  EXPECT_EQ(plan[1].at("via"), 1);
  // Partial state 2 is entered via 1, so its cost is viaCost[0][1] = 220 and not the direct entry
  // cost of 300.
  EXPECT_EQ(plan[1].at("entryCost"), 220);
  EXPECT_EQ(document.at("planSchedule"), "1:1,2:2");

  const json& flows = document.at("cashFlows");
  ASSERT_EQ(flows.size(), 5u);
  // The running value at a period covers that period and those after it, so the first one is the
  // whole optimum.
  EXPECT_EQ(readBack(flows[0].at("runningPresentValue")), bits(model.presentValue.v[1][1]));
  EXPECT_EQ(flows[0].at("entryCost"), 500);
  // State 1 earns nothing in period 1, so the profit is 0 - 500.
  EXPECT_EQ(flows[0].at("profit"), -500);
  // The exact product of two singles, read back to the very double.
  for (std::size_t k = 0; k < flows.size(); ++k) {
    // Two significands of 24 bits multiply to at most 48, which a double's 53 hold. The value is
    // therefore compared as a double, without readBack's narrowing.
    EXPECT_EQ(flows[k].at("discountedCashFlow").get<double>(),
              study.cashFlows.periods[k].discountedCashFlow);
  }
  EXPECT_TRUE(document.at("cashFlowsReproduceTables").get<bool>());

  const json& worth = document.at("worth");
  ASSERT_EQ(worth.size(), 2u);
  for (std::size_t k = 0; k < worth.size(); ++k) {
    EXPECT_EQ(worth[k].at("partialState"), k + 1);
    EXPECT_EQ(worth[k].at("errorNumber"), 0);
    EXPECT_EQ(readBack(worth[k].at("optimumWithout")), bits(study.worth[k].valueWithout));
    // Exact: the two singles lie close enough in scale for a double to hold
    // their difference.
    EXPECT_EQ(worth[k].at("adds").get<double>(),
              static_cast<double>(model.presentValue.v[1][1]) -
                  static_cast<double>(study.worth[k].valueWithout));
  }
  // The text is PERIOD:PARTIAL_STATE, so without partial state 1 the best plan enters 2 in period
  // 1.
  EXPECT_EQ(worth[0].at("planWithoutSchedule"), "1:2");

  const json& tables = document.at("tables");
  // Five periods of four states each give 20 rows.
  ASSERT_EQ(tables.size(), 20u);
  for (const json& row : tables) {
    // The row's own period and state pick the table cell, so this loop does not depend on the
    // order of the rows; the checks by position below do.
    const int t = row.at("period");
    const int s = row.at("state");
    EXPECT_EQ(readBack(row.at("presentValue")), bits(model.presentValue.v[t][s]));
    EXPECT_EQ(row.at("nextState"), static_cast<int>(model.nextState.v[t][s]));
  }
  // Rows of one period stand together by state, so index 3 is state 4, where both are entered and
  // nothing is left to decide. Index 2 is state 3, which has 1 entered and enters 2 via it.
  EXPECT_EQ(tables[3].at("entered"), json({1, 2}));
  EXPECT_EQ(tables[3].at("dec"), 0);
  EXPECT_EQ(tables[3].at("cvia"), 0);
  EXPECT_EQ(tables[2].at("dec"), 2);
  EXPECT_EQ(tables[2].at("cvia"), 1);
  EXPECT_FALSE(document.contains("schedule"));
}

TEST(StudyJsonTest, ScheduleMemberWhenOneIsEvaluated) {
  const ModelStudy study = studyModel(crlfLines(exampleModelLines()));
  const ScheduleParse parse = parseSchedule("2:1,3:2", study.model());
  ASSERT_EQ(parse.error, "");
  // The scope must be alive when evaluateSchedule runs; declared here, it also covers the
  // rendering and the checks below.
  const ArithmeticScope arithmetic;
  const ScheduleEvaluation evaluation = evaluateSchedule(study.model(), parse.entries);
  const json document = json::parse(renderStudyJson(study, "VRIN.txt", &evaluation));
  const json& schedule = document.at("schedule");
  EXPECT_EQ(readBack(schedule.at("presentValue")), bits(evaluation.valuation.value));
  // The document's difference is taken in double, whereas the evaluation's own shortfall is
  // rounded to a single, so the expected value is formed from the two operands.
  EXPECT_EQ(
      schedule.at("shortOfOptimum").get<double>(),
      static_cast<double>(evaluation.optimum) - static_cast<double>(evaluation.valuation.value));
  EXPECT_EQ(schedule.at("text"), "2:1,3:2");
  EXPECT_EQ(schedule.at("departsInPeriod"), 1);
  // Nothing is entered in period 1, so period 2 still starts in state 1; entering 1 then and 2 in
  // period 3 gives states 3 and 4, one period behind the optimal path.
  EXPECT_EQ(schedule.at("path"), json({1, 1, 3, 4, 4}));
  EXPECT_EQ(schedule.at("plan").size(), 2u);
}

// Every number of both documents, on every model of the repository, read as
// a JSON reader reads it (a double, then a single), is the very single that
// the checker, the loader, the recursion or the cash flows hold.
TEST(StudyJsonTest, NumbersOfEveryRepositoryModelReadBackToTheVerySingles) {
  int loading = 0;
  for (const RepositoryModel& repositoryModel : repositoryModels()) {
    SCOPED_TRACE(repositoryModel.name);
    const ModelStudy study = studyModel(repositoryModel.bytes);
    // The checker's document is tested for models that do not load too; the study document further
    // down needs a loaded model.
    const json check = json::parse(renderCheckJson(study.check, "VRIN.txt"));
    const json& fields = check.at("fields");
    // A fatal check, because the loop indexes both lists with the same k.
    ASSERT_EQ(fields.size(), study.check.fields.size());
    for (std::size_t k = 0; k < fields.size(); ++k) {
      const CheckedField& field = study.check.fields[k];
      if (field.kind == FieldKind::kText) continue;
      // A number too large for a single is stored as infinity, which JSON cannot write: the
      // document gives null and sets the overflow flag instead.
      if (std::isinf(field.stored)) {
        EXPECT_TRUE(fields[k].at("stored").is_null());
        EXPECT_TRUE(fields[k].at("overflow").get<bool>());
      } else {
        EXPECT_EQ(readBack(fields[k].at("stored")), bits(field.stored)) << "field " << k;
        EXPECT_FALSE(fields[k].at("overflow").get<bool>());
      }
    }
    if (!study.loads()) continue;
    ++loading;
    const Model& model = study.model();
    const json document = json::parse(renderStudyJson(study, "VRIN.txt", nullptr));
    const json& echo = document.at("model");
    EXPECT_EQ(readBack(echo.at("interestRate")), bits(model.parameters.interestRate));
    EXPECT_EQ(readBack(echo.at("revenuePerUnit")), bits(model.parameters.revenuePerUnit));
    EXPECT_EQ(readBack(echo.at("entryCostPerUnit")), bits(model.parameters.entryCostPerUnit));
    const int partials = studiedPartialStateCount(model);
    for (int i = 1; i <= partials; ++i) {
      // The model's arrays count partial states from 1 and the JSON arrays from 0, so partial
      // state i is element i - 1.
      const auto at = static_cast<std::size_t>(i - 1);
      EXPECT_EQ(readBack(echo.at("volume")[at]), bits(model.volume.v[i]));
      EXPECT_EQ(readBack(echo.at("entryCost")[at]), bits(model.entryCost.v[1][i]));
      for (int j = 1; j <= partials; ++j) {
        // The outer index is the state entered through and the inner one the state entered,
        // matching viaCost.v[j][i].
        EXPECT_EQ(readBack(echo.at("viaCost")[static_cast<std::size_t>(j - 1)][at]),
                  bits(model.viaCost.v[j][i]));
      }
    }
    for (const json& row : document.at("tables")) {
      const int t = row.at("period");
      const int s = row.at("state");
      EXPECT_EQ(readBack(row.at("presentValue")), bits(model.presentValue.v[t][s]));
    }
    const json& flows = document.at("cashFlows");
    for (std::size_t k = 0; k < flows.size(); ++k) {
      const PeriodCashFlow& flow = study.cashFlows.periods[k];
      EXPECT_EQ(readBack(flows[k].at("revenue")), bits(flow.revenue));
      EXPECT_EQ(readBack(flows[k].at("profit")), bits(flow.profit));
      EXPECT_EQ(readBack(flows[k].at("discount")), bits(flow.discount));
      EXPECT_EQ(readBack(flows[k].at("runningPresentValue")), bits(flow.value));
      // This one is a double and is compared by all 64 bits, so the sign of a zero counts here
      // too.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(flows[k].at("discountedCashFlow").get<double>()),
                std::bit_cast<std::uint64_t>(flow.discountedCashFlow));
    }
    for (std::size_t k = 0; k < study.worth.size(); ++k) {
      if (study.worth[k].errorNumber != 0) continue;
      EXPECT_EQ(readBack(document.at("worth")[k].at("optimumWithout")),
                bits(study.worth[k].valueWithout));
    }
  }
  // Models that do not load are skipped above, so without this floor the test could pass having
  // compared no study document.
  EXPECT_GE(loading, 10);
}

}  // namespace
}  // namespace voran::testing
