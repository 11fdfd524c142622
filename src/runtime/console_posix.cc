// The console on a POSIX system: descriptors 1 and 2.
#include <unistd.h>

#include <cerrno>

#include "runtime/console.h"

namespace voran {

bool writeConsole(ConsoleStream stream, std::string_view text) {
  const int fd = stream == ConsoleStream::kOutput ? STDOUT_FILENO : STDERR_FILENO;
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void clearScreenIfConsole() {
  if (isatty(STDERR_FILENO)) writeConsole(ConsoleStream::kError, "\x1b[2J\x1b[H");
}

}  // namespace voran
