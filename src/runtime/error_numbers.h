// The run-time error numbers a run can stop with, and their texts, in one
// list. The numbers are what users see in "Error N at pgm-ctr: L" and what
// `voran` exits with; the texts are for the tools that explain a run to a
// person (a run's own console message shows only the number).
#ifndef VORAN_RUNTIME_ERROR_NUMBERS_H_
#define VORAN_RUNTIME_ERROR_NUMBERS_H_

#include <string_view>

namespace voran {

// X(name, number, text), in increasing order of number. Every entry names the
// statements that raise it; a number that no statement of this system can
// raise is not listed.
#define VORAN_ERROR_LIST(X)                                                                   \
  /* The exponential's third band (the discount of a huge interest rate). */                  \
  X(kErrorIllegalFunctionCall, 5, "Illegal function call")                                    \
  /* A store beyond single precision, a subscript beyond 16 bits, the exponential's second */ \
  /* and fourth bands, a counted loop whose counter no longer grows. */                       \
  X(kErrorOverflow, 6, "Overflow")                                                            \
  /* No memory for a run's working storage; ENOMEM of a file operation. */                    \
  X(kErrorOutOfMemory, 7, "Out of memory")                                                    \
  /* A subscript outside its table's declared bounds. */                                      \
  X(kErrorSubscriptOutOfRange, 9, "Subscript out of range")                                   \
  /* A title or comment longer than 32,750 bytes. */                                          \
  X(kErrorStringTooLong, 15, "String too long")                                               \
  /* EBADF or EINVAL of a file operation. */                                                  \
  X(kErrorBadRequest, 51, "Bad request")                                                      \
  /* The channel layer given a channel that is not open; no run does that. */                 \
  X(kErrorBadFileNumber, 52, "Bad file number")                                               \
  /* The model file does not exist. */                                                        \
  X(kErrorFileNotFound, 53, "File not found")                                                 \
  /* The channel layer asked to read an output channel or write an input one; */              \
  /* no run does that. */                                                                     \
  X(kErrorBadFileMode, 54, "Bad file mode")                                                   \
  /* The channel layer asked to open a channel that is open; no run does that. */             \
  X(kErrorFileAlreadyOpen, 55, "File already open")                                           \
  /* ERROR_GEN_FAILURE of a Windows file call: a general device failure. */                   \
  X(kErrorDeviceIO, 57, "Device I/O error")                                                   \
  /* A write to the report that stored fewer bytes than it was given; ENOSPC, */              \
  /* EFBIG and EDQUOT of a write or close. */                                                 \
  X(kErrorDiskFull, 61, "Disk full")                                                          \
  /* A field to read where the model file has no data left. */                                \
  X(kErrorInputPastEnd, 62, "Input past end of file")                                         \
  /* The channel layer given an empty or wildcard name; no run does that. */                  \
  X(kErrorBadFileName, 64, "Bad file name")                                                   \
  /* EMFILE, ENFILE. */                                                                       \
  X(kErrorTooManyFiles, 67, "Too many files")                                                 \
  /* ENXIO, ENODEV, EPIPE (the reader of a report on a pipe has gone). */                     \
  X(kErrorDeviceUnavailable, 68, "Device unavailable")                                        \
  /* EROFS, ETXTBSY, EBUSY, EAGAIN (a report locked by another run), ENOLCK. */               \
  X(kErrorPermissionDenied, 70, "Permission denied")                                          \
  /* ENOMEDIUM. */                                                                            \
  X(kErrorDiskNotReady, 71, "Disk not ready")                                                 \
  /* EIO, EMEDIUMTYPE. */                                                                     \
  X(kErrorDiskMedia, 72, "Disk-media error")                                                  \
  /* EACCES, EPERM, EISDIR, ENOSPC of an open, and every errno not listed. */                 \
  X(kErrorPathFileAccess, 75, "Path/File access error")                                       \
  /* A directory of the path missing: ENOENT of a create, ENOTDIR, ELOOP, ENAMETOOLONG. */    \
  X(kErrorPathNotFound, 76, "Path not found")                                                 \
  /* EFAULT of a file operation: memory handed to the system found invalid. */                \
  X(kErrorInternalMemory, 242, "Internal memory failure")

#define VORAN_ERROR_ENUMERATOR(name, number, text) name = number,
enum ErrorNumber : int { VORAN_ERROR_LIST(VORAN_ERROR_ENUMERATOR) };
#undef VORAN_ERROR_ENUMERATOR

// Numbers from this one up mark internal failures, reported without location.
inline constexpr int kFirstInternalError = 241;

struct ErrorEntry {
  int number;
  std::string_view text;
};

#define VORAN_ERROR_ENTRY(name, number, text) ErrorEntry{name, text},
inline constexpr ErrorEntry kErrorList[] = {VORAN_ERROR_LIST(VORAN_ERROR_ENTRY)};
#undef VORAN_ERROR_ENTRY

// The text of `number`, or "Unknown error" for a number the system never
// stops with.
std::string_view errorText(int number);

}  // namespace voran

#endif  // VORAN_RUNTIME_ERROR_NUMBERS_H_
