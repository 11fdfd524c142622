// Faults of the file system around a whole run of the real program: a full
// disk under the report, names taken by directories, a model file that cannot
// be read, an endless model file, and an earlier report longer than the new
// one. Each run must stop with its numbered error and leave the files as a
// stopped run leaves them, or end normally with a report of its own bytes
// only.
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdio>
#include <string>
#include <vector>

#include "support/model_fixture.h"
#include "support/process.h"

namespace voran::testing {
namespace {

std::string exampleModel() { return crlfLines(exampleModelLines()); }

// Windows has no symbolic links a test can plant, no devices in its folders
// and no file that can be written but not read.
#ifdef _WIN32
#define VORAN_SKIP_ON_WINDOWS(reason) GTEST_SKIP() << "Windows has " reason
#else
#define VORAN_SKIP_ON_WINDOWS(reason)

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
#endif

// Names taken by directories and devices, as one table: what stands under
// the report's and the model's names, and what a run must leave there.
TEST(FileSystemTest, NamesTakenByDirectoriesAndDevices) {
  VORAN_SKIP_ON_WINDOWS("no symbolic links to devices planted by a test");
#ifndef _WIN32
  enum class Entry { kNone, kEarlierReport, kExample, kTitleOnly, kDirectory, kFull, kNull };
  const struct Case {
    const char* name;
    const char* reportName;  // the report's entry, named as it is made
    Entry report;
    Entry model;  // always named VRIN.txt
    int exitStatus;
    const char* message;
  } cases[] = {
      // No model file: had the model been opened, the error would be 53.
      {"report name taken by a directory", "VROut.txt", Entry::kDirectory, Entry::kNone, 75,
       "\nError 75 at pgm-ctr: 101"},
      // Matched without regard to case: the directory "vrout.txt" is the
      // report, and the model there is never opened.
      {"report name taken by a directory in another case", "vrout.txt", Entry::kDirectory,
       Entry::kExample, 75, "\nError 75 at pgm-ctr: 101"},
      {"model name taken by a directory", "VROut.txt", Entry::kEarlierReport, Entry::kDirectory, 75,
       "\nError 75 at pgm-ctr: 102"},
      // The report is opened on the full device, but the load stops (62)
      // before the first write: the full disk is never noticed. (A report on
      // a full disk that is written to: tests/report/report_writer_test.cc.)
      {"report on a full disk, the model fails", "VROut.txt", Entry::kFull, Entry::kTitleOnly, 62,
       "\nError 62 at pgm-ctr: 202"},
      // Closing sets the length of a regular file only: a device has none
      // to set, and a complete run into it is no failure.
      {"report on a device", "VROut.txt", Entry::kNull, Entry::kExample, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const char* device = c.report == Entry::kFull   ? "/dev/full"
                         : c.report == Entry::kNull ? "/dev/null"
                                                    : nullptr;
    if (device != nullptr && !deviceUsable(device, W_OK)) {
      std::printf("%s: skipped, %s cannot be opened by this user here\n", c.name, device);
      continue;
    }
    ScratchDir dir;
    const std::string report = dir.file(c.reportName);
    const std::string model = dir.file("VRIN.txt");
    const auto make = [](const std::string& path, Entry entry) {
      switch (entry) {
        case Entry::kNone:
          break;
        case Entry::kEarlierReport:
          writeFile(path, "an earlier report\r\n");
          break;
        case Entry::kExample:
          writeFile(path, exampleModel());
          break;
        case Entry::kTitleOnly:
          writeFile(path, "title only\r\n");
          break;
        case Entry::kDirectory:
          ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
          break;
        case Entry::kFull:
          ASSERT_EQ(symlink("/dev/full", path.c_str()), 0);
          break;
        case Entry::kNull:
          ASSERT_EQ(symlink("/dev/null", path.c_str()), 0);
          break;
      }
    };
    make(report, c.report);
    make(model, c.model);
    const ProcessResult run = runVoran(dir.path);
    EXPECT_EQ(run.exitStatus, c.exitStatus);
    EXPECT_EQ(run.standardError, c.message);
    EXPECT_EQ(run.standardOutput, "");
    // What stands under the names afterwards.
    switch (c.report) {
      case Entry::kDirectory:
        EXPECT_TRUE(isDirectory(report));
        // Nothing is created under the name as the run spells it.
        if (std::string(c.reportName) != "VROut.txt") {
          EXPECT_FALSE(fileExists(dir.file("VROut.txt")));
        }
        break;
      case Entry::kFull:
        EXPECT_EQ(symlinkTarget(report), "/dev/full");
        break;
      case Entry::kNull:
        EXPECT_EQ(symlinkTarget(report), "/dev/null");
        break;
      default:
        // A stop while opening the model or loading it empties the report.
        EXPECT_EQ(readFile(report), "");
        break;
    }
    if (c.model == Entry::kDirectory) {
      EXPECT_TRUE(isDirectory(model));
    }
    if (c.model == Entry::kExample) {
      EXPECT_EQ(readFile(model), exampleModel());
    }
  }
#endif
}

TEST(FileSystemTest, UnreadableModelFileStopsWith75AndAnEmptyReport) {
  VORAN_SKIP_ON_WINDOWS("no file that can be written but not read");
#ifndef _WIN32
  if (geteuid() == 0) GTEST_SKIP() << "root reads a file without read permission";
  ScratchDir dir;
  writeFile(dir.file("VROut.txt"), "an earlier report\r\n");
  writeFile(dir.file("VRIN.txt"), exampleModel());
  ASSERT_EQ(chmod(dir.file("VRIN.txt").c_str(), 0200), 0);
  const ProcessResult run = runVoran(dir.path);
  EXPECT_EQ(run.exitStatus, 75);
  EXPECT_EQ(run.standardError, "\nError 75 at pgm-ctr: 102");
  EXPECT_EQ(readFile(dir.file("VROut.txt")), "");
#endif
}

TEST(FileSystemTest, EndlessModelFileStopsWith15InTheTitle) {
  VORAN_SKIP_ON_WINDOWS("no endless device (/dev/zero) to link the model file to");
#ifndef _WIN32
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
#endif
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
