// voran: reads the model VRIN.txt of the current directory, optimizes it and
// writes the report VROut.txt. No console input; the only arguments are
// --help and --version, which touch no file.
//
// Start-up makes the process safe for a run before any file is touched:
// descriptors 0, 1 and 2 are taken, the signals a failed write would raise
// are ignored, and the memory the run needs is had or the run ends with
// "Program too big".
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <string_view>
#include <vector>

#include "driver/command_line.h"
#include "driver/run.h"
#include "driver/write_all.h"
#include "runtime/termination.h"

namespace {

// A descriptor 0, 1 or 2 that the caller left closed would be the number of
// the first file the run opens, and the console message would go into the
// report. Each is opened on /dev/null instead (or, where that cannot be
// opened, on the root directory for no access at all, so that writing to it
// fails harmlessly). open takes the lowest free number, so each lands on its
// own.
void takeStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (open("/dev/null", O_RDWR) != fd) open("/", O_PATH);
  }
}

// A report on a pipe whose reader has gone, or over the file-size limit,
// would end the process by a signal; ignored, the write fails with EPIPE or
// EFBIG and the run stops with that write's numbered error.
void ignoreWriteSignals() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

// Room beyond the model for what a run allocates as it goes: the report's
// buffer, two texts of up to 32,750 bytes (the title and the comment being
// read) with their growth, the directory buffer of the name matching,
// formatted fields and the thrown value of an error stop. Had once at
// start-up and given back, it is there for the run: nothing else takes
// memory in between.
constexpr std::size_t kRunHeadroom =
    256 * 1024 + voran::kOutputBufferBytes + voran::kOutputBufferFields * sizeof(voran::FieldEnd);

void tooBig() {
  // Straight to the descriptor: stdio would want a buffer.
  static const char kMessage[] = "Program too big";
  [[maybe_unused]] const ssize_t ignored = write(STDOUT_FILENO, kMessage, sizeof kMessage - 1);
}

// The model's pages are mapped in one request with their page-table entries
// filled (MAP_POPULATE): the run writes nearly every one of them, and one
// request is far cheaper than the page faults that would each take one
// (about twenty of them, a tenth of the start-up's faults; measured 0.02 ms
// of a 0.9 ms run). A failed mapping is a refusal of memory like malloc's.
void* mapModelPages() {
  void* place = mmap(nullptr, sizeof(voran::Model), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  return place == MAP_FAILED ? nullptr : place;
}

void unmapModelPages(void* place) {
  if (place != nullptr) munmap(place, sizeof(voran::Model));
}

struct ModelMemory {
  voran::Model* model = nullptr;
  ~ModelMemory() {
    if (model != nullptr) {
      model->~Model();
      unmapModelPages(model);
    }
  }
};

// The text of --help or --version, or the run-time error number a report
// write would stop with, after saying why on standard error.
int writeText(std::string_view text) {
  ignoreWriteSignals();
  if (voran::writeAll(STDOUT_FILENO, text)) return 0;
  return voran::reportTextWriteFailure(errno);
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
      voran::writeAll(STDERR_FILENO, command.problem + "\n");
      voran::writeAll(STDERR_FILENO, voran::usageLine());
      voran::writeAll(STDERR_FILENO, "Try 'voran --help' for more information.\n");
      return voran::kUsageExit;
    case voran::CommandAction::kRun:
      break;
  }

  takeStandardDescriptors();
  ignoreWriteSignals();
  // The start-up allocation must not throw: under a memory limit even the
  // nothrow form of new can need memory for an exception of its own, and
  // without it the process aborts. mmap and malloc report failure by their
  // results.
  ModelMemory memory;
  void* place = mapModelPages();
  void* headroom = place != nullptr ? std::malloc(kRunHeadroom) : nullptr;
  if (headroom == nullptr) {
    unmapModelPages(place);
    tooBig();
    return voran::kProgramTooBigExit;
  }
  std::free(headroom);
  // Every table and scalar starts at 0. The constructor allocates nothing.
  memory.model = new (place) voran::Model();
  // Clearing the screen is for a person at a terminal; logs and pipes get
  // only the error message.
  if (isatty(STDERR_FILENO)) {
    static const char kClearScreen[] = "\x1b[2J\x1b[H";
    [[maybe_unused]] const ssize_t ignored =
        write(STDERR_FILENO, kClearScreen, sizeof kClearScreen - 1);
  }
  return voran::runInCurrentDirectory(*memory.model).exitStatus;
}
