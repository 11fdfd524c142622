// The real file calls on a POSIX system.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/file_calls.h"

namespace voran {

namespace {

int systemOpen(void*, const char* path, FileAccess access) {
  return access == FileAccess::kRead ? ::open(path, O_RDONLY | O_CLOEXEC)
                                     : ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
}
std::int64_t systemRead(void*, int fd, void* buffer, std::size_t count) {
  return ::read(fd, buffer, count);
}
std::int64_t systemWrite(void*, int fd, const void* buffer, std::size_t count) {
  return ::write(fd, buffer, count);
}
// A flush that a device or pipe does not support (a terminal, /dev/null, a
// FIFO) is no failure: such a file has no stable storage to reach. On a
// regular file the same errors are failures.
int systemFlush(void*, int fd) {
  if (::fsync(fd) == 0) return 0;
  const int failure = errno;
  if (failure != EINVAL && failure != ENOTSUP && failure != EOPNOTSUPP && failure != EROFS) {
    return -1;
  }
  struct stat info;
  if (::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) return 0;
  errno = failure;
  return -1;
}
// flock rather than a record lock: it belongs to the open file, not to the
// process, so two runs in one process exclude each other as two processes
// do, and closing some other descriptor of the file does not drop it; the
// whole file is locked anyway.
int systemLock(void*, int fd) { return ::flock(fd, LOCK_EX | LOCK_NB); }
int systemCut(void*, int fd, std::uint64_t length) {
  return ::ftruncate(fd, static_cast<off_t>(length));
}
int systemFacts(void*, int fd, FileFacts* facts) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return -1;
  facts->regular = S_ISREG(info.st_mode);
  facts->size = static_cast<std::uint64_t>(info.st_size);
  return 0;
}
int systemClose(void*, int fd) { return ::close(fd); }

}  // namespace

const FileCalls kSystemFileCalls{nullptr,     systemOpen,   systemRead, systemWrite,
                                 systemFlush, systemLock,   systemCut,  systemFacts,
                                 systemClose, errnoFailure, errnoReason};

int standardInputFile() { return STDIN_FILENO; }

}  // namespace voran
