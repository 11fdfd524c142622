// Running the real program in a scratch directory, for the tests that look at
// a whole run: files left behind, console message, exit status, and on
// request its peak memory: the largest resident set of the program's own
// address space, read by the kernel's high-water mark at the moment it exits
// (unlike the resource usage wait reports, this leaves out the test process
// whose copy the program was started from).
#ifndef VORAN_TESTS_SUPPORT_PROCESS_H_
#define VORAN_TESTS_SUPPORT_PROCESS_H_

#ifndef _WIN32
// The RLIMIT_ names of ProcessOptions::limits.
#include <sys/resource.h>
#endif

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace voran::testing {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
struct ScratchDir {
  ScratchDir();
  // Under `base` instead of the temporary directory.
  explicit ScratchDir(const std::string& base);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string path;
  std::string file(const std::string& name) const { return path + "/" + name; }
};

// The working directory of the test process for the life of the object.
struct InDirectory {
  explicit InDirectory(const std::string& path);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

  std::string previous;
};

struct ProcessResult {
  int exitStatus = -1;  // -1 when it did not exit normally
  int signal = 0;       // the signal that ended it, 0 when it exited
  std::string standardOutput;
  std::string standardError;
  double seconds = 0;
  long peakMemoryKb = 0;  // with measurePeakMemory; 0 when not measured
};

// Runs `program` (no arguments) with `directory` as its working directory.
// Kills it after `timeoutSeconds` (times timeScale()).
ProcessResult runProgram(const std::string& program, const std::string& directory,
                         double timeoutSeconds = 10);
// The same with command-line arguments.
ProcessResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory, double timeoutSeconds = 10);

// How the program is started, beyond its arguments and directory.
struct ProcessOptions {
  std::vector<std::string> arguments;
  double timeoutSeconds = 10;
  // Resource limits (RLIMIT_AS, RLIMIT_FSIZE, ...) set in the child before
  // it starts the program, soft and hard alike.
  // (None on Windows, which has no such limits: a test that needs one does
  // not run there.)
  std::vector<std::pair<int, std::uint64_t>> limits;
  // A file the program reads as its standard input; empty: an input with
  // nothing in it.
  std::string standardInput;
  // Standard output on a file opened for reading only, so that every write
  // of the program to it fails (and nothing of it is captured).
  bool readOnlyStandardOutput = false;
  // Of 0, 1 and 2: left closed for the program (its output on a closed
  // descriptor is then not captured).
  std::vector<int> closedDescriptors;
  // Runs in the test once the program has been started; the program is then
  // waited for (and killed at the timeout).
  std::function<void()> whileRunning;
  // Traces the program only to stop it once at its exit and read its
  // high-water mark (which turns off LeakSanitizer in it). Not under an
  // emulator, which offers no tracing and whose memory it would be.
  bool measurePeakMemory = false;
  // The program is one of the machine that runs the tests (a renderer, a
  // shell), not one of the build: on a cross build it starts without the
  // emulator, as the tools start such programs themselves.
  bool ofTheTestMachine = false;
};

// The one runner the others call. The program starts with SIGPIPE and
// SIGXFSZ at their default actions, whatever the test process has set.
ProcessResult runProgram(const std::string& program, const std::string& directory,
                         const ProcessOptions& options);

ProcessResult runVoran(const std::string& directory);
ProcessResult runVoran(const std::string& directory, const ProcessOptions& options);

// Whether the programs run under an emulator (a cross build): then the
// figures of a run that belong to the process, its time and memory, are the
// emulator's.
bool runsUnderEmulator();
// How many times longer a run takes here than natively: 1, or under the
// emulator a generous bound on its slowdown. Every time limit on a run is
// given as a native time and stretched by this factor, the timeouts of
// runProgram included.
double timeScale();

// Whether this user can open a read-only file for writing all the same:
// root can on POSIX, and so can Wine run by root. Tried on a file of its own.
bool mayWriteReadOnlyFiles();

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_PROCESS_H_
