// Running programs on Windows: CreateProcess with the command line quoted as
// the C runtime splits it again, the standard streams on files of the
// scratch folder, the exit waited for with a timeout. The programs are
// Windows programs too, started directly (not under the emulator that runs
// the tests).
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "support/command_line_quoting.h"
#include "support/process.h"

namespace voran::testing {

namespace {

// A file the child writes its stream to, inherited by it.
HANDLE inheritedFile(const std::string& path, bool forWriting) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileA(path.c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     forWriting ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string temporaryFolder() {
  char buffer[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof buffer, buffer);
  if (length == 0 || length > MAX_PATH) return ".";
  return std::string(buffer, length);
}

}  // namespace

bool runsUnderEmulator() { return true; }

ScratchDir::ScratchDir() : ScratchDir(temporaryFolder()) {}

ScratchDir::ScratchDir(const std::string& base) {
  std::random_device seed;
  std::mt19937_64 pick(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = base + "/voran-test-" + std::to_string(pick() % 1000000000);
    if (CreateDirectoryA(candidate.c_str(), nullptr)) {
      path = candidate;
      return;
    }
  }
  throw std::runtime_error("no scratch folder could be made under " + base);
}

// Windows has no links planted by the tests to worry about, and a folder's
// entries go with it.
ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

InDirectory::InDirectory(const std::string& path) {
  std::error_code error;
  previous = std::filesystem::current_path(error).string();
  std::filesystem::current_path(path, error);
  if (error) ADD_FAILURE() << "cannot enter " << path;
}

InDirectory::~InDirectory() {
  std::error_code error;
  std::filesystem::current_path(previous, error);
  if (error) ADD_FAILURE() << "cannot return to " << previous;
}

ProcessResult runProgram(const std::string& program, const std::string& directory,
                         const ProcessOptions& options) {
  if (!options.limits.empty()) throw std::runtime_error("Windows has no resource limits");
  ScratchDir capture;
  const std::string outPath = capture.file("stdout");
  const std::string errPath = capture.file("stderr");
  HANDLE out = inheritedFile(outPath, true);
  if (out != INVALID_HANDLE_VALUE && options.readOnlyStandardOutput) {
    CloseHandle(out);
    out = inheritedFile(outPath, false);
  }
  const HANDLE err = inheritedFile(errPath, true);
  const HANDLE in =
      inheritedFile(options.standardInput.empty() ? "NUL" : options.standardInput, false);
  if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE || in == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("the standard streams of a program could not be made");
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  HANDLE* const streams[] = {&startup.hStdInput, &startup.hStdOutput, &startup.hStdError};
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  // A stream left closed is no handle at all.
  for (const int fd : options.closedDescriptors) {
    if (fd >= 0 && fd <= 2) *streams[fd] = nullptr;
  }
  std::string line = commandLineOf(program, options.arguments);
  PROCESS_INFORMATION process{};
  auto start = std::chrono::steady_clock::now();
  // Wine now and then fails a start outright (seen once in some thousands,
  // on a loaded machine): nothing of the program has run then, so the start
  // is made again, at most twice, before the test is told.
  BOOL started = FALSE;
  DWORD failure = 0;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    if (attempt > 0) Sleep(100);
    start = std::chrono::steady_clock::now();
    started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             directory.c_str(), &startup, &process);
    if (!started) failure = GetLastError();
  }
  CloseHandle(out);
  CloseHandle(err);
  CloseHandle(in);
  if (!started) {
    throw std::runtime_error("cannot start " + line + " (error " + std::to_string(failure) + ")");
  }
  CloseHandle(process.hThread);
  if (options.whileRunning) options.whileRunning();
  ProcessResult result;
  const double limit = options.timeoutSeconds * timeScale();
  const auto waited = std::chrono::steady_clock::now() - start;
  const double left = limit - std::chrono::duration<double>(waited).count();
  const DWORD milliseconds = left > 0 ? static_cast<DWORD>(left * 1000) : 0;
  if (WaitForSingleObject(process.hProcess, milliseconds) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
  } else {
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    // An exception that ended the process (an access violation, say) is
    // its code, as a signal is on POSIX.
    if (code >= 0xC0000000u) {
      result.signal = static_cast<int>(code & 0x7FFFFFFF);
    } else {
      result.exitStatus = static_cast<int>(code);
    }
  }
  CloseHandle(process.hProcess);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.standardOutput = readFile(outPath);
  result.standardError = readFile(errPath);
  return result;
}

bool fileExists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

}  // namespace voran::testing
