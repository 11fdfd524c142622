// The sweep, map and merge commands of the real program: the same output
// for any number of threads and for shards merged, and usage errors, on
// every system (sweep_command_posix_test.cc: pictures, devices and limits).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/system_texts.h"

namespace voran::testing {
namespace {

// Starts the built study program and judges it by its exit status, its two output streams and the
// files around it. `study` runs one command and checks nothing itself; the tests do that. The
// first test keeps the output of a run with one thread as the reference and holds runs with more
// threads, and the merged shards, to it byte for byte. The second walks a table of command lines,
// each with the status and a piece of the message it must give.
const std::string kModel = std::string(VORAN_SOURCE_DIR) + "/examples/four-partial-states/VRIN.txt";
const std::string kFastModel =
    std::string(VORAN_SOURCE_DIR) + "/examples/two-partial-states/VRIN.txt";

ProcessResult study(const std::vector<std::string>& arguments, const std::string& dir) {
  return runProgram(VORAN_STUDY_BINARY, arguments, dir, 60);
}

TEST(SweepCommandTest, SameOutputForAnyJobsAndForMergedShards) {
  ScratchDir dir;
  for (const std::string format : {"csv", "json"}) {
    SCOPED_TRACE(format);
    const std::vector<std::string> sweep = {"sweep",   kModel, "--vary",   "interestRate",
                                            "--from",  "0",    "--to",     "0.6",
                                            "--steps", "20",   "--format", format};
    // Declared inside the format loop, so each format gets its own reference.
    std::string whole;
    for (const std::string jobs : {"1", "2", "8"}) {
      std::vector<std::string> arguments = sweep;
      arguments.insert(arguments.end(), {"--jobs", jobs});
      const ProcessResult run = study(arguments, dir.path);
      ASSERT_EQ(run.exitStatus, 0) << run.standardError;
      // The run with one job comes first, finds `whole` empty and becomes the reference that 2 and
      // 8 jobs must match.
      if (whole.empty()) whole = run.standardOutput;
      EXPECT_EQ(run.standardOutput, whole) << jobs << " jobs";
    }
    std::vector<std::string> merge = {"merge"};
    // The shards are made and listed out of order, so the merge has to put the points in order
    // itself rather than join the files as given.
    for (const std::string shard : {"2/3", "1/3", "3/3"}) {
      std::vector<std::string> arguments = sweep;
      arguments.insert(arguments.end(), {"--shard", shard});
      const ProcessResult run = study(arguments, dir.path);
      ASSERT_EQ(run.exitStatus, 0) << run.standardError;
      // Only the digit before the slash goes into the name, as a slash would separate directories:
      // 2/3 in CSV is written to shard-2.csv.
      const std::string file = dir.file("shard-" + shard.substr(0, 1) + "." + format);
      writeFile(file, run.standardOutput);
      merge.push_back(file);
    }
    const ProcessResult merged = study(merge, dir.path);
    ASSERT_EQ(merged.exitStatus, 0) << merged.standardError;
    EXPECT_EQ(merged.standardOutput, whole);
  }
}

TEST(SweepCommandTest, UsageAndFileErrors) {
  ScratchDir dir;
  // Known bytes in a file that two cases name, one as a picture to write and one as a shard to
  // merge; the last check of the test reads them back.
  writeFile(dir.file("taken.svg"), "mine");
  // The shell's own lookup decides what the drawing case expects: status 0 with gnuplot at hand, 4
  // and a message without it.
  const bool gnuplot = system("command -v gnuplot >/dev/null 2>&1") == 0;
  // The refusals at the edge of single precision turn on its largest finite value, about
  // 3.4028235e38: that is accepted, while 1e39 and -3.5e38 would round to infinity. The grid
  // refused for its size has 100000 steps on each axis, so 100001 values each and 100001 * 100001
  // = 10000200001 cells.
  const struct {
    std::vector<std::string> arguments;
    int status;
    // A piece of standard error, not all of it. An empty one is found in any text, so such a case
    // checks the status alone.
    std::string message;
  } cases[] = {
      {{"sweep", kModel, "--vary", "horizon", "--from", "0", "--to", "1", "--steps", "2"},
       3,
       "cannot vary horizon"},
      {{"sweep", kModel, "--vary", "interestRate", "--from", "0", "--to", "1"}, 3, "--steps"},
      {{"sweep", kModel, "--vary", "interestRate", "--from", "x", "--to", "1", "--steps", "2"},
       3,
       "needs a number"},
      {{"sweep", kModel, "--vary", "interestRate", "--from", "0", "--to", "1", "--steps", "2",
        "--shard", "4/3"},
       3,
       "--shard"},
      {{"sweep", kModel, "--vary", "volume(5)", "--from", "0", "--to", "1", "--steps", "2"},
       2,
       "no number volume(5)"},
      {{"sweep", dir.file("missing.txt"), "--vary", "interestRate", "--from", "0", "--to", "1",
        "--steps", "2"},
       4,
       missingFileReason()},
      {{"sweep", kModel, "--vary", "interestRate", "--from", "0", "--to", "1", "--steps", "2",
        "--plot", dir.file("taken.svg")},
       4,
       "exists already (--force replaces it)"},
      // Not a report's name: drawn, where there is a gnuplot to draw it.
      {{"sweep", kModel, "--vary", "interestRate", "--from", "0", "--to", "1", "--steps", "2",
        "--plot", dir.file("VROut.txt.svg")},
       gnuplot ? 0 : 4,
       gnuplot ? "" : "gnuplot is needed to draw pictures"},
      {{"map", kModel, "--vary", "interestRate", "0", "1", "2"}, 3, "--vary twice"},
      {{"merge", dir.file("taken.svg")}, 5, "cannot merge"},
      // Values beyond single precision are refused before anything runs.
      {{"sweep", kModel, "--vary", "interestRate", "--from", "0", "--to", "1e39", "--steps", "1"},
       3,
       "--to 1e39 does not round to a finite single-precision number"},
      {{"sweep", kModel, "--vary", "volume(1)", "--from", "-3.5e38", "--to", "0", "--steps", "1"},
       3,
       "--from -3.5e38 does not round"},
      {{"sweep", kModel, "--vary", "volume(1)", "--from", "3.4028235e38", "--to", "0", "--steps",
        "1"},
       0,
       ""},
      {{"map", kModel, "--vary", "interestRate", "0", "1e39", "2", "--vary", "volume(1)", "0", "1",
        "2"},
       3,
       "--vary interestRate 1e39 does not round"},
      {{"map", kModel, "--vary", "interestRate", "0", "1", "2", "--vary", "volume(1)", "-1e300",
        "1", "2"},
       3,
       "--vary volume(1) -1e300 does not round"},
      // A grid too large for one run is refused with its size.
      {{"map", kModel, "--vary", "interestRate", "0", "1", "100000", "--vary", "volume(1)", "0",
        "1", "100000"},
       3,
       "the grid has 10000200001 cells"},
      {{"sweep", kModel, "--vary", "interestRate", "--from", "0", "--to", "1", "--steps", "2",
        "--max-switches", "0"},
       3,
       "--max-switches needs a whole number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.message);
    const ProcessResult run = study(c.arguments, dir.path);
    // EXPECT rather than ASSERT, so one wrong case does not keep the rest of the table from
    // running.
    EXPECT_EQ(run.exitStatus, c.status) << run.standardError;
    EXPECT_NE(run.standardError.find(c.message), std::string::npos) << run.standardError;
  }
  EXPECT_EQ(readFile(dir.file("taken.svg")), "mine");
}

}  // namespace
}  // namespace voran::testing
