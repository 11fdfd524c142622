/*
 * Repeats write on whatever the last call left over, until nothing remains.
 */
#include "driver/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace voran {

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0) {
      // Nothing was written, so the same bytes go again.
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace voran
