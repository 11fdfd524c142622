// The one place where a failed operating-system call becomes a run-time error
// number.
#ifndef VORAN_RUNTIME_OS_ERROR_H_
#define VORAN_RUNTIME_OS_ERROR_H_

namespace voran {

enum class FileOperation { kOpenForReading, kOpenForWriting, kRead, kWrite, kClose };

// Maps `errno` of a failed call to the run-time error number of its kind.
int errorNumberForErrno(int errnoValue, FileOperation operation);

}  // namespace voran

#endif  // VORAN_RUNTIME_OS_ERROR_H_
