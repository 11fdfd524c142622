#include "support/peak_memory.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/process.h"

namespace voran::testing {

namespace {

// "VmHWM:" of /proc/<pid>/status, in kB.
long highWaterMarkKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

}  // namespace

MeasuredRun runMeasured(const std::string& program, const std::string& directory,
                        double timeoutSeconds) {
  if (runsUnderEmulator()) {
    // The test process runs under the emulator as well, which offers no
    // tracing to it; and what it would measure is the emulator's memory.
    const ProcessResult run = runProgram(program, directory, timeoutSeconds);
    return {run.exitStatus, run.standardError, run.seconds, 0};
  }
  ScratchDir capture;
  const std::string errPath = capture.file("stderr");
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = open("/dev/null", O_RDWR);
    if (err < 0 || null < 0 || chdir(directory.c_str()) != 0) _exit(120);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err, 2);
    // LeakSanitizer cannot run in a traced process; in a sanitizer build the
    // leak check is left to the runs that are not measured.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
    // Stops at the exec, where the parent asks to be told of the exit.
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(122);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(121);
  }
  MeasuredRun result;
  int status = 0;
  bool traced = false;
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) {
      if (WIFEXITED(status) || WIFSIGNALED(status)) break;
      if (WIFSTOPPED(status)) {
        int deliver = 0;
        if (!traced && WSTOPSIG(status) == SIGTRAP) {
          // The stop at the exec.
          ptrace(PTRACE_SETOPTIONS, child, nullptr,
                 reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
          traced = true;
        } else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
          // About to exit, its address space still there.
          result.peakMemoryKb = highWaterMarkKb(child);
        } else {
          deliver = WSTOPSIG(status);
        }
        ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
        continue;
      }
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (elapsed > timeoutSeconds) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    usleep(500);
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  result.standardError = readFile(errPath);
  return result;
}

}  // namespace voran::testing
