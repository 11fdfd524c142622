#include "runtime/run_error.h"

#include <cstdio>

namespace voran {

namespace {

[[noreturn]] void stop(int number, Stmt at) {
  pendingFault = 0;
  const int location = number < kFirstInternalError ? errorLocation(at) : 0;
  throw RunError{number, location};
}

}  // namespace

void raiseError(int number, Stmt at) { stop(pendingFault != 0 ? pendingFault : number, at); }

void stopOnPendingFault(Stmt at) { stop(pendingFault, at); }

void raiseEarlierStop(const RunError& earlier) {
  pendingFault = 0;
  throw earlier;
}

const char* errorMessage(const RunError& error, char (&buffer)[64]) {
  // A number of 0 or more is written with a blank in its sign position.
  if (error.number < kFirstInternalError) {
    std::snprintf(buffer, sizeof buffer, "\nError %d at pgm-ctr: %d", error.number, error.location);
  } else {
    std::snprintf(buffer, sizeof buffer, "\nError %d", error.number);
  }
  return buffer;
}

}  // namespace voran
