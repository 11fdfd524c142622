/*
 * Turns errno into message text or a run-time error number.
 */
#include <cerrno>
#include <cstring>

#include "runtime/os_error.h"
#include "runtime/system_reason.h"

namespace voran {

std::string lastSystemReason() { return std::strerror(errno); }

// Call before lastSystemReason when both are needed: strerror may change errno.
int lastWriteFailureNumber() { return errorNumberForErrno(errno, FileOperation::kWrite); }

}  // namespace voran
