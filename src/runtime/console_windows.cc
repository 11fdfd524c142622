// The console on Windows: the standard handles, written with WriteFile, so
// that the C library's text mode (LF written as CR LF) never sees the bytes.
#include <windows.h>

#include "runtime/console.h"
#include "runtime/system_reason.h"

namespace voran {

bool writeConsole(ConsoleStream stream, std::string_view text, WriteFailure* why) {
  const HANDLE handle =
      GetStdHandle(stream == ConsoleStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    // A process started with no such handle: the failure of a write to one.
    SetLastError(ERROR_INVALID_HANDLE);
    if (why != nullptr) *why = WriteFailure{lastWriteFailureNumber(), lastSystemReason()};
    return false;
  }
  while (!text.empty()) {
    // A request is at most what a DWORD counts; consoles take less.
    const DWORD asked = text.size() > 0x10000 ? 0x10000 : static_cast<DWORD>(text.size());
    DWORD written = 0;
    const bool done = WriteFile(handle, text.data(), asked, &written, nullptr);
    if (!done || written == 0) {
      // A write that took nothing and said nothing is a device that cannot
      // take the bytes.
      if (done) SetLastError(ERROR_WRITE_FAULT);
      if (why != nullptr) *why = WriteFailure{lastWriteFailureNumber(), lastSystemReason()};
      return false;
    }
    text.remove_prefix(written);
  }
  return true;
}

// A failed WriteFile reports itself; no signal ends the process.
void failWritesWithoutSignals() {}

void clearScreenIfConsole() {
  const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO screen;
  // Only a console has a screen buffer; a file or pipe fails here.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      !GetConsoleScreenBufferInfo(handle, &screen)) {
    return;
  }
  const DWORD cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
  const COORD home{0, 0};
  DWORD done = 0;
  FillConsoleOutputCharacterA(handle, ' ', cells, home, &done);
  FillConsoleOutputAttribute(handle, screen.wAttributes, cells, home, &done);
  SetConsoleCursorPosition(handle, home);
}

}  // namespace voran
