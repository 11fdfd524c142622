// The console on Windows: the standard handles, written with WriteFile, so
// that the C library's text mode (LF written as CR LF) never sees the bytes.
#include <windows.h>

#include "runtime/console.h"

namespace voran {

bool writeConsole(ConsoleStream stream, std::string_view text) {
  const HANDLE handle =
      GetStdHandle(stream == ConsoleStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  while (!text.empty()) {
    // A request is at most what a DWORD counts; consoles take less.
    const DWORD asked = text.size() > 0x10000 ? 0x10000 : static_cast<DWORD>(text.size());
    DWORD written = 0;
    if (!WriteFile(handle, text.data(), asked, &written, nullptr) || written == 0) return false;
    text.remove_prefix(written);
  }
  return true;
}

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
