/*
 * Fills and closes a temporary file before linking it to the wanted name; each failure after its
 * creation unlinks the temporary and returns a message.
 */
#include "sweep/new_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "driver/write_all.h"

namespace voran {

std::string writeNewFile(const std::string& path, const std::string& bytes) {
  const std::size_t slash = path.rfind('/');
  // Keeps the slash: "out/a.csv" gives "out/", a bare name gives ""; link needs both names on one
  // file system.
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string pattern = folder + ".voran-study-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return "cannot create a file beside " + path + ": " + std::strerror(errno);
  const std::string temporary(name.data());
  // The mode any new file gets, not mkstemp's private one.
  const mode_t mask = umask(0);
  // umask can be read only by setting it, so the old mask goes back at once.
  umask(mask);
  // A mask of 022 gives 0644.
  if (fchmod(fd, 0666 & ~mask) != 0) {
    const int modeErrno = errno;
    close(fd);
    unlink(temporary.c_str());
    return "cannot create " + path + ": " + std::strerror(modeErrno);
  }
  const bool written = writeAll(fd, bytes);
  const int writeErrno = errno;
  const bool closed = close(fd) == 0;
  if (!written || !closed) {
    unlink(temporary.c_str());
    return "cannot write " + path + ": " + std::strerror(written ? errno : writeErrno);
  }
  // rename would replace an existing file here.
  if (link(temporary.c_str(), path.c_str()) != 0) {
    const int linkErrno = errno;
    unlink(temporary.c_str());
    return "cannot create " + path + ": " +
           (linkErrno == EEXIST ? std::string("it exists already") : std::strerror(linkErrno));
  }
  // The data stays reachable through path, its other link.
  unlink(temporary.c_str());
  return "";
}

}  // namespace voran
