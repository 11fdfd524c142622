// voran-study's plan, tables and verify as programs under faults: an output
// that cannot be written is status 4 with the reason, "-" reads the model or
// the report from standard input, verify holds neither report whole, and
// long files, damaged files and memory limits end with a documented status
// and a message, the same way whatever the limit, never by a signal.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "support/model_fixture.h"
#include "support/process.h"
#include "support/sanitized.h"

namespace voran::testing {
namespace {

const std::string kExample =
    readFile(std::string(VORAN_SOURCE_DIR) + "/examples/two-partial-states/VRIN.txt");
const std::string kExampleReport =
    readFile(std::string(VORAN_SOURCE_DIR) + "/examples/two-partial-states/VROut.txt");

ProcessResult studyRedirected(const std::string& redirection,
                              const std::vector<std::string>& arguments,
                              const std::string& directory) {
  std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" " + redirection, VORAN_STUDY_BINARY};
  shell.insert(shell.end(), arguments.begin(), arguments.end());
  return runProgram("/bin/sh", shell, directory);
}

// Every command on the model file `model` (and the report VROut.txt).
std::vector<std::vector<std::string>> commandsOn(const std::string& model) {
  return {{"plan", model},
          {"plan", "--format", "json", model},
          {"plan", "--schedule", "2:1", model},
          {"tables", model},
          {"tables", "--format", "json", model},
          {"verify", model, "VROut.txt"},
          {"verify", "--error", "62", model, "VROut.txt"}};
}

std::string shown(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += " " + argument;
  return text;
}

// "--" ends the options: a model file whose name begins with a dash.
TEST(StudyFaultsTest, DoubleDashEndsTheOptions) {
  ScratchDir dir;
  writeFile(dir.file("-model"), kExample);
  writeFile(dir.file("VRIN.txt"), kExample);
  for (const std::string& command : {std::string("plan"), std::string("tables")}) {
    SCOPED_TRACE(command);
    const ProcessResult dashed =
        runProgram(VORAN_STUDY_BINARY, {command, "--", "-model"}, dir.path);
    const ProcessResult plain = runProgram(VORAN_STUDY_BINARY, {command, "VRIN.txt"}, dir.path);
    EXPECT_EQ(dashed.exitStatus, 0);
    EXPECT_EQ(dashed.standardError, "");
    std::string expected = plain.standardOutput;
    const std::size_t name = expected.find("VRIN.txt");
    if (command == "plan" && name != std::string::npos) expected.replace(name, 8, "-model");
    EXPECT_EQ(dashed.standardOutput, expected);
  }
  const ProcessResult option = runProgram(VORAN_STUDY_BINARY, {"plan", "-model"}, dir.path);
  EXPECT_EQ(option.exitStatus, 3);
}

TEST(StudyFaultsTest, OutputThatCannotBeWrittenIsStatus4WithTheReason) {
  if (runsUnderEmulator())
    GTEST_SKIP() << "the test starts the program through a program of the build machine (a shell, "
                    "env or unshare), which cannot start it under the emulator";
  ScratchDir dir;
  writeFile(dir.file("VRIN.txt"), kExample);
  writeFile(dir.file("VROut.txt"), kExampleReport);
  std::vector<std::vector<std::string>> commands = commandsOn("VRIN.txt");
  commands.push_back({"--help"});
  commands.push_back({"--version"});
  commands.push_back({"plan", "--help"});
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(shown(command));
    const ProcessResult run = studyRedirected(">/dev/full", command, dir.path);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitStatus, 4);
    EXPECT_NE(run.standardError.find("voran-study: cannot write the output: No space left on "
                                     "device\n"),
              std::string::npos)
        << run.standardError;
  }
}

