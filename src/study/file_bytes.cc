#include "study/file_bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace voran {

FileBytes readFileBytes(const std::string& path) {
  FileBytes file;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    file.reason = std::strerror(errno);
    return file;
  }
  char block[65536];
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
    file.bytes.append(block, static_cast<std::size_t>(got));
  }
  close(fd);
  file.read = true;
  return file;
}

}  // namespace voran
