// Generated model files, whole and damaged, each run through the real program
// in a scratch directory. Whatever the damage, a run ends within a second,
// normally or with one numbered error, and leaves a report that is either
// complete or exactly what a stopped run leaves. Each run is also repeated in
// this process with the model in memory and the report into a string: the
// files the program leaves must hold the same bytes as that run's report, and
// both must end with the same outcome.
#include "support/damaged_models.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run.h"
#include "engine/model.h"
#include "runtime/error_location.h"
#include "support/model_fixture.h"
#include "support/process.h"

namespace voran::testing {
namespace {

const std::string kResultsHeading =
    "\r\n"
    "OPTIMAL TIME AND STATE DEPENDENT DECISIONS AND EXPECTED PRESENT VALUES\r\n";
const std::string kBlockStart = "\r\n t = ";
const std::string kBlockRule = " --------------------------------------------------------\r\n";

std::string printable(std::string_view bytes) {
  std::string out;
  for (const unsigned char c : bytes) {
    if (c >= 32 && c < 127 && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
      out += buffer;
    }
  }
  return out;
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++found;
  }
  return found;
}

// How often a counted loop from 1 by 1 runs up to `limit`.
std::size_t passes(float limit) {
  return limit >= 1 ? static_cast<std::size_t>(std::floor(limit)) : 0;
}

// Every CR of the report is followed by LF and every LF follows a CR; a
// finished report ends with its last line end, a stopped one may stop inside
// a line.
bool crlfLinesOnly(const std::string& text, bool finished) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return !finished || text.empty() || text.ends_with("\r\n");
}

// The complete report of a loaded model: the banner, the heading, one block
// per period, and in each block one row per state (every state) or at most
// the one row of the optimal path.
void expectCompleteReport(const std::string& report, const ModelParameters& p) {
  ASSERT_TRUE(report.starts_with(kReportBanner + kResultsHeading));
  EXPECT_TRUE(crlfLinesOnly(report, true));
  EXPECT_EQ(report.find('\x1a'), std::string::npos);
  const std::size_t periods = passes(p.horizon);
  EXPECT_EQ(count(report, kBlockStart), periods);
  EXPECT_EQ(count(report, kBlockRule), periods);
  const std::size_t lines = count(report, "\r\n");
  // Banner 4 lines, heading 2, every block a blank line, "t =", columns, rule.
  const std::size_t frame = 6 + 4 * periods;
  ASSERT_GE(lines, frame);
  const std::size_t rows = lines - frame;
  if (p.reportMode == 1) {
    EXPECT_LE(rows, periods);
  } else {
    EXPECT_EQ(rows, periods * passes(p.stateCount));
  }
}

bool inStage(int location, RunStage stage) { return stageOf(location) == stage; }

class DamagedModelsTest : public ::testing::TestWithParam<int> {};

TEST_P(DamagedModelsTest, EveryRunEndsWithACompleteOrAStoppedReport) {
  const BaseModel base = baseModels()[static_cast<std::size_t>(GetParam())];
  // The same damaged files on every run of the test.
  std::mt19937 random(20240601u + static_cast<unsigned>(GetParam()));
  std::vector<std::string> models = {base.bytes};
  for (int k = 0; k < base.damagedCopies; ++k) models.push_back(damagedModel(base.bytes, random));

  int completed = 0;
  for (std::size_t k = 0; k < models.size(); ++k) {
    const std::string& bytes = models[k];
    SCOPED_TRACE(std::string(base.name) + " copy " + std::to_string(k) + ": " + printable(bytes));

    ScratchDir dir;
    writeFile(dir.file("VRIN.txt"), bytes);
    const ProcessResult run = runVoran(dir.path);
    const std::string report = readFile(dir.file("VROut.txt"));
    EXPECT_LT(run.seconds, 1.0 * timeScale());
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(readFile(dir.file("VRIN.txt")), bytes);  // the model stays unchanged

    // The same run in this process.
    const InMemoryRun inMemory = runModelBytes(bytes);
    const RunOutcome& outcome = inMemory.outcome;
    EXPECT_EQ(run.exitStatus, outcome.exitStatus);
    EXPECT_EQ(report, inMemory.report);

    if (k == 0) {
      EXPECT_EQ(run.exitStatus, 0) << "the undamaged model must run";
    }
    if (run.exitStatus == 0) {
      ++completed;
      EXPECT_EQ(run.standardError, "");
      expectCompleteReport(report, inMemory.model->parameters);
      continue;
    }
    ASSERT_GT(run.exitStatus, 0) << "killed or crashed";
    const int location = outcome.errorLocation;
    EXPECT_EQ(run.standardError, "\nError " + std::to_string(run.exitStatus) +
                                     " at pgm-ctr: " + std::to_string(location));
    if (inStage(location, RunStage::kLoading)) {
      // Stopped while loading: too few fields (62), a text field too long
      // (15), a table bound (9), a number or 2^N too large (6, or 5 for 2^N
      // in the exponential's invalid band). The banner is not written yet.
      EXPECT_TRUE((std::set<int>{5, 6, 9, 15, 62}.contains(run.exitStatus)));
      EXPECT_EQ(report, "");
    } else if (location == errorLocation(Stmt::kOpenModel)) {
      ADD_FAILURE() << "the model file is there and readable";
    } else {
      // Stopped while computing (an arithmetic fault or a table bound): the
      // banner, and in the report stage possibly part of the results.
      EXPECT_TRUE((std::set<int>{5, 6, 9}.contains(run.exitStatus)));
      EXPECT_TRUE(inStage(location, RunStage::kStateEncoding) ||
                  inStage(location, RunStage::kEntryCosts) ||
                  inStage(location, RunStage::kRecursion) || inStage(location, RunStage::kReport));
      EXPECT_TRUE(report.starts_with(kReportBanner));
      EXPECT_TRUE(crlfLinesOnly(report, false));
      if (!inStage(location, RunStage::kReport)) {
        EXPECT_EQ(report, kReportBanner);
      }
    }
  }
  // The damage leaves some runs whole: the check covers both outcomes.
  EXPECT_GT(completed, 0);
}

// The test's name: the base model's name in letters and digits.
std::string baseModelName(const ::testing::TestParamInfo<int>& param) {
  std::string name;
  for (const char c : std::string(baseModels()[static_cast<std::size_t>(param.param)].name)) {
    if (std::isalnum(static_cast<unsigned char>(c))) name.push_back(c);
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(AllBaseModels, DamagedModelsTest,
                         ::testing::Range(0, static_cast<int>(baseModels().size())), baseModelName);

}  // namespace
}  // namespace voran::testing
