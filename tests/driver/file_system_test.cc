// Faults of the file system around a whole run of the real program: a full
// disk under the report, names taken by directories, a model file that cannot
// be read, an endless model file, and an earlier report longer than the new
// one. Each run must stop with its numbered error and leave the files as a
// stopped run leaves them, or end normally with a report of its own bytes
// only.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/model_fixture.h"
#include "support/process.h"

namespace voran::testing {
namespace {

std::string exampleModel() { return crlfLines(exampleModelLines()); }

std::string symlinkTarget(const std::string& path) {
  char buffer[256];
  const ssize_t length = readlink(path.c_str(), buffer, sizeof buffer);
  return length < 0 ? "" : std::string(buffer, static_cast<std::size_t>(length));
}

// A device the test user may not open in a sandbox; a normal machine lets
// everyone read and write it.
bool deviceUsable(const char* path, int mode) { return access(path, mode) == 0; }

bool isDirectory(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A report on a full disk that is written to stops with 61 at the first
// banner line: tests/report/report_writer_test.cc.
TEST(FileSystemTest, ReportOnAFullDiskIsNeverWrittenWhenTheModelFails) {
  if (!deviceUsable("/dev/full", W_OK))
    GTEST_SKIP() << "/dev/full cannot be opened by this user here";
  // The report is opened on the full device, but the load stops (62) before
  // the first write: the full disk is never noticed.
  ScratchDir dir;
  writeFile(dir.file("VRIN.txt"), "title only\r\n");
  ASSERT_EQ(symlink("/dev/full", dir.file("VROut.txt").c_str()), 0);
  const ProcessResult run = runVoran(dir.path);
  EXPECT_EQ(run.exitStatus, 62);
  EXPECT_EQ(run.standardError, "\nError 62 at pgm-ctr: 202");
  EXPECT_EQ(symlinkTarget(dir.file("VROut.txt")), "/dev/full");
}

TEST(FileSystemTest, ReportOnADeviceEndsNormally) {
  if (!deviceUsable("/dev/null", W_OK)) GTEST_SKIP() << "/dev/null cannot be opened here";
  // Closing sets the length of a regular file only: a device has none to
  // set, and a complete run into it is no failure.
  ScratchDir dir;
  writeFile(dir.file("VRIN.txt"), exampleModel());
  ASSERT_EQ(symlink("/dev/null", dir.file("VROut.txt").c_str()), 0);
  const ProcessResult run = runVoran(dir.path);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardError, "");
  EXPECT_EQ(symlinkTarget(dir.file("VROut.txt")), "/dev/null");
}

TEST(FileSystemTest, ReportNameTakenByADirectoryInAnotherCaseStopsWith75) {
  // The report's name is matched without regard to case, so the directory
  // "vrout.txt" is the report; the model is there and is never opened.
  ScratchDir dir;
  writeFile(dir.file("VRIN.txt"), exampleModel());
  ASSERT_EQ(mkdir(dir.file("vrout.txt").c_str(), 0755), 0);
  const ProcessResult run = runVoran(dir.path);
  EXPECT_EQ(run.exitStatus, 75);
  EXPECT_EQ(run.standardError, "\nError 75 at pgm-ctr: 101");
  EXPECT_TRUE(isDirectory(dir.file("vrout.txt")));
  EXPECT_FALSE(fileExists(dir.file("VROut.txt")));
  EXPECT_EQ(readFile(dir.file("VRIN.txt")), exampleModel());
}

TEST(FileSystemTest, ModelNameTakenByADirectoryStopsWith75AndAnEmptyReport) {
  ScratchDir dir;
  writeFile(dir.file("VROut.txt"), "an earlier report\r\n");
  ASSERT_EQ(mkdir(dir.file("VRIN.txt").c_str(), 0755), 0);
  const ProcessResult run = runVoran(dir.path);
  EXPECT_EQ(run.exitStatus, 75);
  EXPECT_EQ(run.standardError, "\nError 75 at pgm-ctr: 102");
  EXPECT_TRUE(fileExists(dir.file("VROut.txt")));
  EXPECT_EQ(readFile(dir.file("VROut.txt")), "");
  EXPECT_TRUE(isDirectory(dir.file("VRIN.txt")));
}

TEST(FileSystemTest, UnreadableModelFileStopsWith75AndAnEmptyReport) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads a file without read permission";
  ScratchDir dir;
  writeFile(dir.file("VROut.txt"), "an earlier report\r\n");
  writeFile(dir.file("VRIN.txt"), exampleModel());
  ASSERT_EQ(chmod(dir.file("VRIN.txt").c_str(), 0200), 0);
  const ProcessResult run = runVoran(dir.path);
  EXPECT_EQ(run.exitStatus, 75);
  EXPECT_EQ(run.standardError, "\nError 75 at pgm-ctr: 102");
  EXPECT_EQ(readFile(dir.file("VROut.txt")), "");
}

TEST(FileSystemTest, EndlessModelFileStopsWith15InTheTitle) {
  if (!deviceUsable("/dev/zero", R_OK))
    GTEST_SKIP() << "/dev/zero cannot be opened by this user here";
  // A device that never ends: the title takes zero bytes until it is over
  // its limit.
  ScratchDir dir;
  ASSERT_EQ(symlink("/dev/zero", dir.file("VRIN.txt").c_str()), 0);
  const ProcessResult run = runVoran(dir.path);
  EXPECT_EQ(run.exitStatus, 15);
  EXPECT_EQ(run.standardError, "\nError 15 at pgm-ctr: 201");
  EXPECT_EQ(readFile(dir.file("VROut.txt")), "");
  EXPECT_LT(run.seconds, 1.0 * timeScale());
}

// An earlier report far longer than what the new run writes: the report file
// holds the new bytes only, the same as in a directory that had no report.
struct EarlierReportCase {
  const char* name;
  std::string model;
  int exitStatus;
};

TEST(FileSystemTest, LongerEarlierReportIsCutWithNoStaleTail) {
  std::vector<std::string> longHorizon = exampleModelLines();
  longHorizon[3] = "26 periods";  // beyond the table: 9 after the banner
  const EarlierReportCase cases[] = {
      {"normal end", exampleModel(), 0},
      {"stopped while loading", "title only\r\n", 62},
      {"stopped after the banner", crlfLines(longHorizon), 9},
  };
  const std::string earlier(200000, '~');  // a byte no report holds
  for (const EarlierReportCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir fresh;
    writeFile(fresh.file("VRIN.txt"), c.model);
    ASSERT_EQ(runVoran(fresh.path).exitStatus, c.exitStatus);
    const std::string expected = readFile(fresh.file("VROut.txt"));

    ScratchDir dir;
    writeFile(dir.file("VRIN.txt"), c.model);
    writeFile(dir.file("VROut.txt"), earlier);
    const ProcessResult run = runVoran(dir.path);
    EXPECT_EQ(run.exitStatus, c.exitStatus);
    const std::string report = readFile(dir.file("VROut.txt"));
    EXPECT_EQ(report, expected);
    EXPECT_EQ(report.find('~'), std::string::npos);
    if (c.exitStatus == 9) {
      EXPECT_EQ(report, kReportBanner);
    }
    if (c.exitStatus == 62) {
      EXPECT_EQ(report, "");
    }
  }
}

}  // namespace
}  // namespace voran::testing
