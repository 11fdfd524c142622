// voran's command line. A run takes no argument and asks nothing; the only
// arguments understood print a text and touch no file, and any other one is
// refused before the console is cleared or a file is touched, so that a
// mistyped argument can never cost the user a report.
#ifndef VORAN_DRIVER_COMMAND_LINE_H_
#define VORAN_DRIVER_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

#include "runtime/console.h"
#include "runtime/error_numbers.h"
#include "runtime/termination.h"

namespace voran {

// Exit status of a usage error, shared by voran and voran-check. A run of
// voran exits with 0 or a run-time error number, so the status must be none
// of those: 3 is the smallest that neither tool gives another meaning
// (voran-check uses 0 to 2 for its verdict on a model file).
inline constexpr int kUsageExit = 3;

constexpr bool isRunExitStatus(int status) {
  if (status == kNormalExit || status == kProgramTooBigExit) return true;
  for (const ErrorEntry& entry : kErrorList) {
    if (entry.number == status) return true;
  }
  return false;
}
static_assert(!isRunExitStatus(kUsageExit), "a usage error must not look like a run's end");

enum class CommandAction { kRun, kHelp, kVersion, kUsageError };

struct Command {
  CommandAction action = CommandAction::kRun;
  std::string problem;  // for a usage error: what is wrong, one line
};

// The arguments after the program name.
Command parseCommandLine(const std::vector<std::string_view>& arguments);

// What `voran --help` prints: what a run reads and writes, the exit statuses
// and where to learn more.
std::string_view helpText();

// The first line of `--help` and of a usage error of voran.
std::string_view usageLine();

// After a failed write of the text of --help or --version: says so with the
// system's reason on standard error and returns the exit status, the
// run-time error number a report write failing so stops with (61 on a full
// disk), so that a text lost is never a success.
int reportTextWriteFailure(const WriteFailure& why);

// "<program> <version>\n", the version of this build.
std::string versionText(std::string_view program);

}  // namespace voran

#endif  // VORAN_DRIVER_COMMAND_LINE_H_
