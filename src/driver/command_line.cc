/*
 * Decides from the arguments whether voran runs, prints a text or refuses, and holds the fixed
 * texts it prints. parseCommandLine only fills in a Command and prints nothing; main acts on the
 * result before it prepares the process for a run. The help and version texts go back to main,
 * which writes them and, if that fails, hands the cause to reportTextWriteFailure to get the exit
 * status.
 */
#include "driver/command_line.h"

#include "runtime/console.h"
#include "voran_version.h"

namespace voran {

namespace {

// The same words open kHelp as a separate literal, so a change to one needs the same change to the
// other.
constexpr std::string_view kUsageLine = "usage: voran [--help | --version | --]\n";

constexpr std::string_view kHelp =
    "usage: voran [--help | --version | --]\n"
    "\n"
    "Reads the model file VRIN.txt of the current directory (the name is found\n"
    "without regard to case), solves the model and writes the report VROut.txt\n"
    "beside it. The report file is emptied before the model file is opened, so\n"
    "an earlier report is lost even when the run stops. A run takes no argument\n"
    "and asks nothing; the console shows only the message of a run-time error,\n"
    "such as \"Error 53 at pgm-ctr: 102\". When standard error is a terminal, the\n"
    "screen is cleared first; to keep it, send standard error to a file\n"
    "(voran 2>voran.log).\n"
    "\n"
    "  -h, --help   print this text; no file is touched\n"
    "  --version    print the version; no file is touched\n"
    "  --           end of the options (voran -- is a run like voran)\n"
    "\n"
    "Exit status:\n"
    "  0      the run ended normally and the report is complete\n"
    "  N      the run stopped with run-time error N, for example 53 (no model\n"
    "         file), 62 (the model file ends too early), 9 (a table bound\n"
    "         exceeded), 6 (overflow), 75 (a file cannot be opened)\n"
    "  7      no memory for the run (\"Program too big\"); no file touched\n"
    "  3      usage error: an argument other than the above; no file touched\n"
    "  61     --help or --version cannot write its text (a full disk; another\n"
    "         fault gives the number a report write would)\n"
    "\n"
    "voran-check shows how a run reads a model file and warns of the traps of\n"
    "its format; voran-study shows the optimal plan, tables, sweeps and maps of\n"
    "a model and verifies old reports.\n"
    "More: man voran, man voran-check, man voran-study, and README.md in\n"
    "share/doc/voran where voran is installed.\n";

}  // namespace

Command parseCommandLine(const std::vector<std::string_view>& arguments) {
  Command command;
  // "--" ends the options, as in every tool: what follows is an operand,
  // and voran takes none.
  const bool optionsEnded = !arguments.empty() && arguments[0] == "--";
  // Only a leading "--" is dropped. In "voran -- --help" the operand "--help" remains and is
  // refused like a file name.
  const std::vector<std::string_view> operands(arguments.begin() + (optionsEnded ? 1 : 0),
                                               arguments.end());
  // A new Command already has the action kRun, so no arguments, or "--" alone, means a run.
  if (operands.empty()) return command;
  // An option counts only when it stands alone: "voran --help --version" has two operands and ends
  // as a usage error.
  if (!optionsEnded && operands.size() == 1 && (operands[0] == "--help" || operands[0] == "-h")) {
    command.action = CommandAction::kHelp;
  } else if (!optionsEnded && operands.size() == 1 && operands[0] == "--version") {
    command.action = CommandAction::kVersion;
  } else {
    command.action = CommandAction::kUsageError;
    // The test for an empty operand must come before operands[0][0]. An empty argument is thus no
    // option and gets the message about file names.
    const bool option =
        !optionsEnded && operands.size() == 1 && !operands[0].empty() && operands[0][0] == '-';
    // The count is tested first, so two or more operands get this message whatever they look like.
    if (operands.size() > 1) {
      command.problem = "voran: takes at most one argument, --help or --version";
    } else if (option) {
      command.problem = "voran: unknown option " + std::string(operands[0]);
    } else {
      // The model file's name is fixed: a name given is never read.
      command.problem =
          "voran: takes no file name: it always reads VRIN.txt of the current "
          "directory";
    }
  }
  return command;
}

std::string_view helpText() { return kHelp; }

std::string_view usageLine() { return kUsageLine; }

// The result of this write is not looked at: if standard error fails too, the exit status still
// tells of the failure.
int reportTextWriteFailure(const WriteFailure& why) {
  writeConsole(ConsoleStream::kError, "voran: cannot write the text: " + why.reason + "\n");
  return why.errorNumber;
}

std::string versionText(std::string_view program) {
  return std::string(program) + " " + VORAN_VERSION + "\n";
}

}  // namespace voran
