#include "runtime/os_error.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "runtime/errno_values.h"
#include "runtime/file_calls.h"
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

// Error codes of Windows (winerror.h), named as there: the table is built
// and tested on every system, so it cannot take them from the header.
enum WindowsError : unsigned long {
  ERROR_INVALID_FUNCTION = 1,
  ERROR_FILE_NOT_FOUND = 2,
  ERROR_PATH_NOT_FOUND = 3,
  ERROR_TOO_MANY_OPEN_FILES = 4,
  ERROR_ACCESS_DENIED = 5,
  ERROR_INVALID_HANDLE = 6,
  ERROR_ARENA_TRASHED = 7,
  ERROR_NOT_ENOUGH_MEMORY = 8,
  ERROR_INVALID_BLOCK = 9,
  ERROR_BAD_ENVIRONMENT = 10,
  ERROR_BAD_FORMAT = 11,
  ERROR_INVALID_ACCESS = 12,
  ERROR_INVALID_DATA = 13,
  ERROR_OUTOFMEMORY = 14,
  ERROR_INVALID_DRIVE = 15,
  ERROR_WRITE_PROTECT = 19,
  ERROR_BAD_UNIT = 20,
  ERROR_NOT_READY = 21,
  ERROR_BAD_COMMAND = 22,
  ERROR_CRC = 23,
  ERROR_BAD_LENGTH = 24,
  ERROR_SEEK = 25,
  ERROR_NOT_DOS_DISK = 26,
  ERROR_SECTOR_NOT_FOUND = 27,
  ERROR_WRITE_FAULT = 29,
  ERROR_READ_FAULT = 30,
  ERROR_GEN_FAILURE = 31,
  ERROR_SHARING_VIOLATION = 32,
  ERROR_LOCK_VIOLATION = 33,
  ERROR_WRONG_DISK = 34,
  ERROR_SHARING_BUFFER_EXCEEDED = 36,
  ERROR_HANDLE_DISK_FULL = 39,
  ERROR_NOT_SUPPORTED = 50,
  ERROR_DEV_NOT_EXIST = 55,
  ERROR_NETNAME_DELETED = 64,
  ERROR_FILE_EXISTS = 80,
  ERROR_INVALID_PARAMETER = 87,
  ERROR_DRIVE_LOCKED = 108,
  ERROR_BROKEN_PIPE = 109,
  ERROR_OPEN_FAILED = 110,
  ERROR_DISK_FULL = 112,
  ERROR_INVALID_NAME = 123,
  ERROR_BAD_PATHNAME = 161,
  ERROR_LOCK_FAILED = 167,
  ERROR_BUSY = 170,
  ERROR_FILENAME_EXCED_RANGE = 206,
  ERROR_NO_DATA = 232,
  ERROR_DIRECTORY = 267,
  ERROR_NOACCESS = 998,
  ERROR_NO_MEDIA_IN_DRIVE = 1112,
  ERROR_UNRECOGNIZED_MEDIA = 1785,
  ERROR_DISK_QUOTA_EXCEEDED = 1295,
  ERROR_USER_MAPPED_FILE = 1224,
  ERROR_DEVICE_NOT_CONNECTED = 1167,
  ERROR_FILE_TOO_LARGE = 223,
};

struct WindowsErrorKind {
  unsigned long code;
  int number;
};

