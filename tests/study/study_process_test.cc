// voran-study as a program: what it prints, on which stream, and its exit
// status; verify on every golden report; the usage and file errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/repository_models.h"
#include "support/shown_output.h"
#include "support/system_texts.h"

namespace voran::testing {
namespace {

namespace fs = std::filesystem;

// Root of the source tree, put before repository paths so that tests running in a scratch
// directory can still name them; expected messages repeat the path just as it was passed.
const std::string kSource = VORAN_SOURCE_DIR;
const std::string kExample = kSource + "/examples/two-partial-states/VRIN.txt";

// Runs the program for `directory`, against which relative model names in `arguments` resolve:
// "VRIN.txt" means the scratch copy there, and the documents' example path works only from
// kSource.
ProcessResult study(const std::vector<std::string>& arguments, const std::string& directory) {
  return runProgram(VORAN_STUDY_BINARY, arguments, directory);
}

// No command names a model at first, so the program has to find vrin.TXT by itself, whatever the
// case of its letters, and must report the name as it stands on disk.
TEST(StudyProcessTest, PlanFindsTheModelAsVoranDoesAndWritesNoFile) {
  ScratchDir dir;
  writeFile(dir.file("vrin.TXT"), readFile(kExample));
  const ProcessResult plan = study({"plan"}, dir.path);
  EXPECT_EQ(plan.exitStatus, 0);
  EXPECT_EQ(plan.standardError, "");
  // The newline belongs to the expected text: it pins the end of the number, so 3917.5181 would
  // not match.
  EXPECT_NE(plan.standardOutput.find("Optimal E(PV) from the empty state (state 1 in period 1): "
                                     "3917.518\n"),
            std::string::npos)
      << plan.standardOutput;
  EXPECT_NE(plan.standardOutput.find("give the reported E(PV) exactly"), std::string::npos);
  // Compares the whole listing, so an extra file fails as well as a renamed or deleted model.
  EXPECT_EQ(filesIn(dir.path), std::vector<std::string>{"vrin.TXT"});

  const ProcessResult tables = study({"tables", "--format", "json"}, dir.path);
  EXPECT_EQ(tables.exitStatus, 0);
  const nlohmann::json document = nlohmann::json::parse(tables.standardOutput);
  EXPECT_EQ(document.at("model").at("path"), "vrin.TXT");
  // plan --format json gives the same document.
  EXPECT_EQ(study({"plan", "--format=json"}, dir.path).standardOutput, tables.standardOutput);
  // rfind with position 0 can match only at the start, so this is a prefix test: without --format,
  // tables writes CSV beginning with its header.
  EXPECT_EQ(study({"tables", "vrin.TXT"}, dir.path).standardOutput.rfind("period,state,", 0), 0u);
}

// Verifies each golden model against its own report first, then against a wrong error number or a
// report with one digit changed, so both the agreeing and the differing answers are covered.
TEST(StudyProcessTest, VerifyOnEveryGoldenReport) {
  int cases = 0;
  for (const CaseFolder& golden :
       caseFolders({"tests/golden", "examples"}, {"VRIN.txt", "VROut.txt"})) {
    const fs::path folder = golden.folder;
    const std::string model = (folder / "VRIN.txt").string();
    const std::string report = (folder / "VROut.txt").string();
    SCOPED_TRACE(golden.name);
    ++cases;
    // The file expected-exit marks a case whose run stops with an error and holds the number of
    // that error. Verify then exits with 2 even though the report agrees.
    const bool stops = fs::exists(folder / "expected-exit");
    ScratchDir dir;
    const ProcessResult same = study({"verify", model, report}, dir.path);
    EXPECT_EQ(same.exitStatus, stops ? 2 : 0) << same.standardOutput << same.standardError;
    EXPECT_NE(same.standardOutput.find(stops ? " is what the run leaves of its report"
                                             : " is the report of "),
              std::string::npos)
        << same.standardOutput;
    if (stops) {
      const std::string expected = readFile((folder / "expected-exit").string());
      // stoi stops at the first character after the number, so a line end in the file does no
      // harm.
      const int number = std::stoi(expected);
      EXPECT_NE(same.standardOutput.find("A run stops with error " + std::to_string(number)),
                std::string::npos);
      const ProcessResult sameError =
          study({"verify", "--error", std::to_string(number), model, report}, dir.path);
      EXPECT_EQ(sameError.exitStatus, 2);
      EXPECT_NE(sameError.standardOutput.find("stopped with the same error"), std::string::npos);
      // Relies on no golden case stopping with error 5; for such a case this would be the same
      // command as the one above and would find the same error.
      const ProcessResult otherError = study({"verify", "--error", "5", model, report}, dir.path);
      EXPECT_NE(otherError.standardOutput.find("The old run stopped with error 5, this one stops "
                                               "with error " +
                                               std::to_string(number)),
                std::string::npos);
      continue;
    }
    // One digit of the first E(PV) changed, when there is a row.
    std::string changed = readFile(report);
    // A report without a ruled line has no row to change. The case still counts, because `cases`
    // was raised before this point.
    if (changed.find(" ---") == std::string::npos) continue;
    // From the rule to the end of its line, then past CR and LF, which gives the first character
    // of the first row.
    const std::size_t row = changed.find("\r\n", changed.find(" ---")) + 2;
    // The state number fills the first four columns, so the search starts behind it. In a row "
    // 1      3918." it skips the 1 at offset 3 and finds the 3 of the value.
    const std::size_t digit = changed.find_first_of("0123456789", row + 4);
    ASSERT_NE(digit, std::string::npos);
    // A 9 goes down to 8, since the character after '9' is no digit; a 3 becomes 4. The row keeps
    // its length, so exactly one place differs.
    changed[digit] = changed[digit] == '9' ? '8' : static_cast<char>(changed[digit] + 1);
    writeFile(dir.file("old.txt"), changed);
    const ProcessResult differs = study({"verify", model, dir.file("old.txt")}, dir.path);
    // Status 1 means the reports differ, apart from 0 for agreement and 2 for a run that stops.
    EXPECT_EQ(differs.exitStatus, 1);
    EXPECT_NE(differs.standardOutput.find("differs from the report of " + model + " in 1 place"),
              std::string::npos)
        << differs.standardOutput;
    // The expected text ends at the opening quote because the old value is different in each case.
    EXPECT_NE(differs.standardOutput.find(", period 1, state 1, E(PV): old \""), std::string::npos)
        << differs.standardOutput;
  }
  // Without a lower bound the test would pass with an empty loop if no folder were found.
  EXPECT_GE(cases, 9);
}

// A finding that lets the run finish leaves status 0. A run that stops gives 2 and nothing on
// standard output, so no partial table can be taken for a result.
TEST(StudyProcessTest, FindingsAreWarningsOnStandardError) {
  ScratchDir dir;
  const ProcessResult plan =
      study({"plan", kSource + "/tests/check/blank-line/VRIN.txt"}, dir.path);
  EXPECT_EQ(plan.exitStatus, 0);
  EXPECT_NE(plan.standardError.find("voran-study: warning: " + kSource +
                                    "/tests/check/blank-line/VRIN.txt, line 5: This blank line is "
                                    "read as interestRate = 0."),
            std::string::npos)
      << plan.standardError;

  const ProcessResult stops =
      study({"tables", kSource + "/tests/check/horizon/VRIN.txt"}, dir.path);
  EXPECT_EQ(stops.exitStatus, 2);
  EXPECT_EQ(stops.standardOutput, "");
  EXPECT_NE(stops.standardError.find("A run stops with error 9 (Subscript out of range) at "
                                     "pgm-ctr: 502"),
            std::string::npos)
      << stops.standardError;
}

TEST(StudyProcessTest, UsageAndFileErrors) {
  ScratchDir dir;
  // With a readable model present, a case that names no MODEL cannot fail for want of one.
  writeFile(dir.file("VRIN.txt"), readFile(kExample));
  // One command line with its exit status, 3 for usage and 4 for files, and a piece of the message
  // it must write.
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string inStandardError;
  };
  // Never created; the messages must repeat this path as given.
  const std::string missing = dir.file("missing.txt");
  const std::vector<Case> cases = {
      {{}, 3, "a command is needed: plan, tables, verify, sweep, map, merge, tornado or risk"},
      {{"draw"}, 3, "unknown command draw"},
      {{"plan", "--colour"}, 3, "unknown option --colour"},
      {{"plan", "--format"}, 3, "option --format needs a value"},
      {{"plan", "--format", "csv"}, 3, "--format csv is not a format of plan"},
      {{"tables", "--format", "text"}, 3, "--format text is not a format of tables"},
      {{"tables", "--schedule", "1:1"}, 3, "--schedule belongs to the commands plan and risk"},
      {{"plan", "a", "b"}, 3, "plan studies one MODEL"},
      {{"verify", "VRIN.txt"}, 3, "verify needs a MODEL and a REPORT"},
      {{"verify", "--error", "x", "VRIN.txt", "VRIN.txt"}, 3, "--error needs a run-time error"},
      {{"plan", "--schedule", "1:1,2:1"},
       3,
       "schedule entry \"2:1\": partial state 1 is already entered (\"1:1\")"},
      {{"plan", missing}, 4, "cannot read the model file " + missing + ": " + missingFileReason()},
      {{"verify", "VRIN.txt", missing},
       4,
       "cannot read the report " + missing + ": " + missingFileReason()},
      {{"verify", missing, "VRIN.txt"}, 4, "cannot read the model file "},
      {{"plan", dir.path}, 4, ": " + folderAsFileReason()},
      // Every command says a usage error the same way.
      {{"sweep", "VRIN.txt", "--steps", "x"}, 3, "--steps"},
      {{"map", "VRIN.txt", "--colour", "red"}, 3, "unknown option --colour"},
      {{"merge", "--colour"}, 3, "unknown option --colour"},
      {{"tornado", "VRIN.txt", "--range", "0"}, 3, "--range needs a percentage"},
      {{"risk", "VRIN.txt", "--samples", "0"}, 3, "--samples"},
  };
  for (const Case& c : cases) {
    // Collects the arguments for the failure messages, as they alone tell one case from another.
    std::string shown;
    for (const std::string& argument : c.arguments) shown += " " + argument;
    const ProcessResult result = study(c.arguments, dir.path);
    EXPECT_EQ(result.exitStatus, c.status) << shown;
    EXPECT_NE(result.standardError.find(c.inStandardError), std::string::npos)
        << shown << ": " << result.standardError;
    EXPECT_EQ(result.standardOutput, "") << shown;
    // The hint to --help is required of usage errors only; for an unreadable file nothing is
    // asserted about it.
    if (c.status == 3) {
      EXPECT_TRUE(
          result.standardError.ends_with("\nTry 'voran-study --help' for more information.\n"))
          << shown << ": " << result.standardError;
    }
  }
  const ProcessResult help = study({"--help"}, dir.path);
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_EQ(help.standardOutput.rfind("usage: voran-study plan", 0), 0u);
  // Help asked for after a command is the same general text, not one for that command.
  EXPECT_EQ(study({"plan", "--help"}, dir.path).standardOutput, help.standardOutput);
  const ProcessResult version = study({"--version"}, dir.path);
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.standardOutput.rfind("voran-study ", 0), 0u);
  EXPECT_EQ(version.standardOutput.back(), '\n');
}

// The README and the user's guide show the plan of the example; the guide
// also a schedule of the user's own.
TEST(StudyProcessTest, ReadmeAndGuideShowTheRealOutput) {
  // Relative, because the documents show the command as typed from the root of the source tree.
  const std::string model = "examples/two-partial-states/VRIN.txt";
  const ProcessResult plan = study({"plan", model}, kSource);
  for (const char* document : {"README.md", "doc/guide.md"}) {
    SCOPED_TRACE(document);
    EXPECT_EQ(shownBlock(document, "$ build/release/voran-study plan " + model + "\n"),
              plan.standardOutput);
  }
  const ProcessResult late = study({"plan", "--schedule", "2:1,3:2", model}, kSource);
  // The guide shortens the beginning of this output to "...", so only the part from the first
  // "Schedule " to the end is compared.
  const std::string tail = late.standardOutput.substr(late.standardOutput.find("Schedule "));
  EXPECT_EQ(shownBlock("doc/guide.md",
                       "$ build/release/voran-study plan --schedule 2:1,3:2 " + model + "\n...\n"),
            tail);
}

}  // namespace
}  // namespace voran::testing
