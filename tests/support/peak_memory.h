// Running the real program and measuring its peak memory: the largest
// resident set of the program's own address space, from its start to its
// exit, read by the kernel's high-water mark at the moment it exits. Unlike
// the resource usage that wait reports, this leaves out the test process
// whose copy the program was started from.
#ifndef VORAN_TESTS_SUPPORT_PEAK_MEMORY_H_
#define VORAN_TESTS_SUPPORT_PEAK_MEMORY_H_

#include <string>

namespace voran::testing {

struct MeasuredRun {
  int exitStatus = -1;  // -1 when it did not exit normally
  std::string standardError;
  double seconds = 0;     // from start to exit, the whole process
  long peakMemoryKb = 0;  // high-water mark of the resident set; 0 if unread
};

// Runs `program` (no arguments) in `directory`, traced only to stop it once
// at its exit (which turns off LeakSanitizer in it); kills it after
// `timeoutSeconds`. Under an emulator (runsUnderEmulator) the program is only
// run, and its peak memory is left unread.
MeasuredRun runMeasured(const std::string& program, const std::string& directory,
                        double timeoutSeconds = 30);

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_PEAK_MEMORY_H_
