#include "runtime/os_error.h"

#include <cerrno>
#include <iterator>

#include "runtime/run_error.h"

namespace voran {

namespace {

struct ErrnoKind {
  int errnoValue;
  int number;
};

// Kinds of failure and their numbers. A kind that is not listed (an invalid
// function, anything unforeseen) is an access failure, 75.
constexpr ErrnoKind kErrnoKinds[] = {
    {ENOTDIR, kErrorPathNotFound},
    {ENAMETOOLONG, kErrorPathNotFound},
    {ELOOP, kErrorPathNotFound},
    {EACCES, kErrorPathFileAccess},
    {EPERM, kErrorPathFileAccess},
    {EISDIR, kErrorPathFileAccess},
    {EMFILE, kErrorTooManyFiles},
    {ENFILE, kErrorTooManyFiles},
    {EROFS, kErrorPermissionDenied},
    {ETXTBSY, kErrorPermissionDenied},
    {EBUSY, kErrorPermissionDenied},
    // EWOULDBLOCK (the same value): the report is locked by another run.
    {EAGAIN, kErrorPermissionDenied},
    // No lock can be had on the file (a lock table full, a remote file
    // system's lock service gone): a lock violation as well.
    {ENOLCK, kErrorPermissionDenied},
    {EIO, kErrorDiskMedia},
    {ENXIO, kErrorDeviceUnavailable},
    {ENODEV, kErrorDeviceUnavailable},
    // A report on a pipe or FIFO whose reader has gone: the file that took
    // the report is no longer there to take more, as a FIFO that has no
    // reader when it is opened (ENXIO).
    {EPIPE, kErrorDeviceUnavailable},
    {ENOMEDIUM, kErrorDiskNotReady},
    {EMEDIUMTYPE, kErrorDiskMedia},
    {ENOMEM, kErrorOutOfMemory},
    {EFAULT, kErrorInternalMemory},
    {EBADF, kErrorBadRequest},
    {EINVAL, kErrorBadRequest},
    {EFBIG, kErrorDiskFull},
    {EDQUOT, kErrorDiskFull},
};

}  // namespace

int errorNumberForErrno(int errnoValue, FileOperation operation) {
  if (errnoValue == ENOENT) {
    // Only a missing model file is "file not found"; a name that cannot be
    // created means a directory of the path is gone.
    return operation == FileOperation::kOpenForReading ? kErrorFileNotFound : kErrorPathNotFound;
  }
  if (errnoValue == ENOSPC) {
    return operation == FileOperation::kWrite || operation == FileOperation::kClose
               ? kErrorDiskFull
               : kErrorPathFileAccess;
  }
  for (const ErrnoKind& kind : kErrnoKinds) {
    if (kind.errnoValue == errnoValue) return kind.number;
  }
  return kErrorPathFileAccess;
}

}  // namespace voran
