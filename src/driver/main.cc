// voran: reads the model VRIN.txt of the current directory, optimizes it and
// writes the report VROut.txt. No console input; the only arguments are
// --help and --version, which touch no file.
//
// Start-up makes the process safe for a run before any file is touched
// (driver/startup.h), and the memory the run needs is had or the run ends
// with "Program too big".
#include <cstdlib>
#include <new>
#include <string_view>
#include <vector>

#include "driver/command_line.h"
#include "driver/run.h"
#include "driver/startup.h"
#include "runtime/console.h"
#include "runtime/termination.h"

namespace {

// Room beyond the model for what a run allocates as it goes: the report's
// buffer, two texts of up to 32,750 bytes (the title and the comment being
// read) with their growth, the directory buffer of the name matching,
// formatted fields and the thrown value of an error stop. Had once at
// start-up and given back, it is there for the run: nothing else takes
// memory in between.
constexpr std::size_t kRunHeadroom =
    256 * 1024 + voran::kOutputBufferBytes + voran::kOutputBufferFields * sizeof(voran::FieldEnd);

void tooBig() {
  // Straight to the stream: stdio would want a buffer.
  voran::writeConsole(voran::ConsoleStream::kOutput, "Program too big");
}

struct ModelMemory {
  voran::Model* model = nullptr;
  ~ModelMemory() {
    if (model != nullptr) {
      model->~Model();
      voran::unmapModelPages(model, sizeof(voran::Model));
    }
  }
};

// The text of --help or --version, or the run-time error number a report
// write would stop with, after saying why on standard error.
int writeText(std::string_view text) {
  voran::failWritesWithoutSignals();
  voran::WriteFailure why;
  if (voran::writeConsole(voran::ConsoleStream::kOutput, text, &why)) return 0;
  return voran::reportTextWriteFailure(why);
}

}  // namespace

int main(int argc, char** argv) {
  // The arguments come first: nothing else happens before they are known to
  // ask for a run.
  const voran::Command command = voran::parseCommandLine(
      std::vector<std::string_view>(argv + (argc > 0 ? 1 : 0), argv + argc));
  switch (command.action) {
    case voran::CommandAction::kHelp:
      return writeText(voran::helpText());
    case voran::CommandAction::kVersion:
      return writeText(voran::versionText("voran"));
    case voran::CommandAction::kUsageError:
      voran::writeConsole(voran::ConsoleStream::kError, command.problem + "\n");
      voran::writeConsole(voran::ConsoleStream::kError, voran::usageLine());
      voran::writeConsole(voran::ConsoleStream::kError,
                          "Try 'voran --help' for more information.\n");
      return voran::kUsageExit;
    case voran::CommandAction::kRun:
      break;
  }

  voran::prepareProcess();
  // The start-up allocation must not throw: under a memory limit even the
  // nothrow form of new can need memory for an exception of its own, and
  // without it the process aborts. mmap and malloc report failure by their
  // results.
  ModelMemory memory;
  void* place = voran::mapModelPages(sizeof(voran::Model));
  void* headroom = place != nullptr ? std::malloc(kRunHeadroom) : nullptr;
  if (headroom == nullptr) {
    voran::unmapModelPages(place, sizeof(voran::Model));
    tooBig();
    return voran::kProgramTooBigExit;
  }
  std::free(headroom);
  // Every table and scalar starts at 0. The constructor allocates nothing.
  memory.model = new (place) voran::Model;
  // Clearing the screen is for a person at a terminal; logs and pipes get
  // only the error message.
  voran::clearScreenIfConsole();
  return voran::runInCurrentDirectory(*memory.model).exitStatus;
}
