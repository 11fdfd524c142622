// voran-check tells how a run on a model file ends; this holds it to what a
// run of voran on the same file does, on every model file of the test
// folders: the same normal end, or the same error number at the same
// statement.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/repository_models.h"

namespace voran::testing {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> modelFiles() {
  std::vector<fs::path> files;
  for (const CaseFolder& folder : caseFolders({"tests/golden", "tests/check"})) {
    files.push_back(fs::path(folder.folder) / "VRIN.txt");
  }
  return files;
}

// "\nError 62 at pgm-ctr: 217" as {62, 217}; {0, 0} for no message.
std::pair<int, int> errorOfMessage(const std::string& message) {
  int number = 0;
  int location = 0;
  if (message.empty()) return {0, 0};
  if (std::sscanf(message.c_str(), "\nError %d at pgm-ctr: %d", &number, &location) < 1) {
    return {-1, -1};
  }
  return {number, location};
}

TEST(CheckAgreementTest, OutcomeIsWhatARunOfVoranDoes) {
  const std::vector<fs::path> files = modelFiles();
  // At least the hand-written cases of tests/check are there.
  ASSERT_GE(files.size(), 14u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(fs::relative(file, VORAN_SOURCE_DIR).string());
    const std::string bytes = readFile(file.string());

    ScratchDir runDir;
    writeFile(runDir.file("VRIN.txt"), bytes);
    const ProcessResult run = runVoran(runDir.path);
    const auto [number, location] = errorOfMessage(run.standardError);
    ASSERT_GE(number, 0) << "unexpected console output: " << run.standardError;
    EXPECT_EQ(run.exitStatus, number);

    ScratchDir checkDir;
    writeFile(checkDir.file("VRIN.txt"), bytes);
    const ProcessResult check = runProgram(VORAN_CHECK_BINARY, {"--json"}, checkDir.path);
    const nlohmann::json outcome = nlohmann::json::parse(check.standardOutput).at("outcome");
    if (number == 0) {
      EXPECT_TRUE(outcome.at("loads").get<bool>());
      EXPECT_TRUE(check.exitStatus == 0 || check.exitStatus == 1) << check.exitStatus;
    } else {
      EXPECT_FALSE(outcome.at("loads").get<bool>());
      EXPECT_EQ(outcome.at("errorNumber").get<int>(), number);
      EXPECT_EQ(outcome.at("errorLocation").get<int>(), location);
      EXPECT_EQ(check.exitStatus, 2);
    }
  }
}

// A model file that cannot be read: a directory where the model file should
// be fails when its first block is read.
TEST(CheckAgreementTest, UnreadableModelFileStopsWithTheErrorOfARun) {
  ScratchDir runDir;
  ASSERT_EQ(mkdir(runDir.file("VRIN.txt").c_str(), 0755), 0);
  const ProcessResult run = runVoran(runDir.path);
  const auto [number, location] = errorOfMessage(run.standardError);
  ASSERT_GT(number, 0) << run.standardError;

  ScratchDir checkDir;
  ASSERT_EQ(mkdir(checkDir.file("VRIN.txt").c_str(), 0755), 0);
  const ProcessResult check = runProgram(VORAN_CHECK_BINARY, {"--json"}, checkDir.path);
  const nlohmann::json document = nlohmann::json::parse(check.standardOutput);
  EXPECT_FALSE(document.at("readable").get<bool>());
  EXPECT_EQ(document.at("outcome").at("errorNumber").get<int>(), number);
  EXPECT_EQ(document.at("outcome").at("errorLocation").get<int>(), location);
  EXPECT_EQ(check.exitStatus, 2);
}

}  // namespace
}  // namespace voran::testing
