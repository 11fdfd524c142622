// Run-time errors and arithmetic faults. Every failure of a run is a numbered
// run-time error that ends the run. `raiseError` and a pending arithmetic
// fault found by `checkFault` both throw a `RunError`, which unwinds to the run
// driver and is caught nowhere else; the driver performs the error stop
// (message, closing the channels). Tests observe the number and location on
// the thrown value without ending the process.
#ifndef VORAN_RUNTIME_RUN_ERROR_H_
#define VORAN_RUNTIME_RUN_ERROR_H_

#include "runtime/error_location.h"

namespace voran {

// The run-time error numbers this system can stop with.
enum ErrorNumber : int {
  kErrorIllegalFunctionCall = 5,
  kErrorOverflow = 6,
  kErrorOutOfMemory = 7,
  kErrorSubscriptOutOfRange = 9,
  kErrorDivisionByZero = 11,
  kErrorOutOfStringSpace = 14,
  kErrorStringTooLong = 15,
  kErrorDeviceTimeout = 24,
  kErrorOutOfPaper = 27,
  kErrorBadFileNumber = 52,
  kErrorFileNotFound = 53,
  kErrorBadFileMode = 54,
  kErrorFileAlreadyOpen = 55,
  kErrorDeviceIo = 57,
  kErrorBadRequest = 51,
  kErrorDiskFull = 61,
  kErrorInputPastEnd = 62,
  kErrorBadFileName = 64,
  kErrorTooManyFiles = 67,
  kErrorDeviceUnavailable = 68,
  kErrorPermissionDenied = 70,
  kErrorDiskNotReady = 71,
  kErrorDiskMedia = 72,
  kErrorRenameAcrossDisks = 74,
  kErrorPathFileAccess = 75,
  kErrorPathNotFound = 76,
  kErrorInternalMemory = 242,
};

// Numbers from this one up mark internal failures, reported without location.
inline constexpr int kFirstInternalError = 241;

struct RunError {
  int number;    // 1..255
  int location;  // errorLocation of the statement, 0 for internal failures
};

// The number of the first arithmetic fault recorded and not yet reported, or
// 0. Written only by `recordFault`, consumed by the error stop.
extern int pendingFault;

// First fault wins; the statement goes on with whatever result it has.
inline void recordFault(int number) {
  if (pendingFault == 0) pendingFault = number;
}

// Stops the run with `number`, or with the pending fault's number when a
// fault of the same statement is still pending.
[[noreturn]] void raiseError(int number, Stmt at);

[[noreturn]] void stopOnPendingFault(Stmt at);

// End of every statement that does arithmetic: one test when nothing is
// pending.
inline void checkFault(Stmt at) {
  if (pendingFault != 0) [[unlikely]] {
    stopOnPendingFault(at);
  }
}

// The console message of an error stop: a line break, "Error", the number in
// sign-position form and, below 241, " at pgm-ctr:" and the location. No line
// break follows.
const char* errorMessage(const RunError& error, char (&buffer)[64]);

}  // namespace voran

#endif  // VORAN_RUNTIME_RUN_ERROR_H_