// A reader that has gone is a failed write too, not the end by SIGPIPE: an
// output larger than a pipe holds, into a pipe whose reader ends at once.
TEST(StudyFaultsTest, AReaderThatHasGoneIsStatus4NotASignal) {
  if (runsUnderEmulator())
    GTEST_SKIP() << "the test starts the program through a program of the build machine (a shell, "
                    "env or unshare), which cannot start it under the emulator";
  ScratchDir dir;
  writeFile(dir.file("large"), generatedModel(8, 25, 0));
  // Each output is larger than a pipe holds, so that the program is still
  // writing when the reader has gone, however fast it starts: texts just
  // within their limit, which voran-check shows whole (some 98 KB).
  std::string longTexts = kExample;
  longTexts.insert(0, std::string(32000, 't'));
  longTexts.insert(longTexts.find("report only") + 6, std::string(32000, 'c'));
  longTexts.insert(longTexts.find("2 partial states") + 9, std::string(32000, 'c'));
  writeFile(dir.file("long-texts"), longTexts);
  struct Case {
    const char* program;
    std::vector<std::string> arguments;
    const char* message;
  };
  const Case cases[] = {
      {VORAN_STUDY_BINARY,
       {"tables", "large"},
       "voran-study: cannot write the output: Broken pipe"},
      {VORAN_STUDY_BINARY,
       {"plan", "--format", "json", "large"},
       "voran-study: cannot write the output: Broken pipe"},
      {VORAN_CHECK_BINARY, {"long-texts"}, "voran-check: cannot write the output: Broken pipe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(shown(c.arguments));
    std::vector<std::string> shell = {"-c", "{ \"$0\" \"$@\"; echo \"status $?\" >&2; } | true",
                                      c.program};
    shell.insert(shell.end(), c.arguments.begin(), c.arguments.end());
    const ProcessResult run = runProgram("/bin/sh", shell, dir.path);
    EXPECT_EQ(run.standardError, std::string(c.message) + "\nstatus 4\n");
  }
}

TEST(StudyFaultsTest, DashReadsTheModelOrTheReportFromStandardInput) {
  if (runsUnderEmulator())
    GTEST_SKIP() << "the test starts the program through a program of the build machine (a shell, "
                    "env or unshare), which cannot start it under the emulator";
  ScratchDir dir;
  writeFile(dir.file("VRIN.txt"), kExample);
  writeFile(dir.file("VROut.txt"), kExampleReport);
  for (const std::vector<std::string>& command : commandsOn("VRIN.txt")) {
    SCOPED_TRACE(shown(command));
    std::vector<std::string> fromInput = command;
    std::replace(fromInput.begin(), fromInput.end(), std::string("VRIN.txt"), std::string("-"));
    const ProcessResult file = runProgram(VORAN_STUDY_BINARY, command, dir.path);
    const ProcessResult input = studyRedirected("<VRIN.txt", fromInput, dir.path);
    EXPECT_EQ(input.exitStatus, file.exitStatus);
    EXPECT_EQ(input.standardError, file.standardError);
    // The model file's name is shown as given: "-", or "standard input" in
    // a sentence.
    std::string expected = file.standardOutput;
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"Model file VRIN.txt", "Model file -"},
          {"\"path\": \"VRIN.txt\"", "\"path\": \"-\""},
          {"the report of VRIN.txt", "the report of standard input"}}) {
      const std::size_t at = expected.find(from);
      if (at != std::string::npos) expected.replace(at, from.size(), to);
    }
    EXPECT_EQ(input.standardOutput, expected);
  }
  const ProcessResult report = studyRedirected("<VROut.txt", {"verify", "VRIN.txt", "-"}, dir.path);
  EXPECT_EQ(report.exitStatus, 0);
  EXPECT_EQ(report.standardOutput,
            "standard input is the report of VRIN.txt (the text of the credit lines 3 and 4 is "
            "not compared).\n");
  const ProcessResult both = studyRedirected("<VROut.txt", {"verify", "-", "-"}, dir.path);
  EXPECT_EQ(both.exitStatus, 3);
  EXPECT_NE(both.standardError.find("verify reads only one of MODEL and REPORT from standard "
                                    "input"),
            std::string::npos);
}

TEST(StudyFaultsTest, LongAndDamagedFilesUnderMemoryLimitsEndAsDocumented) {
  if (programsSanitized()) GTEST_SKIP() << "the sanitizers' shadow memory needs more address space";
  ScratchDir dir;
  const std::string spaces(20 << 20, ' ');
  writeFile(dir.file("VROut.txt"), kExampleReport);
  writeFile(dir.file("model-then-spaces"), kExample + spaces);
  writeFile(dir.file("spaces-before-a-field"), "title\r\n" + spaces + "1\r\n");
  std::string lineFeeds;
  for (const char c : kExample) {
    if (c != '\r') lineFeeds += c;
  }
  writeFile(dir.file("line-feeds"), lineFeeds);
  const std::set<int> documented = {0, 1, 2, 3, 4, 7};
  const rlim_t limits[] = {rlim_t{512} << 20, rlim_t{1} << 30, rlim_t{4} << 30};
  for (const std::string& model : {std::string("/dev/zero"), dir.file("model-then-spaces"),
                                   dir.file("spaces-before-a-field"), dir.file("line-feeds")}) {
    for (const std::vector<std::string>& command : commandsOn(model)) {
      SCOPED_TRACE(shown(command));
      const ProcessResult free = runProgram(VORAN_STUDY_BINARY, command, dir.path);
      EXPECT_EQ(free.signal, 0);
      EXPECT_EQ(documented.count(free.exitStatus), 1u) << free.exitStatus;
      // Whatever the end, something says what it is.
      EXPECT_NE(free.standardOutput + free.standardError, "");
      if (model == dir.file("model-then-spaces")) {
        // What the spaces add is never read: the output is the example's.
        std::vector<std::string> onExample = command;
        writeFile(dir.file("VRIN.txt"), kExample);
        std::replace(onExample.begin(), onExample.end(), model, std::string("VRIN.txt"));
        const ProcessResult example = runProgram(VORAN_STUDY_BINARY, onExample, dir.path);
        EXPECT_EQ(free.exitStatus, example.exitStatus);
      }
      for (const rlim_t limit : limits) {
        SCOPED_TRACE(limit >> 20);
        ProcessOptions limited;
        limited.arguments = command;
        limited.limits = {{RLIMIT_AS, limit}};
        const ProcessResult run = runProgram(VORAN_STUDY_BINARY, dir.path, limited);
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.exitStatus, free.exitStatus);
        EXPECT_TRUE(run.standardOutput == free.standardOutput);
        EXPECT_EQ(run.standardError, free.standardError);
      }
    }
  }
}

