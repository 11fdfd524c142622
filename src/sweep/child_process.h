// Running a helper program (gnuplot) as a child: found on PATH the way a
// careful shell would, fed its input on a pipe while its output is read on
// another, and stopped when it takes too long or says too much, so that a
// hung or runaway helper cannot hang the tool or fill its memory.
#ifndef VORAN_SWEEP_CHILD_PROCESS_H_
#define VORAN_SWEEP_CHILD_PROCESS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace voran {

// The search path used when PATH is not set.
inline constexpr std::string_view kDefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";

// The first `dir/name` that is a regular file this process may execute, for
// the entries of `searchPath` (colon-separated) that are absolute paths;
// empty when there is none. Relative and empty entries (the current folder)
// are skipped, as are directories and files without execute permission.
// `searchPath` null means PATH is unset: kDefaultSearchPath is searched.
std::string findProgram(std::string_view name, const char* searchPath);

enum class ChildOutcome {
  kExited,          // it ended by itself; `exitStatus` says how
  kCannotStart,     // `startError` says why
  kTimedOut,        // killed after the time limit
  kOutputTooLarge,  // killed when its output passed the limit
  kKilled,          // ended by a signal it did not get from here
};

struct ChildResult {
  ChildOutcome outcome = ChildOutcome::kCannotStart;
  int exitStatus = 0;
  int startError = 0;  // errno of the pipe or the spawn
  std::string output;  // what it wrote to its standard output
};

struct ChildLimits {
  int seconds = 60;                     // wall-clock time from the start
  std::size_t outputBytes = 256 << 20;  // its standard output
};

// Runs `program` (an absolute path, argv[0] `name`) with `input` on its
// standard input and collects its standard output; its standard error is the
// tool's own. SIGPIPE is ignored while it runs, so a child that stops reading
// early does not end the tool.
ChildResult runChild(const std::string& program, const char* name, std::string_view input,
                     const ChildLimits& limits);

}  // namespace voran

#endif  // VORAN_SWEEP_CHILD_PROCESS_H_
