// Running programs on a POSIX system: fork and exec, resource limits set in
// the child, the exit waited for with a timeout.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/process.h"

namespace voran::testing {

namespace {

#ifdef VORAN_EMULATOR
const char* const kEmulator[] = {VORAN_EMULATOR};
#endif

// The command line that starts `program` with `arguments`: on a cross build
// the emulator comes first, unless the program is the test machine's own.
std::vector<std::string> commandLine(const std::string& program,
                                     const std::vector<std::string>& arguments,
                                     bool ofTheTestMachine) {
  std::vector<std::string> words;
#ifdef VORAN_EMULATOR
  if (!ofTheTestMachine) words.assign(std::begin(kEmulator), std::end(kEmulator));
#else
  (void)ofTheTestMachine;
#endif
  words.push_back(program);
  words.insert(words.end(), arguments.begin(), arguments.end());
  return words;
}

// Pointers into `words` for execv, ending in a null pointer.
std::vector<char*> argumentVector(std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return argv;
}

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

bool runsUnderEmulator() {
#ifdef VORAN_EMULATOR
  return true;
#else
  return false;
#endif
}

ScratchDir::ScratchDir()
    : ScratchDir(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") {}

ScratchDir::ScratchDir(const std::string& base) {
  std::string pattern = base + "/voran-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // A test may have taken permissions away from a folder of its own; to
  // remove a folder's entries only the folder itself must be listable and
  // writable, so only folders get them back. Links are never followed nor
  // changed: tests plant links to /dev/null, /dev/full and /dev/zero here,
  // and a mode set through one of them would change the device for every
  // user of the machine. The iterator does not descend through a link.
  // A folder that cannot be opened up stays, as remove_all would leave it.
  const auto openUp = [](const std::filesystem::path& folder) {
    return fchmodat(AT_FDCWD, folder.c_str(), 0700, AT_SYMLINK_NOFOLLOW) == 0;
  };
  if (std::filesystem::is_directory(std::filesystem::symlink_status(path, ignored)))
    static_cast<void>(openUp(path));
  for (auto it = std::filesystem::recursive_directory_iterator(path, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (std::filesystem::is_directory(it->symlink_status(ignored)))
      static_cast<void>(openUp(it->path()));
  }
  std::filesystem::remove_all(path, ignored);
}

InDirectory::InDirectory(const std::string& path) {
  char buffer[4096];
  previous = getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/";
  if (chdir(path.c_str()) != 0) ADD_FAILURE() << "cannot enter " << path;
}

InDirectory::~InDirectory() {
  if (chdir(previous.c_str()) != 0) ADD_FAILURE() << "cannot return to " << previous;
}

ProcessResult runProgram(const std::string& program, const std::string& directory,
                         const ProcessOptions& options) {
  const double timeoutSeconds = options.timeoutSeconds;
  const bool measure = options.measurePeakMemory && !runsUnderEmulator();
  std::vector<std::string> words =
      commandLine(program, options.arguments, options.ofTheTestMachine);
  const std::vector<char*> argv = argumentVector(words);
  ScratchDir capture;
  const std::string outPath = capture.file("stdout");
  const std::string errPath = capture.file("stderr");
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0 && options.readOnlyStandardOutput) {
      close(out);
      out = open(outPath.c_str(), O_RDONLY);
    }
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in =
        open(options.standardInput.empty() ? "/dev/null" : options.standardInput.c_str(), O_RDONLY);
    if (in < 0 && options.standardInput.empty()) {
      // A sandbox may keep /dev/null from an unprivileged user: an empty pipe
      // is an input with nothing in it as well.
      int ends[2];
      if (pipe(ends) == 0) {
        close(ends[1]);
        in = ends[0];
      }
    }
    if (out < 0 || err < 0 || in < 0 || chdir(directory.c_str()) != 0) _exit(120);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (const int fd : {in, out, err}) {
      if (fd > 2) close(fd);
    }
    for (const int fd : options.closedDescriptors) close(fd);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    for (const auto& [resource, value] : options.limits) {
      const rlimit limit{value, value};
      if (setrlimit(resource, &limit) != 0) _exit(122);
    }
    if (measure) {
      // LeakSanitizer cannot run in a traced process; in a sanitizer build
      // the leak check is left to the runs that are not measured.
      const char* asan = std::getenv("ASAN_OPTIONS");
      const std::string asanOptions = std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
      setenv("ASAN_OPTIONS", asanOptions.c_str(), 1);
      // Stops at the exec, where the parent asks to be told of the exit.
      if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(123);
    }
    execv(argv[0], argv.data());
    _exit(121);
  }
  if (options.whileRunning) options.whileRunning();
  ProcessResult result;
  int status = 0;
  bool traced = false;
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child && WIFSTOPPED(status)) {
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
    if (done == child) break;
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (elapsed > timeoutSeconds * timeScale()) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    usleep(1000);
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.standardOutput = readFile(outPath);
  result.standardError = readFile(errPath);
  return result;
}

bool fileExists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace voran::testing
