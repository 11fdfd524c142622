// Running a child on Windows: found on PATH as NAME.exe in absolute entries
// only, its input fed and its output read through pipes larger than a pipe
// holds, and every way of ending told apart. The children are one helper
// program (tests/tools/child_modes.cc) started under the name of what it is
// to do.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "sweep/child_process.h"

namespace voran {
namespace {

std::string helper() { return VORAN_CHILD_MODES; }

struct Folder {
  std::filesystem::path path;
  Folder() {
    path = std::filesystem::temp_directory_path() /
           ("voran-child-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

TEST(ChildProcessWindowsTest, ProgramsAreFoundOnlyInAbsoluteEntriesAsExeFiles) {
  Folder dir;
  const std::filesystem::path with = dir.path / "with";
  const std::filesystem::path folderNamed = dir.path / "folder";
  std::filesystem::create_directories(with);
  std::filesystem::create_directories(folderNamed / "gnuplot.exe");
  std::filesystem::copy_file(helper(), with / "gnuplot.exe");
  const std::string found = (with / "gnuplot.exe").string();
  const std::string withText = with.string();
  const struct {
    std::string path;
    std::string expected;
  } cases[] = {
      {withText, found},
      {withText + "\\", found},
      {folderNamed.string() + ";" + withText, found},
      {"\"" + withText + "\"", found},
      {";relative;" + withText, found},
      // A folder of that name is no program; relative and empty entries are
      // never searched, nor is the current folder.
      {folderNamed.string(), ""},
      {"", ""},
      {"with", ""},
      {".", ""},
  };
  std::error_code error;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path, error);
  ASSERT_FALSE(error);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(findProgram("gnuplot", c.path.c_str()), c.expected);
  }
  std::filesystem::current_path(previous, error);
}

TEST(ChildProcessWindowsTest, InputInOutputBackAndEveryWayOfEnding) {
  const std::string big(3 << 20, 'x');  // more than a pipe holds, both ways
  const struct {
    const char* name;
    std::string program;
    std::string input;
    ChildOutcome outcome;
    int exitStatus;
    std::string output;
  } cases[] = {
      {"copy", helper(), big, ChildOutcome::kExited, 0, big},
      {"copy", helper(), "", ChildOutcome::kExited, 0, ""},
      {"fails", helper(), big, ChildOutcome::kExited, 3, ""},
      {"hangs", helper(), "x", ChildOutcome::kTimedOut, 0, ""},
      {"closes", helper(), "x", ChildOutcome::kTimedOut, 0, ""},
      {"floods", helper(), "", ChildOutcome::kOutputTooLarge, 0, ""},
      {"crashes", helper(), "", ChildOutcome::kKilled, 0, ""},
      {"missing", helper() + ".missing", "", ChildOutcome::kCannotStart, 0, ""},
      // The name arrives as it was given, through the command line's quoting.
      {"a name, with spaces \\ and\\backslashes", helper(), "", ChildOutcome::kExited, 0,
       "a name, with spaces \\ and\\backslashes"},
      // A quote would end the name early: such a name is refused.
      {"a \"quoted\" name", helper(), "", ChildOutcome::kCannotStart, 0, ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const auto start = std::chrono::steady_clock::now();
    const ChildResult result =
        runChild(test.program, test.name, test.input, ChildLimits{2, 8 << 20});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(result.outcome, test.outcome);
    EXPECT_EQ(result.exitStatus, test.exitStatus);
    EXPECT_TRUE(result.output == test.output) << result.output.size() << " bytes";
    EXPECT_LT(seconds, 10);
    if (test.outcome == ChildOutcome::kCannotStart) {
      EXPECT_NE(result.startError, 0);
    }
  }
}

}  // namespace
}  // namespace voran
