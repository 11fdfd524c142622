// The console on a POSIX system: descriptors 1 and 2.
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/console.h"
#include "runtime/system_reason.h"

namespace voran {

bool writeConsole(ConsoleStream stream, std::string_view text, WriteFailure* why) {
  const int fd = stream == ConsoleStream::kOutput ? STDOUT_FILENO : STDERR_FILENO;
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (why != nullptr) *why = WriteFailure{lastWriteFailureNumber(), lastSystemReason()};
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// SIGPIPE for a reader that has gone, SIGXFSZ beyond the file-size limit:
// ignored, the write fails with EPIPE or EFBIG.
void failWritesWithoutSignals() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

void clearScreenIfConsole() {
  if (isatty(STDERR_FILENO)) writeConsole(ConsoleStream::kError, "\x1b[2J\x1b[H");
}

}  // namespace voran