// The same kinds as the errno table, with the same numbers; the codes that
// the DOS calls of old already had keep the numbers those stood for. A code
// that is not listed is an access failure, 75, as an unlisted errno is.
constexpr WindowsErrorKind kWindowsErrorKinds[] = {
    // A directory of the path does not exist, or the path cannot name one
    // (ENOTDIR, ENAMETOOLONG).
    {ERROR_PATH_NOT_FOUND, kErrorPathNotFound},
    {ERROR_BAD_PATHNAME, kErrorPathNotFound},
    {ERROR_FILENAME_EXCED_RANGE, kErrorPathNotFound},
    {ERROR_DIRECTORY, kErrorPathNotFound},
    // A name the file system refuses (a reserved character): the name is
    // bad, not the path.
    {ERROR_INVALID_NAME, kErrorBadFileName},
    // No more files can be opened (EMFILE).
    {ERROR_TOO_MANY_OPEN_FILES, kErrorTooManyFiles},
    {ERROR_SHARING_BUFFER_EXCEEDED, kErrorTooManyFiles},
    // Access denied: a read-only file, a directory, a file being deleted
    // (EACCES, EISDIR); an invalid function is listed with it.
    {ERROR_ACCESS_DENIED, kErrorPathFileAccess},
    {ERROR_INVALID_FUNCTION, kErrorPathFileAccess},
    {ERROR_FILE_EXISTS, kErrorPathFileAccess},
    {ERROR_OPEN_FAILED, kErrorPathFileAccess},
    // Write-protected medium, a file used or locked by another program: the
    // report another run holds is ERROR_LOCK_VIOLATION (EROFS, EAGAIN, EBUSY).
    {ERROR_WRITE_PROTECT, kErrorPermissionDenied},
    {ERROR_SHARING_VIOLATION, kErrorPermissionDenied},
    {ERROR_LOCK_VIOLATION, kErrorPermissionDenied},
    {ERROR_LOCK_FAILED, kErrorPermissionDenied},
    {ERROR_DRIVE_LOCKED, kErrorPermissionDenied},
    {ERROR_BUSY, kErrorPermissionDenied},
    {ERROR_USER_MAPPED_FILE, kErrorPermissionDenied},
    // The drive is not ready, no medium in it (ENOMEDIUM).
    {ERROR_NOT_READY, kErrorDiskNotReady},
    {ERROR_NO_MEDIA_IN_DRIVE, kErrorDiskNotReady},
    // Medium errors: data (CRC), seek, sector not found, an unrecognised
    // medium, read and write faults (EIO, EMEDIUMTYPE).
    {ERROR_CRC, kErrorDiskMedia},
    {ERROR_SEEK, kErrorDiskMedia},
    {ERROR_NOT_DOS_DISK, kErrorDiskMedia},
    {ERROR_SECTOR_NOT_FOUND, kErrorDiskMedia},
    {ERROR_READ_FAULT, kErrorDiskMedia},
    {ERROR_WRITE_FAULT, kErrorDiskMedia},
    {ERROR_WRONG_DISK, kErrorDiskMedia},
    {ERROR_UNRECOGNIZED_MEDIA, kErrorDiskMedia},
    // A general device failure.
    {ERROR_GEN_FAILURE, kErrorDeviceIO},
    // The device or drive is unavailable or unknown (ENXIO, ENODEV); a pipe
    // whose reader has gone (EPIPE), a network file whose share is gone.
    {ERROR_INVALID_DRIVE, kErrorDeviceUnavailable},
    {ERROR_BAD_UNIT, kErrorDeviceUnavailable},
    {ERROR_DEV_NOT_EXIST, kErrorDeviceUnavailable},
    {ERROR_DEVICE_NOT_CONNECTED, kErrorDeviceUnavailable},
    {ERROR_NETNAME_DELETED, kErrorDeviceUnavailable},
    {ERROR_BROKEN_PIPE, kErrorDeviceUnavailable},
    {ERROR_NO_DATA, kErrorDeviceUnavailable},
    // Not enough memory (ENOMEM).
    {ERROR_NOT_ENOUGH_MEMORY, kErrorOutOfMemory},
    {ERROR_OUTOFMEMORY, kErrorOutOfMemory},
    // The system's memory bookkeeping damaged, or a memory block or
    // environment handed to it invalid (EFAULT).
    {ERROR_ARENA_TRASHED, kErrorInternalMemory},
    {ERROR_INVALID_BLOCK, kErrorInternalMemory},
    {ERROR_BAD_ENVIRONMENT, kErrorInternalMemory},
    {ERROR_NOACCESS, kErrorInternalMemory},
    // Any other rejected request: an invalid handle, data, format, access
    // code, command or length (EBADF, EINVAL).
    {ERROR_INVALID_HANDLE, kErrorBadRequest},
    {ERROR_BAD_FORMAT, kErrorBadRequest},
    {ERROR_INVALID_ACCESS, kErrorBadRequest},
    {ERROR_INVALID_DATA, kErrorBadRequest},
    {ERROR_BAD_COMMAND, kErrorBadRequest},
    {ERROR_BAD_LENGTH, kErrorBadRequest},
    {ERROR_INVALID_PARAMETER, kErrorBadRequest},
    {ERROR_NOT_SUPPORTED, kErrorBadRequest},
    // The quota or the file-size limit reached (EDQUOT, EFBIG).
    {ERROR_DISK_QUOTA_EXCEEDED, kErrorDiskFull},
    {ERROR_FILE_TOO_LARGE, kErrorDiskFull},
};

}  // namespace

int errorNumberForWindowsError(unsigned long code, FileOperation operation) {
  if (code == ERROR_FILE_NOT_FOUND) {
    // As ENOENT: only a missing model file is "file not found".
    return operation == FileOperation::kOpenForReading ? kErrorFileNotFound : kErrorPathNotFound;
  }
  if (code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL) {
    // As ENOSPC: the disk full while writing, or no room for a new file.
    return operation == FileOperation::kWrite || operation == FileOperation::kClose
               ? kErrorDiskFull
               : kErrorPathFileAccess;
  }
  for (const WindowsErrorKind& kind : kWindowsErrorKinds) {
    if (kind.code == code) return kind.number;
  }
  return kErrorPathFileAccess;
}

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

namespace voran {

int errnoFailure(void*, FileOperation operation) {
  return errno == EINTR ? 0 : errorNumberForErrno(errno, operation);
}

std::string errnoReason(void*) { return std::strerror(errno); }

}  // namespace voran
