// The one place where a failed operating-system call becomes a run-time error
// number: a table for errno and one for the error codes of Windows, each
// giving the same kind of failure the same number.
#ifndef VORAN_RUNTIME_OS_ERROR_H_
#define VORAN_RUNTIME_OS_ERROR_H_

namespace voran {

enum class FileOperation { kOpenForReading, kOpenForWriting, kRead, kWrite, kClose };

// Maps `errno` of a failed call to the run-time error number of its kind.
int errorNumberForErrno(int errnoValue, FileOperation operation);

// Maps the code of a failed Windows call (GetLastError) to the run-time error
// number of its kind. Plain numbers, so that the table is the same, and
// tested, on every system.
int errorNumberForWindowsError(unsigned long code, FileOperation operation);

}  // namespace voran

#endif  // VORAN_RUNTIME_OS_ERROR_H_
