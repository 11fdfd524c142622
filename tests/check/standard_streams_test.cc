// voran-check and voran on their standard streams as every system gives
// them: standard input read as bytes (no line ends translated, no end-of-file
// byte), and an output that cannot be written told with the system's reason
// and a status, never taken for a success.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.h"
#include "support/system_texts.h"

namespace voran::testing {
namespace {

const std::string kExample =
    readFile(std::string(VORAN_SOURCE_DIR) + "/examples/two-partial-states/VRIN.txt");

std::string afterName(const std::string& text) {
  const std::size_t colon = text.find(':');
  return colon == std::string::npos ? text : text.substr(colon);
}

// The example's CR LF line ends, which a text-mode reader would give as LF
// (a file of LF line ends has findings of its own).
TEST(StandardStreamsTest, DashReadsStandardInputAsTheFilesBytes) {
  ScratchDir dir;
  writeFile(dir.file("model.txt"), kExample);
  for (const char* option : {"", "--json"}) {
    SCOPED_TRACE(option);
    ProcessOptions fromInput;
    ProcessOptions fromFile;
    if (*option != '\0') {
      fromInput.arguments.push_back(option);
      fromFile.arguments.push_back(option);
    }
    fromInput.arguments.push_back("-");
    fromInput.standardInput = dir.file("model.txt");
    fromFile.arguments.push_back("model.txt");
    const ProcessResult input = runProgram(VORAN_CHECK_BINARY, dir.path, fromInput);
    const ProcessResult file = runProgram(VORAN_CHECK_BINARY, dir.path, fromFile);
    EXPECT_EQ(file.exitStatus, 0) << file.standardOutput;
    EXPECT_EQ(input.exitStatus, file.exitStatus);
    EXPECT_EQ(input.standardError, file.standardError);
    if (*option == '\0') {
      EXPECT_EQ(input.standardOutput.rfind("Model file -: ", 0), 0u) << input.standardOutput;
      EXPECT_EQ(afterName(input.standardOutput), afterName(file.standardOutput));
    } else {
      EXPECT_NE(input.standardOutput.find("\"file\": \"-\""), std::string::npos);
      EXPECT_EQ(input.standardOutput.substr(input.standardOutput.find("\"readable\"")),
                file.standardOutput.substr(file.standardOutput.find("\"readable\"")));
    }
  }
}

// A standard output that takes no byte: each tool says why on standard
// error; voran-check's status is its output fault 4, voran's that of a
// report write failing so.
TEST(StandardStreamsTest, AnOutputThatCannotBeWrittenIsSaidWithTheReason) {
  ScratchDir dir;
  writeFile(dir.file("VRIN.txt"), kExample);
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    int exitStatus;
    std::string message;
  };
  const std::string check = "voran-check: cannot write the output: ";
  const std::string voran = "voran: cannot write the text: ";
  const Case cases[] = {
      {VORAN_CHECK_BINARY, {}, 4, check},
      {VORAN_CHECK_BINARY, {"--json", "VRIN.txt"}, 4, check},
      {VORAN_CHECK_BINARY, {"missing.txt"}, 4, check},
      {VORAN_CHECK_BINARY, {"--help"}, 4, check},
      {VORAN_CHECK_BINARY, {"--version"}, 4, check},
      {VORAN_BINARY, {"--help"}, readOnlyStreamWriteError(), voran},
      {VORAN_BINARY, {"--version"}, readOnlyStreamWriteError(), voran},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + (c.arguments.empty() ? "" : " " + c.arguments[0]));
    ProcessOptions options;
    options.arguments = c.arguments;
    options.readOnlyStandardOutput = true;
    const ProcessResult run = runProgram(c.program, dir.path, options);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitStatus, c.exitStatus);
    const std::string said = c.message + readOnlyStreamReason() + "\n";
    EXPECT_EQ(run.standardError.substr(run.standardError.size() -
                                       std::min(run.standardError.size(), said.size())),
              said)
        << run.standardError;
  }
}

}  // namespace
}  // namespace voran::testing
