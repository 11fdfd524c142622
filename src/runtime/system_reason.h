// The system's own words for why the last call failed, for a message to a
// person ("No such file or directory"). One form for each system
// (system_reason_posix.cc, system_reason_windows.cc): the text of errno on
// POSIX, of GetLastError on Windows.
#ifndef VORAN_RUNTIME_SYSTEM_REASON_H_
#define VORAN_RUNTIME_SYSTEM_REASON_H_

#include <string>

namespace voran {

// The reason of the last failed call of this thread, read before any other
// call can change it: one line, with no line end and no closing full stop.
std::string lastSystemReason();

// The run-time error number of the last failed call of this thread, which
// was part of a write.
int lastWriteFailureNumber();

}  // namespace voran

#endif  // VORAN_RUNTIME_SYSTEM_REASON_H_
