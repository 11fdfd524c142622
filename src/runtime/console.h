// The programs' console: their standard output and standard error, written
// as bytes (no translation of line ends on any system), and the clearing of
// the screen for a person at a console. One form for each system
// (console_posix.cc, console_windows.cc).
#ifndef VORAN_RUNTIME_CONSOLE_H_
#define VORAN_RUNTIME_CONSOLE_H_

#include <string_view>

namespace voran {

enum class ConsoleStream { kOutput, kError };

// Writes all of `text` to the stream, going on after interruptions and
// short writes. False when a write fails; a stream that is closed or
// missing takes nothing and fails harmlessly.
bool writeConsole(ConsoleStream stream, std::string_view text);

// Clears the screen and puts the cursor home, only when standard error is a
// console (a terminal): logs, pipes and files get nothing of it.
void clearScreenIfConsole();

}  // namespace voran

#endif  // VORAN_RUNTIME_CONSOLE_H_
