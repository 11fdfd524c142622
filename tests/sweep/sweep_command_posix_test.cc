// The sweep, map and merge commands of the real program on POSIX systems:
// pictures that appear whole or not at all (a stand-in gnuplot as a shell
// script), the files it will not touch, output to devices that fail, memory
// and thread limits, a full disk.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/sanitized.h"

namespace voran::testing {
namespace {

const std::string kModel = std::string(VORAN_SOURCE_DIR) + "/examples/four-partial-states/VRIN.txt";
const std::string kFastModel =
    std::string(VORAN_SOURCE_DIR) + "/examples/two-partial-states/VRIN.txt";

ProcessResult study(const std::vector<std::string>& arguments, const std::string& dir) {
  return runProgram(VORAN_STUDY_BINARY, arguments, dir, 60);
}

// A command run with PATH set to `path` (unset when null), through env.
ProcessResult studyWithPath(const char* path, const std::vector<std::string>& arguments,
                            const std::string& dir) {
  std::vector<std::string> command = path != nullptr
                                         ? std::vector<std::string>{"PATH=" + std::string(path)}
                                         : std::vector<std::string>{"-u", "PATH"};
  command.push_back(VORAN_STUDY_BINARY);
  command.insert(command.end(), arguments.begin(), arguments.end());
  return runProgram("/usr/bin/env", command, dir, 60);
}

std::vector<std::string> folderNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  while (const dirent* entry = dir != nullptr ? readdir(dir) : nullptr) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  if (dir != nullptr) closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SweepCommandTest, PicturesAppearWholeOrNotAtAll) {
  if (runsUnderEmulator())
    GTEST_SKIP() << "the test starts the program through a program of the build machine (a shell, "
                    "env or unshare), which cannot start it under the emulator";
  const std::string svg =
      "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>\n";
  const struct {
    const char* what;
    std::string gnuplot;  // the fake's script after reading its input
    std::vector<std::string> options;
    int status;
    int signal;
    const char* message;
    bool picture;  // the picture holds the fake's SVG afterwards
  } cases[] = {
      {"a picture", "printf '%s' '" + svg + "'\n", {}, 0, 0, "", true},
      {"junk", "echo junk\n", {}, 4, 0, "did not write an SVG picture", false},
      {"a cut picture", "printf '<svg>'\n", {}, 4, 0, "did not write an SVG picture", false},
      {"a failure", "exit 1\n", {}, 4, 0, "could not draw the picture (exit status 1)", false},
      {"a hang", "exec sleep 1000\n", {"--plot-seconds", "1"}, 4, 0, "did not finish", false},
      {"SIGTERM while drawing",
       "kill -TERM $PPID; sleep 1; printf '%s' '" + svg + "'\n",
       {},
       -1,
       SIGTERM,
       "",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    ScratchDir bin;
    writeFile(bin.file("gnuplot"), "#!/bin/sh\ncat >/dev/null\n" + c.gnuplot);
    ASSERT_EQ(chmod(bin.file("gnuplot").c_str(), 0755), 0);
    std::vector<std::string> arguments = {"sweep",   kModel, "--vary", "interestRate",
                                          "--from",  "0",    "--to",   "0.6",
                                          "--steps", "4",    "--plot", dir.file("p.svg")};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const std::string path = bin.path + ":/usr/bin:/bin";
    const ProcessResult run = studyWithPath(path.c_str(), arguments, dir.path);
    EXPECT_EQ(run.exitStatus, c.status) << run.standardError;
    EXPECT_EQ(run.signal, c.signal);
    EXPECT_NE(run.standardError.find(c.message), std::string::npos) << run.standardError;
    EXPECT_EQ(folderNames(dir.path),
              c.picture ? std::vector<std::string>{"p.svg"} : std::vector<std::string>{});
    if (c.picture) {
      EXPECT_EQ(readFile(dir.file("p.svg")), svg);
      // A second run refuses the picture that is there, unless --force.
      arguments.push_back("--force");
      writeFile(bin.file("gnuplot"), "#!/bin/sh\ncat >/dev/null\nprintf '<svg>x</svg>'\n");
      EXPECT_EQ(studyWithPath(path.c_str(), arguments, dir.path).exitStatus, 0);
      EXPECT_EQ(readFile(dir.file("p.svg")), "<svg>x</svg>");
    }
  }
}

TEST(SweepCommandTest, GnuplotIsNeverTakenFromTheCurrentFolder) {
  if (runsUnderEmulator())
    GTEST_SKIP() << "the test starts the program through a program of the build machine (a shell, "
                    "env or unshare), which cannot start it under the emulator";
  ScratchDir dir;
  // A gnuplot in the current folder that would leave a mark if it ran.
  writeFile(dir.file("gnuplot"), "#!/bin/sh\ntouch ran\n");
  ASSERT_EQ(chmod(dir.file("gnuplot").c_str(), 0755), 0);
  const std::vector<std::string> arguments = {"sweep",   kModel, "--vary", "interestRate",
                                              "--from",  "0",    "--to",   "0.6",
                                              "--steps", "2",    "--plot", "p.svg"};
  for (const char* path : {".", "", ":/nonexistent", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(path != nullptr ? std::string("PATH=") + path : "PATH unset");
    std::remove(dir.file("p.svg").c_str());
    const ProcessResult run = studyWithPath(path, arguments, dir.path);
    EXPECT_FALSE(fileExists(dir.file("ran")));
    // Unset, the usual folders are searched, where gnuplot may be installed.
    if (path != nullptr) {
      EXPECT_EQ(run.exitStatus, 4);
      EXPECT_NE(run.standardError.find("gnuplot-nox"), std::string::npos) << run.standardError;
    }
  }
}

TEST(SweepCommandTest, OutputFailuresAndFindings) {
  if (runsUnderEmulator())
    GTEST_SKIP() << "the test starts the program through a program of the build machine (a shell, "
                    "env or unshare), which cannot start it under the emulator";
  ScratchDir dir;
  const std::string shifted =
      std::string(VORAN_SOURCE_DIR) + "/tests/check/comma-in-comment/VRIN.txt";
  // The output to a full device is a failure, never a success.
  for (const char* command : {"sweep M --vary interestRate --from 0 --to 0.6 --steps 4",
                              "map M --vary interestRate 0 0.6 2 --vary 'volume(1)' 1 9 2"}) {
    SCOPED_TRACE(command);
    std::string line = command;
    line.replace(line.find('M'), 1, kModel);
    const ProcessResult run = runProgram(
        "/bin/sh", {"-c", "exec " + std::string(VORAN_STUDY_BINARY) + " " + line + " >/dev/full"},
        dir.path, 60);
    EXPECT_EQ(run.exitStatus, 4);
    EXPECT_NE(run.standardError.find("cannot write the output: No space left on device"),
              std::string::npos)
        << run.standardError;
  }
  // The findings of plan, on the model a sweep or a map reads.
  const ProcessResult plan = study({"plan", shifted}, dir.path);
  ASSERT_NE(plan.standardError.find("warning:"), std::string::npos);
  const std::vector<std::vector<std::string>> commands = {
      {"sweep", shifted, "--vary", "interestRate", "--from", "0", "--to", "0.1", "--steps", "1"},
      {"map", shifted, "--vary", "interestRate", "0", "0.1", "1", "--vary", "volume(1)", "1", "2",
       "1"}};
  for (const auto& arguments : commands) {
    SCOPED_TRACE(arguments[0]);
    const ProcessResult run = study(arguments, dir.path);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardError, plan.standardError);
  }
  // merge shows them for the model its shards name, while it is unchanged.
  std::vector<std::string> merge = {"merge"};
  for (const char* shard : {"1/2", "2/2"}) {
    std::vector<std::string> arguments = commands[0];
    arguments.insert(arguments.end(), {"--shard", shard});
    const ProcessResult run = study(arguments, dir.path);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    merge.push_back(dir.file(std::string("s") + shard[0] + ".csv"));
    writeFile(merge.back(), run.standardOutput);
  }
  EXPECT_EQ(study(merge, dir.path).standardError, plan.standardError);
  // A damaged shard is a data problem: status 5, the file named.
  writeFile(merge[2], readFile(merge[2]).substr(0, 100));
  const ProcessResult damaged = study(merge, dir.path);
  EXPECT_EQ(damaged.exitStatus, 5);
  EXPECT_NE(damaged.standardError.find(merge[2] + ":"), std::string::npos) << damaged.standardError;
}

TEST(SweepCommandTest, TooLittleMemoryIsAStatusAndAMessageNeverASignal) {
  if (runsUnderEmulator()) GTEST_SKIP() << "a memory limit would be the emulator's";
  if (programsSanitized()) GTEST_SKIP() << "the sanitizers' shadow memory needs more address space";
  ScratchDir dir;
  const struct {
    std::vector<std::string> arguments;
    int status;
    const char* message;
  } cases[] = {
      // Streamed: a sweep or a map needs no memory for its points.
      {{"sweep", kFastModel, "--vary", "interestRate", "--from", "0", "--to", "0.5", "--steps",
        "300000", "--jobs", "4", "--format", "json"},
       0,
       ""},
      {{"map", kFastModel, "--vary", "interestRate", "0", "0.5", "500", "--vary", "volume(1)", "1",
        "50", "500", "--jobs", "4"},
       0,
       ""},
      // A picture needs them all at once.
      {{"sweep", kFastModel, "--vary", "interestRate", "--from", "0", "--to", "0.5", "--steps",
        "3000000", "--jobs", "4", "--plot", "p.svg"},
       7,
       "not enough memory for sweep"},
      {{"merge", "/dev/zero"}, 4, "cannot read /dev/zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    ProcessOptions options;
    options.arguments = c.arguments;
    options.timeoutSeconds = 60;
    options.limits = {{RLIMIT_AS, rlim_t{200} << 20}};
    const ProcessResult run = runProgram(VORAN_STUDY_BINARY, dir.path, options);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitStatus, c.status) << run.standardError;
    EXPECT_NE(run.standardError.find(c.message), std::string::npos) << run.standardError;
    if (c.status != 0) {
      EXPECT_EQ(run.standardOutput, "");
    }
    EXPECT_FALSE(fileExists(dir.file("p.svg")));
  }
  // Threads that cannot be had: the work goes on with those there are, and
  // says so. Each thread's stack is as large as the stack limit, and 64 of
  // 8 MiB do not fit in 150 MiB.
  const std::vector<std::string> sweep = {"sweep", kModel, "--vary",  "interestRate", "--from", "0",
                                          "--to",  "0.6",  "--steps", "100",          "--jobs"};
  std::vector<std::string> one = sweep;
  one.push_back("1");
  const ProcessResult alone = study(one, dir.path);
  ASSERT_EQ(alone.exitStatus, 0);
  ProcessOptions options;
  options.arguments = sweep;
  options.arguments.push_back("64");
  options.limits = {{RLIMIT_AS, rlim_t{150} << 20}, {RLIMIT_STACK, rlim_t{8} << 20}};
  const ProcessResult fewer = runProgram(VORAN_STUDY_BINARY, dir.path, options);
  EXPECT_EQ(fewer.exitStatus, 0) << fewer.standardError;
  EXPECT_NE(fewer.standardError.find("of 64 threads could be started; the work goes on"),
            std::string::npos)
      << fewer.standardError;
  EXPECT_EQ(fewer.standardOutput, alone.standardOutput);
}

TEST(SweepCommandTest, APictureOnAFullDiskLeavesNothing) {
  if (runsUnderEmulator())
    GTEST_SKIP() << "the test starts the program through a program of the build machine (a shell, "
                    "env or unshare), which cannot start it under the emulator";
  // A small tmpfs, mounted in a mount namespace of the test's own, which
  // goes with its last process: nothing outside it sees the mount.
  if (geteuid() != 0 || access("/usr/bin/unshare", X_OK) != 0) {
    GTEST_SKIP() << "needs root and unshare(1) for a private tmpfs";
  }
  ScratchDir dir;
  ScratchDir bin;
  ASSERT_EQ(mkdir(dir.file("disk").c_str(), 0755), 0);
  // A whole SVG of 200 kB, more than the disk holds.
  writeFile(bin.file("gnuplot"),
            "#!/bin/sh\ncat >/dev/null\nprintf '<svg>'\nhead -c 200000 /dev/zero | tr '\\0' ' '\n"
            "printf '</svg>'\n");
  ASSERT_EQ(chmod(bin.file("gnuplot").c_str(), 0755), 0);
  const std::string disk = dir.file("disk");
  const std::string script = "mount -t tmpfs -o size=64k voran-test '" + disk + "' || exit 99\n" +
                             "PATH='" + bin.path + ":/usr/bin:/bin' '" + VORAN_STUDY_BINARY +
                             "' sweep '" + kModel +
                             "' --vary interestRate --from 0 --to 0.6 --steps 4 --plot '" + disk +
                             "/p.svg' >/dev/null\nstatus=$?\nls -A '" + disk + "'\nexit $status\n";
  const ProcessResult run =
      runProgram("/usr/bin/unshare", {"-m", "--propagation", "private", "/bin/sh", "-c", script},
                 dir.path, 60);
  if (run.exitStatus == 99) GTEST_SKIP() << "no tmpfs can be mounted here: " << run.standardError;
  EXPECT_EQ(run.exitStatus, 4) << run.standardError;
  EXPECT_NE(run.standardError.find("No space left on device"), std::string::npos)
      << run.standardError;
  EXPECT_EQ(run.standardOutput, "") << "left on the full disk";
  EXPECT_FALSE(fileExists(disk + "/p.svg"));
}

}  // namespace
}  // namespace voran::testing
