// The solved tables as data against the report: on every model file of the
// repository that loads, the CSV read back and formatted with the report's
// masks gives the report's rows, and the optimal plan's running E(PV) is the
// recursion's value in every period of the path.
#include "study/tables.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/run.h"
#include "report/format_number.h"
#include "study/move_arithmetic.h"
#include "study/study.h"
#include "support/csv_reader.h"
#include "support/model_fixture.h"
#include "support/repository_models.h"

namespace voran::testing {
namespace {

TEST(CsvReaderTest, ReadsQuotedFieldsAndRejectsBareLineFeeds) {
  std::string problem;
  const auto records = readCsv("a,\"1,2\",\"say \"\"hi\"\"\",\r\n,x\r\n", problem);
  EXPECT_EQ(problem, "");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], (std::vector<std::string>{"a", "1,2", "say \"hi\"", ""}));
  EXPECT_EQ(records[1], (std::vector<std::string>{"", "x"}));
  readCsv("a\nb\r\n", problem);
  EXPECT_EQ(problem, "LF without CR");
}

// A CSV record (period, state, entered_1 .. entered_N, epv, next_state, dec,
// cvia, on_path) formatted as the report formats its row.
std::string rowAsReport(const std::vector<std::string>& record, int partials) {
  const std::size_t after = 2 + static_cast<std::size_t>(partials);
  const float state = static_cast<float>(std::stoi(record[1]));
  const float value = std::strtof(record[after].c_str(), nullptr);
  std::string row = formatNumber("####", state) + formatNumber("##########.", value) +
                    formatNumber("####", static_cast<float>(std::stoi(record[after + 1]))) + "    ";
  if (record[after + 2] == "0") {
    row += "        ";
  } else {
    row += formatNumber("###", static_cast<float>(std::stoi(record[after + 2])));
    row += formatNumber("#####", static_cast<float>(std::stoi(record[after + 3])));
  }
  row += "    ";
  for (int i = 1; i <= partials; ++i) {
    row += formatNumber("##", record[1 + static_cast<std::size_t>(i)] == "true" ? 1.0f : 0.0f);
  }
  return row;
}

TEST(TablesTest, CsvValuesFormattedWithTheReportsMasksAreTheReportsRows) {
  int loading = 0;
  for (const RepositoryModel& model : repositoryModels()) {
    SCOPED_TRACE(model.name);
    const InMemoryRun run = runModelBytes(model.bytes);
    if (run.outcome.errorNumber != 0) continue;
    ++loading;
    std::string problem;
    const auto records = readCsv(renderTablesCsv(*run.model), problem);
    ASSERT_EQ(problem, "");
    ASSERT_FALSE(records.empty());
    const int partials = studiedPartialStateCount(*run.model);
    const std::size_t after = 2 + static_cast<std::size_t>(partials);
    std::vector<std::string> header{"period", "state"};
    for (int i = 1; i <= partials; ++i) header.push_back("entered_" + std::to_string(i));
    for (const char* name : {"epv", "next_state", "dec", "cvia", "on_path"}) header.push_back(name);
    EXPECT_EQ(records[0], header);
    const bool pathOnly = run.model->parameters.reportMode == 1;
    std::vector<std::string> fromCsv;
    for (std::size_t k = 1; k < records.size(); ++k) {
      ASSERT_EQ(records[k].size(), header.size()) << "record " << k;
      const int state = std::stoi(records[k][1]);
      const int period = std::stoi(records[k][0]);
      // Every E(PV) text reads back to the very single of the table, also
      // when read into a double first.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(std::strtof(records[k][after].c_str(), nullptr)),
                std::bit_cast<std::uint32_t>(run.model->presentValue.v[period][state]))
          << "record " << k;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(
                    static_cast<float>(std::strtod(records[k][after].c_str(), nullptr))),
                std::bit_cast<std::uint32_t>(run.model->presentValue.v[period][state]))
          << "record " << k;
      if (!pathOnly || records[k][after + 4] == "true")
        fromCsv.push_back(rowAsReport(records[k], partials));
    }
    EXPECT_EQ(fromCsv, stateRows(run.report));
  }
  EXPECT_GE(loading, 10);
}

TEST(TablesTest, RunningValueOfThePlanIsTheRecursionsValueBitForBit) {
  int loading = 0;
  for (const RepositoryModel& model : repositoryModels()) {
    SCOPED_TRACE(model.name);
    const ModelStudy study = studyModel(model.bytes);
    if (!study.loads()) continue;
    ++loading;
    const Model& solved = study.model();
    ASSERT_EQ(study.cashFlowError, 0);
    EXPECT_TRUE(study.cashFlowsReproduceTables);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(study.cashFlows.value),
              std::bit_cast<std::uint32_t>(solved.presentValue.v[1][1]));
    for (int t = 1; t <= study.path.shownPeriods; ++t) {
      const PeriodCashFlow& flow = study.cashFlows.periods[static_cast<std::size_t>(t - 1)];
      EXPECT_EQ(flow.state, study.path.states[static_cast<std::size_t>(t - 1)]);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(flow.value),
                std::bit_cast<std::uint32_t>(solved.presentValue.v[t][flow.state]))
          << "period " << t;
    }
  }
  EXPECT_GE(loading, 10);
}

TEST(TablesTest, PathIntoTheSentinelEndsWhereTheReportsPathEnds) {
  for (const RepositoryModel& model : repositoryModels()) {
    if (model.name != "tests/golden/path-into-sentinel") continue;
    const ModelStudy study = studyModel(model.bytes);
    ASSERT_TRUE(study.loads());
    // Period 1 enters, period 2's state has no move above -999999, period 3
    // has no row in the report.
    EXPECT_EQ(study.path.shownPeriods, 2);
    ASSERT_EQ(study.plan.size(), 1u);
    EXPECT_EQ(study.plan[0].period, 1);
    EXPECT_TRUE(study.cashFlows.periods[1].noMoveValue);
    EXPECT_EQ(study.cashFlows.periods[1].value, -999999.0f);
    return;
  }
  FAIL() << "the golden case path-into-sentinel is missing";
}

}  // namespace
}  // namespace voran::testing
