// Finding and running a helper program: only absolute PATH entries, never a
// folder or a file that cannot be run, the usual default without PATH; a
// child that hangs or floods is stopped in time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

#include "support/process.h"
#include "sweep/child_process.h"

namespace voran::testing {
namespace {

void writeScript(const std::string& path, const std::string& body, mode_t mode = 0755) {
  writeFile(path, "#!/bin/sh\n" + body);
  ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

TEST(ChildProcessTest, ProgramsAreFoundOnlyInAbsoluteEntriesAsRunnableFiles) {
  ScratchDir dir;
  for (const char* sub : {"a", "b", "c", "d"}) ASSERT_EQ(mkdir(dir.file(sub).c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("a/tool").c_str(), 0755), 0);  // a folder of that name
  writeScript(dir.file("b/tool"), "exit 0\n", 0644);      // not executable
  writeScript(dir.file("c/tool"), "exit 0\n");
  writeScript(dir.file("d/tool"), "exit 0\n");
  const InDirectory inside(dir.path);
  const std::string a = dir.file("a");
  const std::string b = dir.file("b");
  const std::string c = dir.file("c");
  const std::string d = dir.file("d");
  const struct {
    std::string path;
    std::string found;
  } cases[] = {
      {a + ":" + b + ":" + c + ":" + d, c + "/tool"},
      {d + "/:" + c, d + "/tool"},
      {"c:" + d, d + "/tool"},  // a relative entry is skipped
      {":" + d, d + "/tool"},   // so is an empty one (the current folder)
      {"c", ""},
      {"", ""},
      {a + ":" + b, ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE("PATH=" + test.path);
    EXPECT_EQ(findProgram("tool", test.path.c_str()), test.found);
  }
  // Without PATH the usual folders are searched: never the current one.
  writeScript(dir.file("sh"), "exit 0\n");
  const std::string sh = findProgram("sh", nullptr);
  EXPECT_TRUE(sh == "/usr/local/bin/sh" || sh == "/usr/bin/sh" || sh == "/bin/sh") << sh;
  EXPECT_EQ(findProgram("tool", nullptr), "");
}

TEST(ChildProcessTest, InputInOutputBackAndEveryWayOfEnding) {
  ScratchDir dir;
  writeScript(dir.file("copy"), "exec cat\n");
  writeScript(dir.file("fails"), "cat >/dev/null; exit 3\n");
  writeScript(dir.file("hangs"), "exec sleep 1000\n");
  writeScript(dir.file("closes"), "exec >&-; exec sleep 1000\n");
  writeScript(dir.file("floods"), "exec yes\n");
  writeScript(dir.file("killed"), "kill -KILL $$\n");
  const std::string big(3 << 20, 'x');  // more than a pipe holds, both ways
  const struct {
    const char* program;
    std::string input;
    ChildOutcome outcome;
    int exitStatus;
    std::string output;
  } cases[] = {
      {"copy", big, ChildOutcome::kExited, 0, big},
      {"copy", "", ChildOutcome::kExited, 0, ""},
      {"fails", big, ChildOutcome::kExited, 3, ""},
      {"hangs", "x", ChildOutcome::kTimedOut, 0, ""},
      {"closes", "x", ChildOutcome::kTimedOut, 0, ""},
      {"floods", "", ChildOutcome::kOutputTooLarge, 0, ""},
      {"killed", "", ChildOutcome::kKilled, 0, ""},
      {"missing", "", ChildOutcome::kCannotStart, 0, ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.program);
    const auto start = std::chrono::steady_clock::now();
    const ChildResult result =
        runChild(dir.file(test.program), test.program, test.input, ChildLimits{1, 8 << 20});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(result.outcome, test.outcome);
    EXPECT_EQ(result.exitStatus, test.exitStatus);
    EXPECT_TRUE(result.output == test.output) << result.output.size() << " bytes";
    EXPECT_LT(seconds, 5 * timeScale());
    if (test.outcome == ChildOutcome::kCannotStart) {
      EXPECT_NE(result.startError, 0);
    }
  }
}

}  // namespace
}  // namespace voran::testing
