// The voran-check output that the README and the user's guide show is the
// real output of the commands they show.
#include "support/shown_output.h"

#include <gtest/gtest.h>

#include <string>

#include "support/process.h"

namespace voran::testing {
namespace {

const std::string kSource = VORAN_SOURCE_DIR;
const std::string kExample = "examples/two-partial-states/VRIN.txt";

TEST(CheckShownOutputTest, TheGuideShowsTheReadingOfTheExample) {
  const ProcessResult run = runProgram(VORAN_CHECK_BINARY, {kExample}, kSource);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(shownBlock("doc/guide.md", "$ build/release/voran-check " + kExample + "\n"),
            run.standardOutput);
}

// The example with " periods" taken from line 4, as the documents' sed
// command makes it.
std::string exampleWithoutTheHorizonComment() {
  std::string model = readFile(kSource + "/" + kExample);
  std::size_t line4 = 0;
  for (int line = 1; line < 4; ++line) line4 = model.find('\n', line4) + 1;
  model.erase(model.find(" periods", line4), 8);
  return model;
}

TEST(CheckShownOutputTest, TheDocumentsShowTheReadingOfADamagedCopy) {
  ScratchDir dir;
  writeFile(dir.file("VRIN.txt"), exampleWithoutTheHorizonComment());
  const ProcessResult run = runProgram(VORAN_CHECK_BINARY, dir.path);
  const std::string command = "$ cd scratch/damaged && ../../build/release/voran-check\n";
  const std::string status = "$ echo $?\n";
  for (const char* document : {"README.md", "doc/guide.md"}) {
    SCOPED_TRACE(document);
    const std::string shown = shownBlock(document, command);
    const std::size_t end = shown.find(status);
    ASSERT_NE(end, std::string::npos) << shown;
    EXPECT_TRUE(showsOutput(shown.substr(0, end), run.standardOutput))
        << "shown:\n"
        << shown.substr(0, end) << "\nreal:\n"
        << run.standardOutput;
    EXPECT_EQ(shown.substr(end + status.size()), std::to_string(run.exitStatus) + "\n");
  }
}

}  // namespace
}  // namespace voran::testing
