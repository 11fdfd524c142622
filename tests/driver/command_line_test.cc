// voran's command line, on the real program: --help, -h and --version print
// and touch no file; any other argument is refused with the usage status
// before anything happens, so a model and an earlier report beside it stay
// exactly as they were.
#include "driver/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/repository_models.h"
#include "voran_version.h"

namespace voran::testing {
namespace {

// The usage status documented in the README and the manual pages.
constexpr int kDocumentedUsageStatus = 3;

struct FileState {
  std::string bytes;
  timespec modified{};
};

FileState stateOf(const std::string& path) {
  FileState state;
  state.bytes = readFile(path);
  struct stat info;
  if (stat(path.c_str(), &info) == 0) state.modified = info.st_mtim;
  return state;
}

struct ArgumentCase {
  std::vector<std::string> arguments;
  int exitStatus;
  std::string standardOutputStart;  // the output begins with this
  std::string standardErrorStart;
};

TEST(CommandLineTest, ArgumentsOtherThanARunTouchNoFile) {
  const std::string usage = "usage: voran [--help | --version | --]\n";
  const std::string noFileName =
      "voran: takes no file name: it always reads VRIN.txt of the current directory\n" + usage;
  const ArgumentCase cases[] = {
      {{"--help"}, 0, usage, ""},
      {{"-h"}, 0, usage, ""},
      {{"--version"}, 0, "voran ", ""},
      {{"junk"}, kDocumentedUsageStatus, "", noFileName},
      {{"VRIN.txt"}, kDocumentedUsageStatus, "", noFileName},
      {{""}, kDocumentedUsageStatus, "", noFileName},
      {{"--HELP"}, kDocumentedUsageStatus, "", "voran: unknown option --HELP\n" + usage},
      // After "--" everything is an operand, and voran takes none.
      {{"--", "--help"}, kDocumentedUsageStatus, "", noFileName},
      {{"--", "VRIN.txt"}, kDocumentedUsageStatus, "", noFileName},
      {{"--", "--"}, kDocumentedUsageStatus, "", noFileName},
      {{"--", "a", "b"},
       kDocumentedUsageStatus,
       "",
       "voran: takes at most one argument, --help or --version\n" + usage},
      {{"-"}, kDocumentedUsageStatus, "", "voran: unknown option -\n" + usage},
      {{"--help", "junk"},
       kDocumentedUsageStatus,
       "",
       "voran: takes at most one argument, --help or --version\n" + usage},
      {{"--version", "--help"},
       kDocumentedUsageStatus,
       "",
       "voran: takes at most one argument, --help or --version\n" + usage},
  };
  const std::string model =
      readFile(std::string(VORAN_SOURCE_DIR) + "/examples/two-partial-states/VRIN.txt");
  ASSERT_FALSE(model.empty());
  for (const ArgumentCase& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += " '" + argument + "'";
    SCOPED_TRACE("voran" + shown);
    ScratchDir dir;
    writeFile(dir.file("VRIN.txt"), model);
    writeFile(dir.file("VROut.txt"), "an earlier report\r\n");
    const FileState modelBefore = stateOf(dir.file("VRIN.txt"));
    const FileState reportBefore = stateOf(dir.file("VROut.txt"));

    const ProcessResult run = runProgram(VORAN_BINARY, c.arguments, dir.path);
    EXPECT_EQ(run.exitStatus, c.exitStatus);
    EXPECT_EQ(run.standardOutput.rfind(c.standardOutputStart, 0), 0u) << run.standardOutput;
    EXPECT_EQ(run.standardError.rfind(c.standardErrorStart, 0), 0u) << run.standardError;
    // Help and version go to standard output alone, a usage error to
    // standard error alone.
    EXPECT_EQ(c.exitStatus == 0 ? run.standardError : run.standardOutput, "");

    const FileState modelAfter = stateOf(dir.file("VRIN.txt"));
    const FileState reportAfter = stateOf(dir.file("VROut.txt"));
    EXPECT_EQ(modelAfter.bytes, modelBefore.bytes);
    EXPECT_EQ(reportAfter.bytes, reportBefore.bytes);
    EXPECT_EQ(reportAfter.modified.tv_sec, reportBefore.modified.tv_sec);
    EXPECT_EQ(reportAfter.modified.tv_nsec, reportBefore.modified.tv_nsec);
    EXPECT_EQ(filesIn(dir.path), (std::vector<std::string>{"VRIN.txt", "VROut.txt"}));
  }
}

// The same folder with no argument, or with only "--", is a run: the earlier
// report is replaced.
TEST(CommandLineTest, NoArgumentRunsTheModel) {
  const std::string example = std::string(VORAN_SOURCE_DIR) + "/examples/two-partial-states";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"--"}}) {
    SCOPED_TRACE(arguments.size());
    ScratchDir dir;
    writeFile(dir.file("VRIN.txt"), readFile(example + "/VRIN.txt"));
    writeFile(dir.file("VROut.txt"), "an earlier report\r\n");
    const ProcessResult run = runProgram(VORAN_BINARY, arguments, dir.path);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(readFile(dir.file("VROut.txt")), readFile(example + "/VROut.txt"));
  }
}

