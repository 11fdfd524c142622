// The system calls a run makes on its files, as a table of plain function
// pointers. A run's channel table holds its own copy, so that a test can make
// any call of one run fail (at its k-th call, with a chosen errno) on real
// files while every other run, in the same process or not, makes the real
// calls. `context` is handed to every call unchanged; the real calls ignore
// it.
#ifndef VORAN_RUNTIME_FILE_CALLS_H_
#define VORAN_RUNTIME_FILE_CALLS_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace voran {

struct FileCalls {
  void* context = nullptr;
  int (*open)(void* context, const char* path, int flags, mode_t mode);
  ssize_t (*read)(void* context, int fd, void* buffer, std::size_t count);
  ssize_t (*write)(void* context, int fd, const void* buffer, std::size_t count);
  // Flush to stable storage.
  int (*fsync)(void* context, int fd);
  // Exclusive lock on the whole file, not waiting for it.
  int (*lock)(void* context, int fd);
  int (*ftruncate)(void* context, int fd, off_t length);
  int (*fstat)(void* context, int fd, struct stat* info);
  int (*close)(void* context, int fd);
};

// The real calls.
extern const FileCalls kSystemFileCalls;

}  // namespace voran

#endif  // VORAN_RUNTIME_FILE_CALLS_H_
