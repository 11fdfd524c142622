// The programs' console: their standard output and standard error, written
// as bytes (no translation of line ends on any system), and the clearing of
// the screen for a person at a console. One form for each system
// (console_posix.cc, console_windows.cc).
#ifndef VORAN_RUNTIME_CONSOLE_H_
#define VORAN_RUNTIME_CONSOLE_H_

#include <string>
#include <string_view>

namespace voran {

enum class ConsoleStream { kOutput, kError };

// Why a write of the console failed: the run-time error number a report
// write failing so stops with (61 on a full disk), and the system's reason
// for a person.
struct WriteFailure {
  int errorNumber = 0;
  std::string reason;
};

// Writes all of `text` to the stream, going on after interruptions and
// short writes. False when a write fails, with `why` (when given) telling
// why; a stream that is closed or missing takes nothing and fails
// harmlessly.
bool writeConsole(ConsoleStream stream, std::string_view text, WriteFailure* why = nullptr);

// From here on a write to a pipe whose reader has gone, or beyond the
// file-size limit, fails and is reported by the write instead of ending the
// process by a signal. Nothing to do where the system has no such signals.
void failWritesWithoutSignals();

// Clears the screen and puts the cursor home, only when standard error is a
// console (a terminal): logs, pipes and files get nothing of it.
void clearScreenIfConsole();

}  // namespace voran

#endif  // VORAN_RUNTIME_CONSOLE_H_