// A text that cannot be written is never a success: a full device gives the
// number a report write on a full disk gives, and the reason is said.
TEST(CommandLineTest, HelpOrVersionThatCannotBeWrittenIsDiskFull) {
  if (runsUnderEmulator())
    GTEST_SKIP() << "the test starts the program through a program of the build machine (a shell, "
                    "env or unshare), which cannot start it under the emulator";
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    ScratchDir dir;
    const ProcessResult run = runProgram(
        "/bin/sh", {"-c", "exec \"$0\" \"$1\" >/dev/full", VORAN_BINARY, option}, dir.path);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitStatus, kErrorDiskFull);
    EXPECT_EQ(run.standardError, "voran: cannot write the text: No space left on device\n");
    EXPECT_EQ(filesIn(dir.path), std::vector<std::string>{});
  }
}

TEST(CommandLineTest, HelpNamesTheFilesAndEveryKindOfExitStatus) {
  ScratchDir dir;
  const std::string help = runProgram(VORAN_BINARY, {"--help"}, dir.path).standardOutput;
  for (const char* needed : {"VRIN.txt", "VROut.txt", "Exit status", "voran-check", "voran-study",
                             "man voran", "man voran-study", "2>"}) {
    EXPECT_NE(help.find(needed), std::string::npos) << needed << " missing from\n" << help;
  }
  EXPECT_NE(help.find("  " + std::to_string(kDocumentedUsageStatus) + "      usage error"),
            std::string::npos)
      << help;
}

TEST(CommandLineTest, BothToolsShowTheSameVersion) {
  ScratchDir dir;
  const ProcessResult voran = runProgram(VORAN_BINARY, {"--version"}, dir.path);
  const ProcessResult check = runProgram(VORAN_CHECK_BINARY, {"--version"}, dir.path);
  // The version of project() in CMakeLists.txt.
  EXPECT_EQ(voran.standardOutput, "voran " VORAN_VERSION "\n");
  EXPECT_EQ(voran.exitStatus, 0);
  EXPECT_EQ(check.standardOutput, "voran-check " VORAN_VERSION "\n");
  EXPECT_EQ(check.exitStatus, 0);
  EXPECT_EQ(filesIn(dir.path), std::vector<std::string>{});
}

// The usage status can be confused with no way a run of voran ends.
TEST(CommandLineTest, UsageStatusIsNoRunExitStatus) {
  EXPECT_EQ(kUsageExit, kDocumentedUsageStatus);
  EXPECT_FALSE(isRunExitStatus(kUsageExit));
  EXPECT_TRUE(isRunExitStatus(0));
  EXPECT_TRUE(isRunExitStatus(7));
  EXPECT_TRUE(isRunExitStatus(53));
  EXPECT_TRUE(isRunExitStatus(242));
}

}  // namespace
}  // namespace voran::testing
