// Whole runs of the real program in a scratch directory: what the files hold
// afterwards, the console message and the exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "runtime/file_calls.h"
#include "support/model_fixture.h"
#include "support/process.h"

namespace voran::testing {
namespace {

TEST(RunTest, MissingModelFileStopsWith53AndEmptiesTheReport) {
  ScratchDir dir;
  writeFile(dir.file("VROut.txt"), "an earlier report\r\n");
  const ProcessResult run = runVoran(dir.path);
  EXPECT_EQ(run.exitStatus, 53);
  EXPECT_EQ(run.standardError, "\nError 53 at pgm-ctr: 102");
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_TRUE(fileExists(dir.file("VROut.txt")));
  EXPECT_EQ(readFile(dir.file("VROut.txt")), "");
}

TEST(RunTest, NamesAreMatchedWithoutRegardToCase) {
  ScratchDir dir;
  writeFile(dir.file("vrout.TXT"), "old");
  // An empty model file: the first field meets the end of the data.
  writeFile(dir.file("vrin.txt"), "");
  const ProcessResult run = runVoran(dir.path);
  EXPECT_EQ(run.exitStatus, 62);
  EXPECT_EQ(readFile(dir.file("vrout.TXT")), "");
  // No second report beside it, under the name as the run spells it (on a
  // file system that matches names without regard to case, that name finds
  // the first one: the listing tells).
  for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
    EXPECT_NE(entry.path().filename().string(), "VROut.txt");
  }
}

TEST(RunTest, ReadOnlyReportStopsWith75AndKeepsTheOldReport) {
  if (mayWriteReadOnlyFiles()) GTEST_SKIP() << "this user may write a read-only file";
  ScratchDir dir;
  writeFile(dir.file("VROut.txt"), "old report");
  chmod(dir.file("VROut.txt").c_str(), 0444);
  const ProcessResult run = runVoran(dir.path);
  EXPECT_EQ(run.exitStatus, 75);
  EXPECT_EQ(readFile(dir.file("VROut.txt")), "old report");
}

TEST(RunTest, ReportLockedByAnotherRunStopsWith70AndIsLeftAsItWas) {
  // The lock another run holds, taken here with the system's own file
  // calls: the run started meanwhile must neither cut nor write the report.
  const std::string model = crlfLines(exampleModelLines());
  ScratchDir alone;
  writeFile(alone.file("VRIN.txt"), model);
  ASSERT_EQ(runVoran(alone.path).exitStatus, 0);
  const std::string full = readFile(alone.file("VROut.txt"));

  ScratchDir dir;
  const std::string earlier = "an earlier report, still being written\r\n";
  writeFile(dir.file("VRIN.txt"), model);
  writeFile(dir.file("VROut.txt"), earlier);
  const FileCalls& system = kSystemFileCalls;
  const int held = system.open(nullptr, dir.file("VROut.txt").c_str(), FileAccess::kWrite);
  ASSERT_GE(held, 0);
  ASSERT_EQ(system.lock(nullptr, held), 0);
  const ProcessResult locked = runVoran(dir.path);
  EXPECT_EQ(locked.exitStatus, 70);
  EXPECT_EQ(locked.standardError, "\nError 70 at pgm-ctr: 101");
  EXPECT_EQ(system.close(nullptr, held), 0);
  EXPECT_EQ(readFile(dir.file("VROut.txt")), earlier);
  // Once the other run has closed it, the report is this run's.
  const ProcessResult free = runVoran(dir.path);
  EXPECT_EQ(free.exitStatus, 0);
  EXPECT_EQ(readFile(dir.file("VROut.txt")), full);
}

// What the report holds after a run that stopped or ended.
enum class Left { kEmpty, kBanner, kComplete };

struct OutcomeCase {
  const char* name;
  std::size_t line;  // the line of the example model (with T = 25) to replace
  const char* text;  // and its new text
  int extraLines;    // lines of "1 more" added at the end
  int exitStatus;
  Left report;
};

TEST(RunTest, WhatARunLeavesBehind) {
  const std::string& banner = kReportBanner;
  const OutcomeCase cases[] = {
      {"whole model", 0, "Two partial states", 0, 0, Left::kComplete},
      {"one field early", 14, "0", 0, 62, Left::kEmpty},
      {"nine partial states", 2, "9 partial states", 10, 9, Left::kEmpty},
      {"number too large", 9, "1E39 entry cost", 0, 6, Left::kEmpty},
      {"26 periods", 3, "26 periods", 0, 9, Left::kBanner},
      {"discount beyond single precision", 4, "-4 interest rate", 0, 6, Left::kBanner},
      {"discount in the second band", 4, "500 interest rate", 0, 6, Left::kBanner},
      {"discount in the third band", 4, "1000 interest rate", 0, 5, Left::kBanner},
      {"discount below single precision", 4, "8 interest rate", 0, 0, Left::kComplete},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = exampleModelLines();
    lines[3] = "25 periods";
    lines[c.line] = c.text;
    lines.insert(lines.end(), static_cast<std::size_t>(c.extraLines), "1 more");
    ScratchDir dir;
    const std::string model = crlfLines(lines);
    writeFile(dir.file("VRIN.txt"), model);
    const ProcessResult run = runVoran(dir.path);
    EXPECT_EQ(run.exitStatus, c.exitStatus);
    EXPECT_EQ(run.standardOutput, "");
    const std::string report = readFile(dir.file("VROut.txt"));
    switch (c.report) {
      case Left::kEmpty:
        EXPECT_EQ(report, "");
        break;
      case Left::kBanner:
        EXPECT_EQ(report, banner);
        break;
      case Left::kComplete:
        EXPECT_EQ(report.compare(0, banner.size(), banner), 0);
        EXPECT_NE(report.find(" t =  25\r\n"), std::string::npos);
        EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
        EXPECT_EQ(run.standardError, "");
        break;
    }
    if (c.exitStatus != 0) {
      EXPECT_EQ(
          run.standardError.rfind("\nError " + std::to_string(c.exitStatus) + " at pgm-ctr: ", 0),
          0u)
          << run.standardError;
    }
    EXPECT_EQ(readFile(dir.file("VRIN.txt")), model);
  }
}

}  // namespace
}  // namespace voran::testing
