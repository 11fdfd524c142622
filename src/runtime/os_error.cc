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
    {EAGAIN, kErrorPermissionDenied},
    {EIO, kErrorDiskMedia},
    {ENXIO, kErrorDeviceUnavailable},
    {ENODEV, kErrorDeviceUnavailable},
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
