// The Windows error codes against the kinds of failure they stand for. The
// codes are written out as numbers (with their names from winerror.h), so
// that the table is checked on every system the tests are built for.
#include "runtime/os_error.h"

#include <gtest/gtest.h>

#include "runtime/error_numbers.h"

namespace voran {
namespace {

TEST(OsErrorTest, EveryWindowsErrorMapsToItsKind) {
  using Op = FileOperation;
  const struct {
    unsigned long code;
    const char* name;
    Op operation;
    int number;
  } cases[] = {
      // A missing file is "file not found" only where it is read.
      {2, "ERROR_FILE_NOT_FOUND", Op::kOpenForReading, 53},
      {2, "ERROR_FILE_NOT_FOUND", Op::kOpenForWriting, 76},
      {3, "ERROR_PATH_NOT_FOUND", Op::kOpenForReading, 76},
      {3, "ERROR_PATH_NOT_FOUND", Op::kOpenForWriting, 76},
      {161, "ERROR_BAD_PATHNAME", Op::kOpenForWriting, 76},
      {206, "ERROR_FILENAME_EXCED_RANGE", Op::kOpenForReading, 76},
      {267, "ERROR_DIRECTORY", Op::kOpenForReading, 76},
      {123, "ERROR_INVALID_NAME", Op::kOpenForWriting, 64},
      {4, "ERROR_TOO_MANY_OPEN_FILES", Op::kOpenForReading, 67},
      {36, "ERROR_SHARING_BUFFER_EXCEEDED", Op::kOpenForWriting, 67},
      // Access denied: read-only, a directory; an invalid function with it.
      {5, "ERROR_ACCESS_DENIED", Op::kOpenForWriting, 75},
      {5, "ERROR_ACCESS_DENIED", Op::kRead, 75},
      {1, "ERROR_INVALID_FUNCTION", Op::kWrite, 75},
      // Write-protected, shared or locked: the report held by another run.
      {19, "ERROR_WRITE_PROTECT", Op::kWrite, 70},
      {32, "ERROR_SHARING_VIOLATION", Op::kOpenForWriting, 70},
      {33, "ERROR_LOCK_VIOLATION", Op::kOpenForWriting, 70},
      {33, "ERROR_LOCK_VIOLATION", Op::kRead, 70},
      {167, "ERROR_LOCK_FAILED", Op::kOpenForWriting, 70},
      {21, "ERROR_NOT_READY", Op::kOpenForReading, 71},
      {1112, "ERROR_NO_MEDIA_IN_DRIVE", Op::kOpenForReading, 71},
      // Medium errors.
      {23, "ERROR_CRC", Op::kRead, 72},
      {25, "ERROR_SEEK", Op::kRead, 72},
      {26, "ERROR_NOT_DOS_DISK", Op::kOpenForReading, 72},
      {27, "ERROR_SECTOR_NOT_FOUND", Op::kRead, 72},
      {29, "ERROR_WRITE_FAULT", Op::kWrite, 72},
      {30, "ERROR_READ_FAULT", Op::kRead, 72},
      {1785, "ERROR_UNRECOGNIZED_MEDIA", Op::kOpenForReading, 72},
      {31, "ERROR_GEN_FAILURE", Op::kWrite, 57},
      // The device or drive unavailable; a pipe whose reader has gone.
      {15, "ERROR_INVALID_DRIVE", Op::kOpenForWriting, 68},
      {20, "ERROR_BAD_UNIT", Op::kOpenForReading, 68},
      {55, "ERROR_DEV_NOT_EXIST", Op::kRead, 68},
      {109, "ERROR_BROKEN_PIPE", Op::kWrite, 68},
      {232, "ERROR_NO_DATA", Op::kWrite, 68},
      {8, "ERROR_NOT_ENOUGH_MEMORY", Op::kOpenForReading, 7},
      {14, "ERROR_OUTOFMEMORY", Op::kWrite, 7},
      {7, "ERROR_ARENA_TRASHED", Op::kRead, 242},
      {9, "ERROR_INVALID_BLOCK", Op::kRead, 242},
      {10, "ERROR_BAD_ENVIRONMENT", Op::kOpenForReading, 242},
      {998, "ERROR_NOACCESS", Op::kWrite, 242},
      // Other rejected requests.
      {6, "ERROR_INVALID_HANDLE", Op::kWrite, 51},
      {11, "ERROR_BAD_FORMAT", Op::kRead, 51},
      {12, "ERROR_INVALID_ACCESS", Op::kOpenForWriting, 51},
      {13, "ERROR_INVALID_DATA", Op::kRead, 51},
      {22, "ERROR_BAD_COMMAND", Op::kWrite, 51},
      {24, "ERROR_BAD_LENGTH", Op::kWrite, 51},
      {87, "ERROR_INVALID_PARAMETER", Op::kClose, 51},
      // The disk full: 61 while writing and closing, an access failure where
      // a file cannot be created.
      {112, "ERROR_DISK_FULL", Op::kWrite, 61},
      {112, "ERROR_DISK_FULL", Op::kClose, 61},
      {112, "ERROR_DISK_FULL", Op::kOpenForWriting, 75},
      {39, "ERROR_HANDLE_DISK_FULL", Op::kWrite, 61},
      {1295, "ERROR_DISK_QUOTA_EXCEEDED", Op::kWrite, 61},
      {223, "ERROR_FILE_TOO_LARGE", Op::kWrite, 61},
      // Anything unforeseen is an access failure.
      {17, "ERROR_NOT_SAME_DEVICE", Op::kOpenForWriting, 75},
      {0, "ERROR_SUCCESS (no code at all)", Op::kRead, 75},
      {0xFFFFFFFFul, "no such code", Op::kWrite, 75},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorNumberForWindowsError(c.code, c.operation), c.number)
        << c.name << " in operation " << static_cast<int>(c.operation);
  }
}

// Every number the Windows table gives has its text, as the errno table's
// numbers do: a run's stop is always one the error list knows.
TEST(OsErrorTest, EveryNumberOfTheWindowsTableIsInTheErrorList) {
  for (unsigned long code = 0; code < 2000; ++code) {
    for (const FileOperation operation :
         {FileOperation::kOpenForReading, FileOperation::kOpenForWriting, FileOperation::kRead,
          FileOperation::kWrite, FileOperation::kClose}) {
      const int number = errorNumberForWindowsError(code, operation);
      EXPECT_NE(errorText(number), "Unknown error") << code;
    }
  }
}

}  // namespace
}  // namespace voran
