// voran-check as a program under faults: a file that cannot be read is said
// with the system's reason on standard error; "-" reads standard input; an
// output that cannot be written is never a success; long files, damaged
// files and memory limits end with a documented status and a message, never
// by a signal, and the same way whatever the limit.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/sanitized.h"

namespace voran::testing {
namespace {

// Read once, before any test starts, and shared by the tests below as a model that checks with
// status 0.
const std::string kExample =
    readFile(std::string(VORAN_SOURCE_DIR) + "/examples/two-partial-states/VRIN.txt");

// voran-check with `arguments`, its standard input or output redirected by
// the shell as `redirection` says.
ProcessResult checkRedirected(const std::string& redirection,
                              const std::vector<std::string>& arguments,
                              const std::string& directory) {
  // The shell takes the first word after the script as $0, here the program, and the rest as "$@",
  // which passes each argument on unsplit. Through exec the program takes the shell's place, so
  // the status and signal seen by the test are its own and not the shell's account of them.
  std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" " + redirection, VORAN_CHECK_BINARY};
  shell.insert(shell.end(), arguments.begin(), arguments.end());
  return runProgram("/bin/sh", shell, directory);
}

// Both failures give status 2 and still a report on standard output; only the system's reason
// differs, a name that does not exist against a directory that does.
TEST(CheckCommandTest, AFileThatCannotBeReadIsSaidWithTheSystemsReason) {
  ScratchDir dir;
  struct Case {
    std::string file;
    std::string reason;
  };
  const Case cases[] = {{dir.file("missing"), "No such file or directory"},
                        {dir.path, "Is a directory"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const ProcessResult run = runProgram(VORAN_CHECK_BINARY, {c.file}, dir.path);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.standardError, "voran-check: " + c.file + ": " + c.reason + "\n");
    // Searching backwards from position 0 can match only there, so this asks whether the output
    // begins with the heading.
    EXPECT_EQ(run.standardOutput.rfind("Model file " + c.file + ": cannot be read\n", 0), 0u)
        << run.standardOutput;
  }
}

// Checks the same bytes twice, once through standard input and once by name, and expects reports
// that differ in nothing but the name.
TEST(CheckCommandTest, DashReadsTheModelFromStandardInput) {
  if (runsUnderEmulator())
    GTEST_SKIP() << "the test starts the program through a program of the build machine (a shell, "
                    "env or unshare), which cannot start it under the emulator";
  ScratchDir dir;
  writeFile(dir.file("model.txt"), kExample);
  // The last set puts "-" after "--", where it must still mean standard input and not a file of
  // that name.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, std::vector<std::string>{"--json"},
        std::vector<std::string>{"--json", "--"}}) {
    SCOPED_TRACE(options.size());
    std::vector<std::string> fromInput = options;
    fromInput.push_back("-");
    std::vector<std::string> fromFile = options;
    fromFile.push_back("model.txt");
    const ProcessResult input = checkRedirected("<model.txt", fromInput, dir.path);
    const ProcessResult file = runProgram(VORAN_CHECK_BINARY, fromFile, dir.path);
    EXPECT_EQ(input.exitStatus, 0);
    EXPECT_EQ(input.standardError, "");
    // Stops the test here if the named file fails, since the comparisons below take its report as
    // the measure.
    ASSERT_EQ(file.exitStatus, 0);
    if (options.empty()) {
      // Cuts the heading up to its first colon: "Model file -: 400 bytes" and "Model file
      // model.txt: 400 bytes" both leave ": 400 bytes".
      const auto afterName = [](const std::string& text) { return text.substr(text.find(':')); };
      EXPECT_EQ(input.standardOutput.rfind("Model file -: ", 0), 0u);
      EXPECT_EQ(afterName(input.standardOutput), afterName(file.standardOutput));
    } else {
      nlohmann::json fromStandardInput = nlohmann::json::parse(input.standardOutput);
      nlohmann::json fromNamedFile = nlohmann::json::parse(file.standardOutput);
      EXPECT_EQ(fromStandardInput.at("file"), "-");
      // The name is the one member allowed to differ, so it is taken out of both documents before
      // they are compared.
      fromStandardInput.erase("file");
      fromNamedFile.erase("file");
      EXPECT_EQ(fromStandardInput, fromNamedFile);
    }
  }
}

// Writes to /dev/full fail as on a full disk. Status 4 must win over the status each call would
// otherwise end with, such as 0 for --help or 2 for a missing file.
TEST(CheckCommandTest, OutputThatCannotBeWrittenIsStatus4WithTheReason) {
  if (runsUnderEmulator())
    GTEST_SKIP() << "the test starts the program through a program of the build machine (a shell, "
                    "env or unshare), which cannot start it under the emulator";
  ScratchDir dir;
  writeFile(dir.file("VRIN.txt"), kExample);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"--json"},
        std::vector<std::string>{"VRIN.txt"}, std::vector<std::string>{"missing.txt"},
        std::vector<std::string>{"--help"}, std::vector<std::string>{"--version"}}) {
    SCOPED_TRACE(arguments.empty() ? "" : arguments[0]);
    const ProcessResult run = checkRedirected(">/dev/full", arguments, dir.path);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitStatus, 4);
    // Searched for rather than compared whole, so that other messages may stand beside it, such as
    // one about missing.txt.
    EXPECT_NE(run.standardError.find("voran-check: cannot write the output: No space left on "
                                     "device\n"),
              std::string::npos)
        << run.standardError;
  }
}