// With too little memory for their work, both tools say so and end with 7
// (or, when the run itself runs short, with the run's stop): never by a
// signal, and never with 0 and less than the whole output. From 8 MiB of
// address space up; below about 5 MiB the system's loader refuses first.
TEST(StudyFaultsTest, TooLittleMemoryIsAStatusAndAMessage) {
  if (programsSanitized()) GTEST_SKIP() << "the sanitizers' shadow memory needs more address space";
  ScratchDir dir;
  writeFile(dir.file("VRIN.txt"), kExample);
  writeFile(dir.file("VROut.txt"), kExampleReport);
  writeFile(dir.file("long"), kExample + std::string(std::size_t{12} << 20, ' '));
  std::vector<std::pair<const char*, std::vector<std::string>>> runs;
  for (const std::string& model : {std::string("VRIN.txt"), std::string("long")}) {
    for (const std::vector<std::string>& command : commandsOn(model)) {
      runs.push_back({VORAN_STUDY_BINARY, command});
    }
    runs.push_back({VORAN_CHECK_BINARY, {model}});
    runs.push_back({VORAN_CHECK_BINARY, {"--json", model}});
  }
  for (const auto& [program, arguments] : runs) {
    SCOPED_TRACE(program + shown(arguments));
    const ProcessResult free = runProgram(program, arguments, dir.path);
    for (const rlim_t mebibytes : {8, 12, 16, 24, 32, 48, 64}) {
      SCOPED_TRACE(mebibytes);
      ProcessOptions limited;
      limited.arguments = arguments;
      limited.limits = {{RLIMIT_AS, mebibytes << 20}};
      const ProcessResult run = runProgram(program, dir.path, limited);
      EXPECT_EQ(run.signal, 0);
      if (run.exitStatus == free.exitStatus) {
        EXPECT_TRUE(run.standardOutput == free.standardOutput);
      } else {
        EXPECT_TRUE(run.exitStatus == 7 || run.exitStatus == 2) << run.exitStatus;
        EXPECT_NE(run.standardError, "");
      }
    }
  }
}

// verify reads an old report line by line: a report of 100 MB takes about
// what one of 10 MB takes, and the differences listed are bounded, with the
// rest counted.
TEST(StudyFaultsTest, VerifyMemoryDoesNotGrowWithTheReport) {
  if (runsUnderEmulator()) GTEST_SKIP() << "the emulator's memory, not the program's";
  // The sanitizers' allocator keeps freed memory in quarantine.
  if (programsSanitized()) GTEST_SKIP() << "the sanitizers' memory, not the program's";
  ScratchDir dir;
  writeFile(dir.file("VRIN.txt"), kExample);
  long peaks[2] = {0, 0};
  const std::size_t lines[2] = {std::size_t{1} << 19, std::size_t{5} << 20};
  for (int k = 0; k < 2; ++k) {
    std::string report;
    report.reserve(lines[k] * 20);
    for (std::size_t line = 0; line < lines[k]; ++line) report += "an old line, long\r\n";
    writeFile(dir.file("old.txt"), report);
    report.clear();
    report.shrink_to_fit();
    ProcessOptions options;
    options.arguments = {"verify", "VRIN.txt", "old.txt"};
    options.measurePeakMemory = true;
    options.timeoutSeconds = 120;
    const ProcessResult run = runProgram(VORAN_STUDY_BINARY, dir.path, options);
    EXPECT_EQ(run.exitStatus, 1);
    // Every old line past the new report's 31 is one more difference.
    const std::string last = run.standardOutput.substr(
        run.standardOutput.rfind('\n', run.standardOutput.size() - 2) + 1);
    ASSERT_EQ(last.rfind("  ... and ", 0), 0u) << last;
    const std::string ending = " more, not listed.\n";
    ASSERT_GT(last.size(), ending.size());
    EXPECT_EQ(last.substr(last.size() - ending.size()), ending);
    const std::uint64_t more = std::stoull(last.substr(10));
    EXPECT_GE(more + 1000, lines[k] - 31);
    EXPECT_LE(more + 1000, lines[k] + 31 * 12);
    EXPECT_EQ(std::count(run.standardOutput.begin(), run.standardOutput.end(), '\n'), 1002);
    peaks[k] = run.peakMemoryKb;
  }
  EXPECT_GT(peaks[0], 0);
  EXPECT_LT(peaks[1], peaks[0] + 4 * 1024) << peaks[0] << " KiB, then " << peaks[1] << " KiB";
}

}  // namespace
}  // namespace voran::testing
