#include <windows.h>

#include "runtime/os_error.h"
#include "runtime/system_reason.h"

namespace voran {

namespace {

// The system's message for `code` in the user's language, as one line: its
// line end and full stop dropped, so that it reads like the POSIX texts in
// "FILE: reason". A code the system has no text for is given by number.
std::string reasonOf(DWORD code) {
  char text[512];
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, text, sizeof text, nullptr);
  std::string reason(text, length);
  while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  for (char& c : reason) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  if (reason.empty()) reason = "system error " + std::to_string(code);
  return reason;
}

}  // namespace

std::string lastSystemReason() { return reasonOf(GetLastError()); }

int lastWriteFailureNumber() {
  return errorNumberForWindowsError(GetLastError(), FileOperation::kWrite);
}

}  // namespace voran