// One input with the ending expected of it, the same with and without --json and under every
// memory limit.
struct LongInput {
  const char* name;
  std::string file;  // in the scratch folder, or a device
  int exitStatus;
  const char* inStandardError;
};

// Runs each input first without a limit, holds that run to the table, then takes it as the measure
// for the runs under limits: a limit may change neither status nor output.
TEST(CheckCommandTest, LongAndDamagedFilesUnderMemoryLimitsEndAsDocumented) {
  if (programsSanitized()) GTEST_SKIP() << "the sanitizers' shadow memory needs more address space";
  ScratchDir dir;
  // 20 << 20 is 20971520 bytes, well past the 8388608 that are checked.
  const std::string spaces(20 << 20, ' ');
  // The whole model lies before the spaces and so within the part checked, which is why this file
  // still ends with 0.
  writeFile(dir.file("model-then-spaces"), kExample + spaces);
  // Here the spaces push the field after the title beyond the part checked, so the file is refused
  // with status 4 instead of being judged on what was read.
  writeFile(dir.file("spaces-before-a-field"), "title\r\n" + spaces + "1\r\n");
  std::string lineFeeds;
  for (const char c : kExample) {
    if (c != '\r') lineFeeds += c;
  }
  writeFile(dir.file("line-feeds"), lineFeeds);
  // /dev/zero has no end, so its case can finish only if the program stops reading by itself.
  const LongInput inputs[] = {
      {"zero bytes", "/dev/zero", 2, "only its first 8388608 bytes are checked"},
      {"a model, then 20 MiB of spaces", dir.file("model-then-spaces"), 0,
       "only its first 8388608 bytes are checked; a run reads no further"},
      {"20 MiB of spaces before a field", dir.file("spaces-before-a-field"), 4,
       "a run reads on beyond its first 8388608 bytes"},
      {"LF line ends", dir.file("line-feeds"), 2, ""},
  };
  // 512 MiB, 1 GiB and 4 GiB. The shift is done in rlim_t because 4 << 30 does not fit a 32-bit
  // int.
  const rlim_t limits[] = {rlim_t{512} << 20, rlim_t{1} << 30, rlim_t{4} << 30};
  for (const LongInput& input : inputs) {
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, std::vector<std::string>{"--json"}}) {
      SCOPED_TRACE(std::string(input.name) + (options.empty() ? "" : " --json"));
      std::vector<std::string> arguments = options;
      arguments.push_back(input.file);
      const ProcessResult free = runProgram(VORAN_CHECK_BINARY, arguments, dir.path);
      EXPECT_EQ(free.exitStatus, input.exitStatus);
      EXPECT_NE(free.standardError.find(input.inStandardError), std::string::npos)
          << free.standardError;
      // A refused file leaves no output; any other has its whole report.
      EXPECT_EQ(free.standardOutput.empty(), input.exitStatus == 4);
      for (const rlim_t limit : limits) {
        SCOPED_TRACE(limit >> 20);
        ProcessOptions limited;
        limited.arguments = arguments;
        // RLIMIT_AS bounds the whole address space, so memory that is reserved but never touched
        // counts too.
        limited.limits = {{RLIMIT_AS, limit}};
        const ProcessResult run = runProgram(VORAN_CHECK_BINARY, dir.path, limited);
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.exitStatus, free.exitStatus);
        // Compared inside EXPECT_TRUE, so a mismatch does not print the two reports.
        EXPECT_TRUE(run.standardOutput == free.standardOutput);
        EXPECT_EQ(run.standardError, free.standardError);
      }
    }
  }
}

// Memory does not grow with the file: a file of 20 MiB and one of 200 MiB
// take about the same, a few times what is held.
TEST(CheckCommandTest, MemoryDoesNotGrowWithTheFile) {
  if (runsUnderEmulator()) GTEST_SKIP() << "the emulator's memory, not the program's";
  // The sanitizers' allocator keeps freed memory in quarantine.
  if (programsSanitized()) GTEST_SKIP() << "the sanitizers' memory, not the program's";
  ScratchDir dir;
  long peaks[2] = {0, 0};
  const std::size_t sizes[2] = {std::size_t{20} << 20, std::size_t{200} << 20};
  for (int k = 0; k < 2; ++k) {
    // The model comes first and the padding after it, so both sizes have the same fields and
    // status, and only the length differs.
    writeFile(dir.file("model"), kExample + std::string(sizes[k], ' '));
    ProcessOptions options;
    options.arguments = {"model"};
    options.measurePeakMemory = true;
    options.timeoutSeconds = 60;
    const ProcessResult run = runProgram(VORAN_CHECK_BINARY, dir.path, options);
    EXPECT_EQ(run.exitStatus, 0);
    peaks[k] = run.peakMemoryKb;
  }
  // A peak of 0 would mean that nothing was measured, and the upper bounds below would then pass
  // without proving anything.
  EXPECT_GT(peaks[0], 0);
  // 80 MiB is less than half of the larger file, so a program that held the file whole would fail
  // here.
  EXPECT_LT(peaks[1], 80 * 1024) << peaks[1] << " KiB";
  // The second file is 180 MiB longer but may cost less than 4 MiB more: after a first peak of
  // 30000 KiB, 34095 passes and 34096 fails.
  EXPECT_LT(peaks[1], peaks[0] + 4 * 1024) << peaks[0] << " KiB, then " << peaks[1] << " KiB";
}

}  // namespace
}  // namespace voran::testing
