// voran-check: shows how a run reads a model file, field by field, warns
// about the traps of the file format and tells how a run on the file ends.
// It reads the model file only and never writes a file.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "check/check_json.h"
#include "check/check_text.h"
#include "check/model_check.h"
#include "driver/command_line.h"
#include "driver/run.h"
#include "runtime/console.h"
#include "runtime/file_calls.h"
#include "runtime/file_names.h"
#include "runtime/os_error.h"

namespace {

// voran-check's verdicts on a model file are 0 to 2; a usage error has the
// status voran gives one.
static_assert(voran::kUsageExit > 2);

constexpr std::string_view kUsageLine = "usage: voran-check [--json] [MODEL_FILE]\n";

constexpr std::string_view kHelp =
    "usage: voran-check [--json] [MODEL_FILE]\n"
    "\n"
    "Shows how voran reads a model file: every field with its line and column,\n"
    "its raw bytes and the value stored, what it fills; the findings (traps of\n"
    "the file format that make a run read another model than the one meant);\n"
    "and how a run on the file ends. Without MODEL_FILE it reads the model file\n"
    "voran would read in the current directory (VRIN.txt, any case). It writes\n"
    "no file.\n"
    "\n"
    "  --json       print the same content as one JSON document\n"
    "  -h, --help   print this text\n"
    "  --version    print the version\n"
    "  --           end of the options: a MODEL_FILE may begin with '-'\n"
    "\n"
    "Exit status: 0 the model loads with no finding, 1 it loads with findings,\n"
    "2 a run stops with an error, 3 a usage error.\n";

// The whole file, or the run-time error number a run would stop with when it
// opens or reads it.
int readModelFile(const std::string& path, std::string& bytes) {
  const voran::FileCalls& calls = voran::kSystemFileCalls;
  int fd = -1;
  int number = 0;
  do {
    fd = calls.open(calls.context, path.c_str(), voran::FileAccess::kRead);
    if (fd < 0) number = calls.failure(calls.context, voran::FileOperation::kOpenForReading);
  } while (fd < 0 && number == 0);
  if (fd < 0) return number;
  char block[4096];
  for (;;) {
    const std::int64_t got = calls.read(calls.context, fd, block, sizeof block);
    if (got < 0) {
      number = calls.failure(calls.context, voran::FileOperation::kRead);
      if (number == 0) continue;
      calls.close(calls.context, fd);
      return number;
    }
    if (got == 0) break;
    bytes.append(block, static_cast<std::size_t>(got));
  }
  calls.close(calls.context, fd);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool json = false;
  bool optionsEnded = false;
  std::string fileName;
  bool fileGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!optionsEnded && (argument == "--help" || argument == "-h")) {
      voran::writeConsole(voran::ConsoleStream::kOutput, kHelp);
      return 0;
    }
    if (!optionsEnded && argument == "--version") {
      voran::writeConsole(voran::ConsoleStream::kOutput, voran::versionText("voran-check"));
      return 0;
    }
    if (!optionsEnded && argument == "--json") {
      json = true;
    } else if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if ((optionsEnded || argument.empty() || argument[0] != '-') && !fileGiven) {
      fileName = argument;
      fileGiven = true;
    } else {
      const std::string problem =
          !optionsEnded && !argument.empty() && argument[0] == '-'
              ? "voran-check: unknown option " + std::string(argument) + "\n"
              : "voran-check: only one model file can be checked\n";
      voran::writeConsole(voran::ConsoleStream::kError, problem);
      voran::writeConsole(voran::ConsoleStream::kError, kUsageLine);
      voran::writeConsole(voran::ConsoleStream::kError,
                          "Try 'voran-check --help' for more information.\n");
      return voran::kUsageExit;
    }
  }
  // The same name matching as a run uses for its model file.
  if (!fileGiven) fileName = voran::resolveFileName(voran::kModelFileName);

  std::string bytes;
  const int failure = readModelFile(fileName, bytes);
  const voran::CheckReport report =
      failure != 0 ? voran::checkUnreadableModel(failure) : voran::checkModel(bytes);
  voran::writeConsole(
      voran::ConsoleStream::kOutput,
      json ? voran::renderCheckJson(report, fileName) : voran::renderCheckText(report, fileName));
  return voran::checkExitStatus(report);
}
