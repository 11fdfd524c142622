// The run-time error list and the mapping of operating-system failures onto
// it.
#include "runtime/error_numbers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "runtime/errno_values.h"
#include "runtime/os_error.h"

namespace voran {
namespace {

// Two tables of cases, each walked by one loop, pin down the number-to-text lookup in errorText
// and the errno-to-number translation in errorNumberForErrno. The first also feeds in numbers that
// must fall back to "Unknown error". The second pairs each errno with the file operation that met
// it, since the number can depend on both. The tests share no state, and a failing row does not
// stop the rows after it.
TEST(ErrorNumbersTest, EveryNumberARunStopsWithHasItsText) {
  const struct {
    int number;
    const char* text;
  } cases[] = {
      {kErrorIllegalFunctionCall, "Illegal function call"},
      {kErrorOverflow, "Overflow"},
      {kErrorOutOfMemory, "Out of memory"},
      {kErrorSubscriptOutOfRange, "Subscript out of range"},
      {kErrorStringTooLong, "String too long"},
      {kErrorFileNotFound, "File not found"},
      {kErrorDiskFull, "Disk full"},
      {kErrorInputPastEnd, "Input past end of file"},
      {kErrorPermissionDenied, "Permission denied"},
      {kErrorDiskMedia, "Disk-media error"},
      {kErrorPathFileAccess, "Path/File access error"},
      {kErrorPathNotFound, "Path not found"},
      {kErrorInternalMemory, "Internal memory failure"},
      {kErrorDeviceIO, "Device I/O error"},
      // Numbers no statement of the system raises.
      {1, "Unknown error"},
      {11, "Unknown error"},
      {58, "Unknown error"},
      {63, "Unknown error"},
      {255, "Unknown error"},
  };
  // The number goes into the message because five rows expect the same "Unknown error", so the
  // text alone would not show which one failed.
  for (const auto& c : cases) EXPECT_EQ(errorText(c.number), c.text) << c.number;
}

// One errno can give two numbers. ENOENT is kErrorFileNotFound on an open for reading but
// kErrorPathNotFound on an open for writing, and ENOSPC is kErrorDiskFull on a write or close but
// kErrorPathFileAccess on an open for writing.
TEST(ErrorNumbersTest, EveryErrnoMapsToItsKind) {
  using Op = FileOperation;
  // EMEDIUMTYPE and ENOMEDIUM are Linux values outside POSIX, so the table compiles only where an
  // included header defines them.
  const struct {
    // The name errno itself is a macro of <cerrno> and cannot serve as a field name.
    int errnoValue;
    Op operation;
    int number;
  } cases[] = {
      {ENOENT, Op::kOpenForReading, kErrorFileNotFound},
      {ENOENT, Op::kOpenForWriting, kErrorPathNotFound},
      {ENOTDIR, Op::kOpenForReading, kErrorPathNotFound},
      {ENAMETOOLONG, Op::kOpenForWriting, kErrorPathNotFound},
      {ELOOP, Op::kOpenForReading, kErrorPathNotFound},
      {EACCES, Op::kOpenForWriting, kErrorPathFileAccess},
      {EPERM, Op::kOpenForWriting, kErrorPathFileAccess},
      {EISDIR, Op::kOpenForWriting, kErrorPathFileAccess},
      {EMFILE, Op::kOpenForReading, kErrorTooManyFiles},
      {ENFILE, Op::kOpenForWriting, kErrorTooManyFiles},
      {EROFS, Op::kOpenForWriting, kErrorPermissionDenied},
      {ETXTBSY, Op::kOpenForWriting, kErrorPermissionDenied},
      {EBUSY, Op::kOpenForWriting, kErrorPermissionDenied},
      {EAGAIN, Op::kWrite, kErrorPermissionDenied},
      {EIO, Op::kRead, kErrorDiskMedia},
      {EIO, Op::kWrite, kErrorDiskMedia},
      {EMEDIUMTYPE, Op::kOpenForReading, kErrorDiskMedia},
      {ENXIO, Op::kOpenForWriting, kErrorDeviceUnavailable},
      {ENODEV, Op::kOpenForReading, kErrorDeviceUnavailable},
      // The reader of a report on a pipe has gone, as ENXIO of a FIFO that
      // has no reader when it is opened.
      {EPIPE, Op::kWrite, kErrorDeviceUnavailable},
      {ENOLCK, Op::kOpenForWriting, kErrorPermissionDenied},
      {ENOMEDIUM, Op::kOpenForReading, kErrorDiskNotReady},
      {ENOMEM, Op::kOpenForReading, kErrorOutOfMemory},
      {EFAULT, Op::kRead, kErrorInternalMemory},
      {EBADF, Op::kWrite, kErrorBadRequest},
      {EINVAL, Op::kRead, kErrorBadRequest},
      {ENOSPC, Op::kWrite, kErrorDiskFull},
      {ENOSPC, Op::kClose, kErrorDiskFull},
      {ENOSPC, Op::kOpenForWriting, kErrorPathFileAccess},
      {EFBIG, Op::kWrite, kErrorDiskFull},
      {EDQUOT, Op::kWrite, kErrorDiskFull},
      // Anything unforeseen is an access failure.
      {EXDEV, Op::kOpenForWriting, kErrorPathFileAccess},
  };
  for (const auto& c : cases) {
    // The operation is printed as its enumerator's value; without it the two ENOENT rows would
    // fail with the same words.
    EXPECT_EQ(errorNumberForErrno(c.errnoValue, c.operation), c.number)
        << std::strerror(c.errnoValue) << " in operation " << static_cast<int>(c.operation);
  }
}

}  // namespace
}  // namespace voran
