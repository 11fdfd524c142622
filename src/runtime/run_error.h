// Run-time errors and arithmetic faults. Every failure of a run is a numbered
// run-time error that ends the run. `raiseError` and a pending arithmetic
// fault found by `checkFault` both throw a `RunError`, which unwinds to the run
// driver and is caught nowhere else; the driver performs the error stop
// (message, closing the channels). Tests observe the number and location on
// the thrown value without ending the process.
#ifndef VORAN_RUNTIME_RUN_ERROR_H_
#define VORAN_RUNTIME_RUN_ERROR_H_

#include "runtime/error_location.h"
#include "runtime/error_numbers.h"

namespace voran {

struct RunError {
  int number;    // 1..255
  int location;  // errorLocation of the statement, 0 for internal failures
};

// The number of the first arithmetic fault recorded and not yet reported, or
// 0. Written only by `recordFault`, consumed by the error stop.
//
// It is the one piece of a run's state that is not handed from step to step:
// a fault arises deep inside an expression (a store, the exponential, a
// subscript) and is acted on at the end of its statement, as a processor's
// sticky exception flags are. Like those flags it belongs to the thread: each
// run sets it up for itself (ArithmeticScope, runtime/arithmetic_mode.h), so
// runs on different threads never share it and every run starts with none
// pending. Constant-initialized and visible here, so the hot test in
// `checkFault` is one load with no thread-local wrapper call.
inline constinit thread_local int pendingFault = 0;

// First fault wins; the statement goes on with whatever result it has.
inline void recordFault(int number) {
  if (pendingFault == 0) pendingFault = number;
}

// Stops the run with `number`, or with the pending fault's number when a
// fault of the same statement is still pending.
[[noreturn]] void raiseError(int number, Stmt at);

[[noreturn]] void stopOnPendingFault(Stmt at);

// The stop with `number` at statement `at`, as raiseError makes it but with
// no regard to a pending fault.
inline RunError runErrorAt(int number, Stmt at) {
  return RunError{number, number < kFirstInternalError ? errorLocation(at) : 0};
}

// Stops the run with `stop`, the failure of a statement that ran before the
// current one: it came first, so a fault pending in the current statement
// is dropped.
[[noreturn]] void raiseEarlierStop(const RunError& stop);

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
