#include "sweep/bounded_read.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace voran {

BoundedRead readAtMost(const std::string& path, std::size_t limit) {
  BoundedRead file;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    file.reason = std::strerror(errno);
    return file;
  }
  char block[65536];
  try {
    for (;;) {
      const ssize_t got = read(fd, block, sizeof block);
      if (got < 0) {
        if (errno == EINTR) continue;
        file.reason = std::strerror(errno);
        file.bytes.clear();
        close(fd);
        return file;
      }
      if (got == 0) break;
      if (file.bytes.size() + static_cast<std::size_t>(got) > limit) {
        file.tooLarge = true;
        file.bytes.clear();
        file.bytes.shrink_to_fit();
        file.reason = "larger than " + std::to_string(limit) + " bytes";
        close(fd);
        return file;
      }
      file.bytes.append(block, static_cast<std::size_t>(got));
    }
  } catch (const std::bad_alloc&) {
    file.bytes.clear();
    file.bytes.shrink_to_fit();
    file.reason = std::strerror(ENOMEM);
    close(fd);
    return file;
  }
  close(fd);
  file.read = true;
  return file;
}

}  // namespace voran
