#include "driver/command_line.h"

#include "voran_version.h"

namespace voran {

namespace {

constexpr std::string_view kUsageLine = "usage: voran [--help | --version]\n";

constexpr std::string_view kHelp =
    "usage: voran [--help | --version]\n"
    "\n"
    "Reads the model file VRIN.txt of the current directory (the name is found\n"
    "without regard to case), solves the model and writes the report VROut.txt\n"
    "beside it. The report file is emptied before the model file is opened, so\n"
    "an earlier report is lost even when the run stops. A run takes no argument\n"
    "and asks nothing; the console shows only the message of a run-time error,\n"
    "such as \"Error 53 at pgm-ctr: 102\".\n"
    "\n"
    "  -h, --help   print this text; no file is touched\n"
    "  --version    print the version; no file is touched\n"
    "\n"
    "Exit status:\n"
    "  0      the run ended normally and the report is complete\n"
    "  N      the run stopped with run-time error N, for example 53 (no model\n"
    "         file), 62 (the model file ends too early), 9 (a table bound\n"
    "         exceeded), 6 (overflow), 75 (a file cannot be opened)\n"
    "  7      no memory for the run (\"Program too big\"); no file touched\n"
    "  3      usage error: an argument other than the above; no file touched\n"
    "\n"
    "voran-check shows how a run reads a model file and warns of the traps of\n"
    "its format. More: man voran, man voran-check, and README.md in\n"
    "share/doc/voran where voran is installed.\n";

}  // namespace

Command parseCommandLine(const std::vector<std::string_view>& arguments) {
  Command command;
  if (arguments.empty()) return command;
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    command.action = CommandAction::kHelp;
  } else if (arguments.size() == 1 && arguments[0] == "--version") {
    command.action = CommandAction::kVersion;
  } else {
    command.action = CommandAction::kUsageError;
    const bool option = arguments.size() == 1 && !arguments[0].empty() && arguments[0][0] == '-';
    if (arguments.size() > 1) {
      command.problem = "voran: takes at most one argument, --help or --version";
    } else if (option) {
      command.problem = "voran: unknown option " + std::string(arguments[0]);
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

std::string versionText(std::string_view program) {
  return std::string(program) + " " + VORAN_VERSION + "\n";
}

}  // namespace voran
