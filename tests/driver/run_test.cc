// Whole runs of the real program in a scratch directory: what the files hold
// afterwards, the console message and the exit status.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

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

TEST(RunTest, ReportNameTakenByADirectoryStopsWith75BeforeTheModelIsOpened) {
  ScratchDir dir;
  ASSERT_EQ(mkdir(dir.file("VROut.txt").c_str(), 0755), 0);
  // No model file: had the model been opened, the error would be 53.
  const ProcessResult run = runVoran(dir.path);
  EXPECT_EQ(run.exitStatus, 75);
  EXPECT_EQ(run.standardError, "\nError 75 at pgm-ctr: 101");
  EXPECT_EQ(run.standardOutput, "");
  struct stat info;
  ASSERT_EQ(stat(dir.file("VROut.txt").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST(RunTest, NamesAreMatchedWithoutRegardToCase) {
  ScratchDir dir;
  writeFile(dir.file("vrout.TXT"), "old");
  // An empty model file: the first field meets the end of the data.
  writeFile(dir.file("vrin.txt"), "");
  const ProcessResult run = runVoran(dir.path);
  EXPECT_EQ(run.exitStatus, 62);
  EXPECT_EQ(readFile(dir.file("vrout.TXT")), "");
  EXPECT_FALSE(fileExists(dir.file("VROut.txt")));
}

TEST(RunTest, ReadOnlyReportStopsWith75AndKeepsTheOldReport) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write a read-only file";
  ScratchDir dir;
  writeFile(dir.file("VROut.txt"), "old report");
  chmod(dir.file("VROut.txt").c_str(), 0444);
  const ProcessResult run = runVoran(dir.path);
  EXPECT_EQ(run.exitStatus, 75);
  EXPECT_EQ(readFile(dir.file("VROut.txt")), "old report");
}

}  // namespace
}  // namespace voran::testing
