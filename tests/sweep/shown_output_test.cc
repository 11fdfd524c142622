// The sweep output the user's guide shows is the real output of the command
// it shows.
#include "support/shown_output.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/process.h"

namespace voran::testing {
namespace {

TEST(SweepShownOutputTest, TheGuideShowsTheSwitchPointsOfTheExample) {
  const std::string command =
      "$ voran-study sweep examples/four-partial-states/VRIN.txt --vary interestRate --from 0 "
      "--to 0.6 --steps 24 | grep -E '^(kind|switch)'\n";
  const ProcessResult run =
      runProgram(VORAN_STUDY_BINARY,
                 {"sweep", "examples/four-partial-states/VRIN.txt", "--vary", "interestRate",
                  "--from", "0", "--to", "0.6", "--steps", "24"},
                 VORAN_SOURCE_DIR);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  // What grep keeps: the header and the switch records; the CR of their
  // CR LF ends left out, as a terminal shows them.
  std::istringstream lines(run.standardOutput);
  std::string kept;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("kind", 0) == 0 || line.rfind("switch", 0) == 0) kept += line + "\n";
  }
  EXPECT_EQ(shownBlock("doc/guide.md", command), kept);
}

}  // namespace
}  // namespace voran::testing
