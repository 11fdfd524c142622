// voran-check: shows how a run reads a model file, field by field, warns
// about the traps of the file format and tells how a run on the file ends.
// It reads the model file only and never writes a file.
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "check/check_json.h"
#include "check/check_text.h"
#include "check/model_check.h"
#include "check/model_file.h"
#include "driver/command_line.h"
#include "driver/run.h"
#include "runtime/console.h"
#include "runtime/file_names.h"

namespace {

// voran-check's verdicts on a model file are 0 to 2; a usage error has the
// status voran gives one; 4 and 7 are the faults of the tool itself, 7 as
// voran's "Program too big".
constexpr int kOutputFault = 4;
constexpr int kNoMemory = 7;
static_assert(voran::kUsageExit > 2 && voran::kUsageExit != kOutputFault &&
              voran::kUsageExit != kNoMemory);

constexpr std::string_view kUsageLine = "usage: voran-check [--json] [--] [MODEL_FILE | -]\n";

constexpr std::string_view kHelp =
    "usage: voran-check [--json] [--] [MODEL_FILE | -]\n"
    "\n"
    "Shows how voran reads a model file: every field with its line and column,\n"
    "its raw bytes and the value stored, what it fills; the findings (traps of\n"
    "the file format that make a run read another model than the one meant);\n"
    "and how a run on the file ends. Without MODEL_FILE it reads the model file\n"
    "voran would read in the current directory (VRIN.txt, any case); with -,\n"
    "standard input. It writes no file. Messages go to standard error.\n"
    "\n"
    "  --json       print the same content as one JSON document\n"
    "  -h, --help   print this text\n"
    "  --version    print the version\n"
    "  --           end of the options: a MODEL_FILE may begin with '-'\n"
    "\n"
    "Exit status: 0 the model loads with no finding, 1 it loads with findings,\n"
    "2 a run stops with an error (also when the file cannot be read), 3 a usage\n"
    "error, 4 the output cannot be written or the file is longer than is held\n"
    "and a run reads on, 7 not enough memory.\n";

void message(const std::string& text) {
  voran::writeConsole(voran::ConsoleStream::kError, "voran-check: " + text + "\n");
}

// Standard output is all the tool leaves: a failed or short write of it is
// said, with the system's reason, and is the tool's fault status.
int output(std::string_view text, int status) {
  voran::WriteFailure why;
  if (voran::writeConsole(voran::ConsoleStream::kOutput, text, &why)) return status;
  message("cannot write the output: " + why.reason);
  return kOutputFault;
}

int checkCommand(int argc, char** argv) {
  bool json = false;
  bool optionsEnded = false;
  std::string fileName;
  bool fileGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const bool option = !optionsEnded && argument.size() > 1 && argument[0] == '-';
    if (option && (argument == "--help" || argument == "-h")) return output(kHelp, 0);
    if (option && argument == "--version") {
      return output(voran::versionText("voran-check"), 0);
    }
    if (option && argument == "--json") {
      json = true;
    } else if (option && argument == "--") {
      optionsEnded = true;
    } else if (!option && !fileGiven) {
      fileName = argument;
      fileGiven = true;
    } else {
      message(option ? "unknown option " + std::string(argument)
                     : std::string("only one model file can be checked"));
      voran::writeConsole(voran::ConsoleStream::kError, kUsageLine);
      voran::writeConsole(voran::ConsoleStream::kError,
                          "Try 'voran-check --help' for more information.\n");
      return voran::kUsageExit;
    }
  }
  // The same name matching as a run uses for its model file.
  if (!fileGiven) fileName = voran::resolveFileName(voran::kModelFileName);

  const voran::ModelFile file = voran::readModelFile(fileName);
  if (!file.read) {
    message(fileName + ": " + file.reason);
    // A file a run cannot open or read is the run's stop, and is reported
    // as such; one a run could read but that is not held is not checked.
    if (file.errorNumber == 0) return kOutputFault;
  }
  if (file.cut) {
    message(fileName + ": only its first " + std::to_string(file.bytes.size()) +
            " bytes are checked; a run reads no further");
  }
  const voran::CheckReport report =
      file.read ? voran::checkModel(file.bytes) : voran::checkUnreadableModel(file.errorNumber);
  return output(
      json ? voran::renderCheckJson(report, fileName) : voran::renderCheckText(report, fileName),
      voran::checkExitStatus(report));
}

}  // namespace

int main(int argc, char** argv) {
  // A reader of the output that has gone is a failed write, said and given
  // its status, not the end of the process by a signal.
  voran::failWritesWithoutSignals();
  try {
    return checkCommand(argc, argv);
  } catch (const std::bad_alloc&) {
    message("not enough memory");
    return kNoMemory;
  } catch (const std::exception& error) {
    message(std::string("cannot go on: ") + error.what());
    return kNoMemory;
  }
}
