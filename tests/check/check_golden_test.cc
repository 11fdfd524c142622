// End-to-end golden runs of voran-check. A case is a folder under
// tests/check/ holding a model VRIN.txt and the expected output of
// voran-check on it, check.txt (the text, compared byte for byte) and
// check.json (the --json document, compared as JSON values), both worked out
// by hand from the file format rules. Adding a case needs no code.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/repository_models.h"

namespace voran::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::vector<fs::path> checkCases() {
  std::vector<fs::path> cases;
  for (const CaseFolder& folder : caseFolders({"tests/check"})) cases.push_back(folder.folder);
  return cases;
}

TEST(CheckGoldenTest, TextAndJsonOutputMatchTheHandWrittenExpectations) {
  const std::vector<fs::path> cases = checkCases();
  ASSERT_FALSE(cases.empty());
  for (const fs::path& folder : cases) {
    SCOPED_TRACE("case " + folder.filename().string());
    const json expectedJson = json::parse(readFile((folder / "check.json").string()));
    const int expectedExit = expectedJson.at("exitStatus").get<int>();

    ScratchDir dir;
    writeFile(dir.file("VRIN.txt"), readFile((folder / "VRIN.txt").string()));
    const ProcessResult text = runProgram(VORAN_CHECK_BINARY, dir.path);
    EXPECT_EQ(text.standardOutput, readFile((folder / "check.txt").string()));
    EXPECT_EQ(text.standardError, "");
    EXPECT_EQ(text.exitStatus, expectedExit);

    const ProcessResult asJson = runProgram(VORAN_CHECK_BINARY, {"--json"}, dir.path);
    EXPECT_EQ(asJson.standardError, "");
    EXPECT_EQ(asJson.exitStatus, expectedExit);
    json got;
    ASSERT_NO_THROW(got = json::parse(asJson.standardOutput)) << asJson.standardOutput;
    EXPECT_EQ(got, expectedJson) << "got:\n"
                                 << got.dump(2) << "\nexpected:\n"
                                 << expectedJson.dump(2);

    // It reads the model file and writes nothing.
    EXPECT_EQ(filesIn(dir.path), std::vector<std::string>{"VRIN.txt"});
  }
}

TEST(CheckGoldenTest, EveryFindingHasADamagedFileOfItsOwn) {
  const std::set<std::string> kinds = {"lf-line-end",
                                       "cr-line-end",
                                       "tab-in-number",
                                       "not-a-number",
                                       "comment-begins-with-number",
                                       "comma-in-text",
                                       "blank-line",
                                       "number-without-comment",
                                       "partial-state-count",
                                       "horizon",
                                       "report-mode",
                                       "data-after-last-field",
                                       "beyond-single-precision"};
  std::set<std::string> covered;
  for (const fs::path& folder : checkCases()) {
    const json expected = json::parse(readFile((folder / "check.json").string()));
    for (const json& finding : expected.at("findings")) {
      covered.insert(finding.at("finding").get<std::string>());
    }
  }
  EXPECT_EQ(covered, kinds);
}

// The same output whether the model file is named or found in the current
// directory; the name only changes the heading.
TEST(CheckGoldenTest, NamedModelFileGivesTheSameReport) {
  const fs::path example = fs::path(VORAN_SOURCE_DIR) / "tests/check/example";
  ScratchDir dir;
  writeFile(dir.file("model.txt"), readFile((example / "VRIN.txt").string()));
  const ProcessResult run = runProgram(VORAN_CHECK_BINARY, {"model.txt"}, dir.path);
  std::string expected = readFile((example / "check.txt").string());
  const std::string heading = "Model file VRIN.txt:";
  ASSERT_EQ(expected.rfind(heading, 0), 0u);
  expected.replace(0, heading.size(), "Model file model.txt:");
  EXPECT_EQ(run.standardOutput, expected);
  EXPECT_EQ(run.exitStatus, 0);
}

TEST(CheckGoldenTest, ModelFileIsFoundWithoutRegardToCase) {
  const fs::path example = fs::path(VORAN_SOURCE_DIR) / "tests/check/example";
  ScratchDir dir;
  writeFile(dir.file("vrin.TXT"), readFile((example / "VRIN.txt").string()));
  const ProcessResult run = runProgram(VORAN_CHECK_BINARY, dir.path);
  EXPECT_EQ(run.standardOutput.substr(0, run.standardOutput.find('\n')),
            "Model file vrin.TXT: 400 bytes, 15 lines");
  EXPECT_EQ(run.exitStatus, 0);
}

TEST(CheckGoldenTest, MissingModelFileIsTheError53OfARun) {
  ScratchDir dir;
  const ProcessResult run = runProgram(VORAN_CHECK_BINARY, dir.path);
  EXPECT_EQ(run.standardOutput,
            "Model file VRIN.txt: cannot be read\n"
            "\n"
            "Fields\n"
            "  none\n"
            "\n"
            "Findings\n"
            "  none\n"
            "\n"
            "Outcome\n"
            "  A run stops with error 53 (File not found) at pgm-ctr: 102, opening the model "
            "file.\n");
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(filesIn(dir.path), std::vector<std::string>{});
}

struct UsageCase {
  std::vector<std::string> arguments;
  int exitStatus;
  bool usageOnStandardOutput;  // --help; otherwise the usage goes to standard error
  std::string message;         // the line before the usage on standard error
};

TEST(CheckGoldenTest, UsageErrorsAndHelp) {
  const UsageCase cases[] = {
      {{"--help"}, 0, true, ""},
      {{"-h"}, 0, true, ""},
      {{"--json", "--help"}, 0, true, ""},
      // 3, the usage status voran has too.
      {{"--verbose"}, 3, false, "voran-check: unknown option --verbose\n"},
      {{"-j"}, 3, false, "voran-check: unknown option -j\n"},
      {{"a.txt", "b.txt"}, 3, false, "voran-check: only one model file can be checked\n"},
  };
  for (const UsageCase& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += " " + argument;
    SCOPED_TRACE("voran-check" + shown);
    ScratchDir dir;
    const ProcessResult run = runProgram(VORAN_CHECK_BINARY, c.arguments, dir.path);
    EXPECT_EQ(run.exitStatus, c.exitStatus);
    const std::string& usage = c.usageOnStandardOutput ? run.standardOutput : run.standardError;
    EXPECT_EQ(usage.rfind(c.message + "usage: voran-check [--json] [--] [MODEL_FILE | -]\n", 0), 0u)
        << usage;
    EXPECT_EQ(c.usageOnStandardOutput ? run.standardError : run.standardOutput, "");
  }
}

// "--" ends the options, so a model file whose name begins with a dash can be
// checked.
TEST(CheckGoldenTest, DoubleDashEndsTheOptions) {
  const fs::path example = fs::path(VORAN_SOURCE_DIR) / "tests/check/example";
  ScratchDir dir;
  writeFile(dir.file("-model"), readFile((example / "VRIN.txt").string()));
  const ProcessResult run = runProgram(VORAN_CHECK_BINARY, {"--json", "--", "-model"}, dir.path);
  EXPECT_EQ(run.exitStatus, 0);
  const json got = json::parse(run.standardOutput);
  EXPECT_EQ(got.at("file"), "-model");
  EXPECT_EQ(got.at("fields").size(), 33u);  // 29 fields and 4 adjustments
}

}  // namespace
}  // namespace voran::testing
