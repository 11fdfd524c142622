// Running a helper program on Windows: found on PATH as NAME.exe, started
// with CreateProcess under its name quoted as the C run-time reads it back, fed by a thread of its
// own while its output is read here, and ended with TerminateProcess when it takes too long or says
// too much.
//
// On Windows `startError` is the system's error code (GetLastError) of the
// pipe or of CreateProcess.
#include <windows.h>

#include <chrono>
#include <thread>

#include "sweep/child_process.h"

namespace voran {

namespace {

using Clock = std::chrono::steady_clock;

// The output pipe holds this much while this side sleeps between looks at
// it, so that a child that writes fast is read about as fast.
constexpr DWORD kOutputPipeBytes = 1 << 20;

// A drive's root ("C:\", "C:/") or a share ("\\server\share"): an entry that
// names the same folder whatever the current folder and drive.
bool absoluteFolder(std::string_view dir) {
  if (dir.size() >= 3 && dir[1] == ':' && (dir[2] == '\\' || dir[2] == '/')) {
    return (dir[0] >= 'A' && dir[0] <= 'Z') || (dir[0] >= 'a' && dir[0] <= 'z');
  }
  return dir.size() >= 2 && (dir[0] == '\\' || dir[0] == '/') && (dir[1] == '\\' || dir[1] == '/');
}

// The program's name as the first word of its command line. The C run-time
// reads that word back up to the next quote, with no escapes (unlike the
// words after it), so it is quoted as it is, and a name with a quote in it
// cannot be given at all.
// Appended, not a literal on the left of +: GCC 12 at -O3 takes that for an
// overlapping copy.
std::string quotedName(std::string_view name) {
  std::string quoted = "\"";
  quoted += name;
  quoted += '"';
  return quoted;
}

void closeHandle(HANDLE& handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  handle = nullptr;
}

// Writes all of `input`, then closes the pipe: its end of file is the end
// of the input. A child that closed its input, or that was ended, fails the
// write, and the rest is not written.
void feed(HANDLE pipe, std::string_view input) {
  while (!input.empty()) {
    const DWORD asked = input.size() > 0x10000 ? 0x10000 : static_cast<DWORD>(input.size());
    DWORD written = 0;
    if (!WriteFile(pipe, input.data(), asked, &written, nullptr) || written == 0) break;
    input.remove_prefix(written);
  }
  CloseHandle(pipe);
}

// Exit codes of the form 0xCxxxxxxx are the system's status of an
// exception that ended the program (an access violation, a stack overflow,
// a termination by another program): no exit of its own.
bool endedByTheSystem(DWORD code) { return (code & 0xC0000000u) == 0xC0000000u; }

}  // namespace

std::string findProgram(std::string_view name, const char* searchPath) {
  std::string_view dirs = searchPath != nullptr ? searchPath : kDefaultSearchPath;
  for (;;) {
    const std::size_t semicolon = dirs.find(';');
    std::string_view dir = dirs.substr(0, semicolon);
    // A folder with a ';' in its name is written in quotes.
    if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"') {
      dir = dir.substr(1, dir.size() - 2);
    }
    // Only absolute entries: an empty or relative one would run whatever the
    // current folder holds under that name.
    if (absoluteFolder(dir)) {
      std::string candidate(dir);
      if (candidate.back() != '\\' && candidate.back() != '/') candidate += '\\';
      candidate += name;
      candidate += ".exe";
      const DWORD attributes = GetFileAttributesA(candidate.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return candidate;
      }
    }
    if (semicolon == std::string_view::npos) return "";
    dirs.remove_prefix(semicolon + 1);
  }
}

ChildResult runChild(const std::string& program, const char* name, std::string_view input,
                     const ChildLimits& limits) {
  ChildResult result;
  const std::string_view shownName = name;
  if (shownName.find('"') != std::string_view::npos) {
    result.startError = ERROR_INVALID_NAME;
    return result;
  }
  // The child's ends are inherited; this side's are not, so that the child
  // holds no end of its own pipes and sees their ends when this side closes.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE inRead = nullptr;
  HANDLE inWrite = nullptr;
  HANDLE outRead = nullptr;
  HANDLE outWrite = nullptr;
  if (!CreatePipe(&inRead, &inWrite, &inherit, 0) ||
      !SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0) ||
      !CreatePipe(&outRead, &outWrite, &inherit, kOutputPipeBytes) ||
      !SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0)) {
    result.startError = static_cast<int>(GetLastError());
    for (HANDLE* handle : {&inRead, &inWrite, &outRead, &outWrite}) closeHandle(*handle);
    return result;
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  std::string line = quotedName(shownName);
  PROCESS_INFORMATION process{};
  // The program by its full name: CreateProcess searches nothing then.
  const BOOL started = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
  const DWORD startFailure = started ? 0 : GetLastError();
  closeHandle(inRead);
  closeHandle(outWrite);
  if (!started) {
    result.startError = static_cast<int>(startFailure);
    closeHandle(inWrite);
    closeHandle(outRead);
    return result;
  }
  CloseHandle(process.hThread);
  // The input goes in on a thread of its own while the output comes out
  // here, so that neither pipe fills up and stops the other side.
  std::thread feeder(feed, inWrite, input);
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limits.seconds);
  bool stopped = false;
  char buffer[65536];
  for (;;) {
    if (Clock::now() >= deadline) {
      result.outcome = ChildOutcome::kTimedOut;
      stopped = true;
      break;
    }
    // Anonymous pipes have no waiting with a time limit: what is there is
    // looked at first, and read only when a read cannot block.
    DWORD available = 0;
    if (!PeekNamedPipe(outRead, nullptr, 0, nullptr, &available, nullptr)) break;  // closed
    if (available == 0) {
      Sleep(1);
      continue;
    }
    DWORD got = 0;
    const DWORD asked = available < sizeof buffer ? available : DWORD{sizeof buffer};
    if (!ReadFile(outRead, buffer, asked, &got, nullptr) || got == 0) break;
    if (result.output.size() + got > limits.outputBytes) {
      result.outcome = ChildOutcome::kOutputTooLarge;
      stopped = true;
      break;
    }
    result.output.append(buffer, got);
  }
  closeHandle(outRead);
  // A child that closed its output may still run on: it gets the rest of
  // its time to end.
  if (!stopped) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (WaitForSingleObject(process.hProcess, left > 0 ? static_cast<DWORD>(left) : 0) !=
        WAIT_OBJECT_0) {
      result.outcome = ChildOutcome::kTimedOut;
      stopped = true;
    }
  }
  if (stopped) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  // The child's end of the input is gone with it: the feeder's write fails
  // if it was still writing.
  feeder.join();
  DWORD code = 0;
  const bool known = GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  if (stopped) {
    result.output.clear();
    return result;
  }
  if (known && !endedByTheSystem(code)) {
    result.outcome = ChildOutcome::kExited;
    result.exitStatus = static_cast<int>(code);
  } else {
    result.outcome = ChildOutcome::kKilled;
  }
  return result;
}

}  // namespace voran
