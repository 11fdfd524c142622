// The system calls a run makes on its files, as a table of plain function
// pointers. A run's channel table holds its own copy, so that a test can make
// any call of one run fail (at its k-th call, with a chosen error) on real
// files while every other run, in the same process or not, makes the real
// calls. `context` is handed to every call unchanged; the real calls ignore
// it.
//
// The table is the same on every system; each system has a form of the real
// calls of its own (file_calls_posix.cc, file_calls_windows.cc). A file is
// named by a small non-negative number, its descriptor or handle. A call
// that fails returns -1, and `failure` then gives the run-time error number
// of that failure while nothing else has been called in between.
#ifndef VORAN_RUNTIME_FILE_CALLS_H_
#define VORAN_RUNTIME_FILE_CALLS_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/os_error.h"

namespace voran {

enum class FileAccess {
  kRead,   // an existing file, for reading
  kWrite,  // for writing, created when missing, never cut on opening
};

// What the channels need to know of an open file.
struct FileFacts {
  bool regular = false;  // a file on disk, not a device, pipe or console
  std::uint64_t size = 0;
};

// Of errno: the error numbers of failures that set errno, 0 for an
// interrupted call. The failure of the POSIX form's calls, and of test
// doubles that fail by setting errno on any system.
int errnoFailure(void* context, FileOperation operation);

// The system's reason for the failure errno tells of ("No such file or
// directory"), for a message to a person.
std::string errnoReason(void* context);

struct FileCalls {
  void* context = nullptr;
  // The file's number, in binary mode (no translation of line ends, no
  // end-of-file byte), not inherited by programs the process starts.
  int (*open)(void* context, const char* path, FileAccess access);
  // The number of bytes read or written (0 read: the end of the file).
  std::int64_t (*read)(void* context, int fd, void* buffer, std::size_t count);
  std::int64_t (*write)(void* context, int fd, const void* buffer, std::size_t count);
  // Flush to stable storage. A device or pipe, which has none, succeeds.
  int (*flush)(void* context, int fd);
  // Exclusive lock on the whole file, not waiting for it: held by the open
  // file until it is closed.
  int (*lock)(void* context, int fd);
  // Sets the file's length.
  int (*cut)(void* context, int fd, std::uint64_t length);
  int (*facts)(void* context, int fd, FileFacts* facts);
  int (*close)(void* context, int fd);
  // The run-time error number of the last failed call, which was part of
  // `operation`; 0 when a signal interrupted it before it did anything and
  // it is to be made again.
  int (*failure)(void* context, FileOperation operation) = errnoFailure;
  // The system's reason for the same failure, for a message to a person;
  // asked before `failure`, or after it with nothing else called between.
  std::string (*reason)(void* context) = errnoReason;
};

// The number of the process's standard input, for reading through the real
// calls (never to be closed by them); -1 when the process has none.
int standardInputFile();

// The real calls of the system the program was built for.
extern const FileCalls kSystemFileCalls;

}  // namespace voran

#endif  // VORAN_RUNTIME_FILE_CALLS_H_
