#include "runtime/file_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace voran {

namespace {

int systemOpen(void*, const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}
ssize_t systemRead(void*, int fd, void* buffer, std::size_t count) {
  return ::read(fd, buffer, count);
}
ssize_t systemWrite(void*, int fd, const void* buffer, std::size_t count) {
  return ::write(fd, buffer, count);
}
int systemFsync(void*, int fd) { return ::fsync(fd); }
// flock rather than a record lock: it belongs to the open file, not to the
// process, so two runs in one process exclude each other as two processes
// do, and closing some other descriptor of the file does not drop it; the
// whole file is locked anyway.
int systemLock(void*, int fd) { return ::flock(fd, LOCK_EX | LOCK_NB); }
int systemFtruncate(void*, int fd, off_t length) { return ::ftruncate(fd, length); }
int systemFstat(void*, int fd, struct stat* info) { return ::fstat(fd, info); }
int systemClose(void*, int fd) { return ::close(fd); }

}  // namespace

const FileCalls kSystemFileCalls{nullptr,    systemOpen,      systemRead,  systemWrite, systemFsync,
                                 systemLock, systemFtruncate, systemFstat, systemClose};

}  // namespace voran
