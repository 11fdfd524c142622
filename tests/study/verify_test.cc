// Comparing reports: every differing field named by its period, state and
// column, the credit lines ignored, lines and line ends that differ listed.
#include "study/verify.h"

#include <gtest/gtest.h>

#include "driver/run.h"
#include "support/model_fixture.h"

namespace voran::testing {
namespace {

std::string exampleReport() { return runModelBytes(crlfLines(exampleModelLines())).report; }

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(VerifyTest, IdenticalReportsAndOtherCreditLinesHaveNoDifference) {
  const std::string report = exampleReport();
  EXPECT_TRUE(compareReports(report, report).empty());
  const std::string otherCredits =
      replaced(replaced(report, "Staged entry of partial states", "Written by someone else"),
               "in time by dynamic", "long ago, dynamic");
  EXPECT_TRUE(compareReports(otherCredits, report).empty());
}

TEST(VerifyTest, EachDifferenceIsNamedByPeriodStateAndColumn) {
  const std::string report = exampleReport();
  struct Case {
    const char* from;
    const char* to;
    const char* described;
  };
  const Case cases[] = {
      {"   1      3918.   3      1    0     0 0", "   1      3919.   3      1    0     0 0",
       "line 11, period 1, state 1, E(PV): old \"3919.\", new \"3918.\""},
      {"   3      4393.   4      2    1     1 0", "   3      4393.   4      2    2     1 0",
       "line 16, period 2, state 3, CVIA: old \"2\", new \"1\""},
      {"   4      2396.   4                 1 1", "   4      2396.   4                 1 0",
       "line 26, period 4, state 4, partial state 2: old \"0\", new \"1\""},
      // An overflow form widens its field; the next columns are still found.
      {"   4      1168.   4 ", "   4%12345678901.   4 ",
       "line 31, period 5, state 4, E(PV): old \"%12345678901.\", new \"1168.\""},
      {"OPTIMAL TIME AND", "OPTIMAL TIME ND", "line 6, line: old \"OPTIMAL TIME ND"},
      {" t =   3", " t =   4", "line 18, period 3, line: old \" t =   4\", new \" t =   3\""},
  };
  for (const Case& c : cases) {
    const std::vector<ReportDifference> differences =
        compareReports(replaced(report, c.from, c.to), report);
    ASSERT_EQ(differences.size(), 1u) << c.from;
    EXPECT_EQ(describeDifference(differences[0]).rfind(c.described, 0), 0u)
        << describeDifference(differences[0]);
  }
}

TEST(VerifyTest, MissingLinesAndOtherLineEndsAreDifferences) {
  const std::string report = exampleReport();
  const std::string shorter = report.substr(0, report.rfind("   4      1168."));
  const std::vector<ReportDifference> missing = compareReports(shorter, report);
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(
      describeDifference(missing[0]),
      "line 31, period 5, state 4, line: old (none), new \"   4      1168.   4                 "
      "1 1\"");

  std::string lineFeeds;
  for (const char c : report) {
    if (c != '\r') lineFeeds += c;
  }
  const std::vector<ReportDifference> ends = compareReports(lineFeeds, report);
  ASSERT_FALSE(ends.empty());
  EXPECT_EQ(describeDifference(ends[0]), "line 1, line end: old \"LF\", new \"CR LF\"");

  // A report of a run that stops early: the banner only.
  const std::string banner = report.substr(0, kReportBanner.size());
  EXPECT_EQ(banner, kReportBanner);
  // Lines 5 to 31 are only in the old report.
  EXPECT_EQ(compareReports(report, banner).size(), 27u);
}

// The credit lines may say anything, but they are lines like the others:
// a report cut within them, or one of them ended by LF alone, differs.
TEST(VerifyTest, CreditLinesAreComparedForPresenceAndLineEnd) {
  const std::string report = exampleReport();
  const std::vector<ReportLine> lines = splitReportLines(report);
  ASSERT_GE(lines.size(), 4u);
  const std::string firstTwo = report.substr(0, report.find("\r\n", report.find("\r\n") + 2) + 2);
  const std::vector<ReportDifference> cut = compareReports(firstTwo, report);
  ASSERT_GE(cut.size(), 2u);
  EXPECT_EQ(describeDifference(cut[0]).rfind("line 3, line: old (none), new \"", 0), 0u)
      << describeDifference(cut[0]);
  EXPECT_EQ(describeDifference(cut[1]).rfind("line 4, line: old (none), new \"", 0), 0u);
  // The banner is four lines: a run stopped after it leaves all four.
  const std::string banner = report.substr(0, kReportBanner.size());
  EXPECT_TRUE(compareReports(banner.substr(0, firstTwo.size()), banner).size() == 2u);
  EXPECT_TRUE(compareReports(banner, banner).empty());

  for (const int line : {3, 4}) {
    SCOPED_TRACE(line);
    std::string lineFeed = report;
    std::size_t end = 0;
    for (int k = 0; k < line; ++k) end = lineFeed.find("\r\n", end) + 2;
    lineFeed.erase(end - 2, 1);
    const std::vector<ReportDifference> ends = compareReports(lineFeed, report);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(describeDifference(ends[0]),
              "line " + std::to_string(line) + ", line end: old \"LF\", new \"CR LF\"");
  }
}

}  // namespace
}  // namespace voran::testing
