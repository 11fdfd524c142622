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

std::vector<int> numberList(const std::string& text) {
  std::vector<int> numbers;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    numbers.push_back(std::stoi(text.substr(start, comma - start)));
    start = comma + 1;
  }
  return numbers;
}

// A CSV record formatted as the report formats its row.
std::string rowAsReport(const std::vector<std::string>& record, int partials) {
  const float state = static_cast<float>(std::stoi(record[1]));
  const float value = std::strtof(record[3].c_str(), nullptr);
  std::string row = formatNumber("####", state) + formatNumber("##########.", value) +
                    formatNumber("####", static_cast<float>(std::stoi(record[4]))) + "    ";
  if (record[5].empty()) {
    row += "        ";
  } else {
    row += formatNumber("###", static_cast<float>(std::stoi(record[5])));
    row += formatNumber("#####", static_cast<float>(std::stoi(record[6])));
  }
  row += "    ";
  const std::vector<int> entered = numberList(record[2]);
  for (int i = 1; i <= partials; ++i) {
    bool in = false;
    for (const int e : entered) in = in || e == i;
    row += formatNumber("##", in ? 1.0f : 0.0f);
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
    const auto records = readCsv(renderTablesCsv(solvedTableRows(*run.model)), problem);
    ASSERT_EQ(problem, "");
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0], (std::vector<std::string>{"period", "state", "entered", "epv",
                                                    "next_state", "dec", "cvia", "on_path"}));
    const bool pathOnly = run.model->parameters.reportMode == 1;
    const int partials = studiedPartialStateCount(*run.model);
    std::vector<std::string> fromCsv;
    for (std::size_t k = 1; k < records.size(); ++k) {
      ASSERT_EQ(records[k].size(), 8u) << "record " << k;
      const int state = std::stoi(records[k][1]);
      const int period = std::stoi(records[k][0]);
      // Every E(PV) text reads back to the very single of the table.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(std::strtof(records[k][3].c_str(), nullptr)),
                std::bit_cast<std::uint32_t>(run.model->presentValue.v[period][state]))
          << "record " << k;
      if (!pathOnly || records[k][7] == "true")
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
