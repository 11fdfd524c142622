// End-to-end golden runs of the real program. A case is a folder holding a
// model VRIN.txt and its complete expected report VROut.txt, both with CR LF
// line ends; a file `expected-exit` holds the exit status when the run must
// stop with an error (0 otherwise), and then `expected-stderr` the whole
// console message of the stop. Every folder under tests/golden/ and
// every folder under examples/ that holds both files is a case, so the
// models the README shows are checked too. Adding a case needs no code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/repository_models.h"

namespace voran::testing {
namespace {

namespace fs = std::filesystem;

// Every case folder with a model and the report it must give.
std::vector<CaseFolder> goldenCases() {
  return caseFolders({"tests/golden", "examples"}, {"VRIN.txt", "VROut.txt"});
}

int expectedExitStatus(const fs::path& folder) {
  const fs::path file = folder / "expected-exit";
  return fs::exists(file) ? std::stoi(readFile(file.string())) : 0;
}

// The bytes with every CR and LF spelled out, one report line per line.
std::string visible(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      text += "<CR>";
    } else if (c == '\n') {
      text += "<LF>\n";
    } else if (byte < 32 || byte > 126) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "<%02X>", byte);
      text += escape;
    } else {
      text += c;
    }
  }
  return text;
}

// Where two texts first differ, as "byte K (line L)", both counted from 1.
std::string firstDifference(const std::string& a, const std::string& b) {
  std::size_t k = 0;
  while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
  const auto line = 1 + std::count(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(k), '\n');
  return "byte " + std::to_string(k + 1) + " (line " + std::to_string(line) + ")";
}

// True when every line of `bytes` ends with CR LF.
bool crlfOnly(const std::string& bytes) {
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    if (bytes[k] == '\n' && (k == 0 || bytes[k - 1] != '\r')) return false;
    if (bytes[k] == '\r' && (k + 1 == bytes.size() || bytes[k + 1] != '\n')) return false;
  }
  return bytes.empty() || bytes.ends_with("\r\n");
}

TEST(GoldenTest, EveryCaseReproducesItsReportByteForByte) {
  const std::vector<CaseFolder> cases = goldenCases();
  ASSERT_FALSE(cases.empty()) << "no case folders under " << VORAN_SOURCE_DIR;
  EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [](const CaseFolder& c) {
    return c.name == "examples/two-partial-states";
  })) << "the README example must be a golden case";

  for (const CaseFolder& golden : cases) {
    SCOPED_TRACE(golden.name);
    const std::string model = readFile((fs::path(golden.folder) / "VRIN.txt").string());
    const std::string expected = readFile((fs::path(golden.folder) / "VROut.txt").string());
    const int expectedExit = expectedExitStatus(golden.folder);
    // The data files themselves: nothing may have rewritten their line ends.
    ASSERT_TRUE(crlfOnly(model)) << "VRIN.txt has lost its CR LF line ends";
    ASSERT_TRUE(crlfOnly(expected)) << "VROut.txt has lost its CR LF line ends";

    ScratchDir dir;
    writeFile(dir.file("VRIN.txt"), model);
    const ProcessResult run = runVoran(dir.path);
    const std::string report = readFile(dir.file("VROut.txt"));

    EXPECT_EQ(run.exitStatus, expectedExit);
    if (expectedExit == 0) {
      EXPECT_EQ(run.standardError, "");
    } else {
      const fs::path message = fs::path(golden.folder) / "expected-stderr";
      ASSERT_TRUE(fs::exists(message)) << "a case that stops needs its expected-stderr";
      EXPECT_EQ(visible(run.standardError), visible(readFile(message.string())));
    }
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_TRUE(readFile(dir.file("VRIN.txt")) == model) << "the run changed VRIN.txt";
    EXPECT_FALSE(report.ends_with('\x1a')) << "the report ends with an end-of-file byte";
    EXPECT_TRUE(report == expected)
        << "first difference at " << firstDifference(expected, report) << "\nexpected report:\n"
        << visible(expected) << "\nactual report:\n"
        << visible(report);
  }
}

}  // namespace
}  // namespace voran::testing
