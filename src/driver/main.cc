// voran: reads the model VRIN.txt of the current directory, optimizes it and
// writes the report VROut.txt. No console input; the only arguments are
// --help and --version, which touch no file.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "driver/command_line.h"
#include "driver/run.h"
#include "runtime/termination.h"

namespace {

void writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The arguments come first: nothing else happens before they are known to
  // ask for a run.
  const voran::Command command = voran::parseCommandLine(
      std::vector<std::string_view>(argv + (argc > 0 ? 1 : 0), argv + argc));
  switch (command.action) {
    case voran::CommandAction::kHelp:
      writeAll(STDOUT_FILENO, voran::helpText());
      return 0;
    case voran::CommandAction::kVersion:
      writeAll(STDOUT_FILENO, voran::versionText("voran"));
      return 0;
    case voran::CommandAction::kUsageError:
      writeAll(STDERR_FILENO, command.problem + "\n");
      writeAll(STDERR_FILENO, voran::usageLine());
      writeAll(STDERR_FILENO, "Try 'voran --help' for more information.\n");
      return voran::kUsageExit;
    case voran::CommandAction::kRun:
      break;
  }

  // Every table and scalar starts at 0.
  std::unique_ptr<voran::Model> model(new (std::nothrow) voran::Model());
  if (!model) {
    std::fputs("Program too big", stdout);
    return voran::kProgramTooBigExit;
  }
  // Clearing the screen is for a person at a terminal; logs and pipes get
  // only the error message.
  if (isatty(STDERR_FILENO)) {
    static const char kClearScreen[] = "\x1b[2J\x1b[H";
    [[maybe_unused]] const ssize_t ignored =
        write(STDERR_FILENO, kClearScreen, sizeof kClearScreen - 1);
  }
  return voran::runInCurrentDirectory(*model).exitStatus;
}
