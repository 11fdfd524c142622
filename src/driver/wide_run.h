// A wide model solved in memory: the model file's bytes loaded with room for
// 20 partial states, the memory the solve needs checked against a limit
// before any of it is taken, and the wide recursion run. Like a run in
// memory it touches no file and no console.
#ifndef VORAN_DRIVER_WIDE_RUN_H_
#define VORAN_DRIVER_WIDE_RUN_H_

#include <cstdint>
#include <memory>
#include <string_view>

#include "driver/run.h"
#include "engine/wide_model.h"
#include "engine/wide_recursion.h"

namespace voran {

struct WideRunOptions {
  // The most the solve may hold, in bytes (wideMemoryBytes); 0: the
  // machine's physical memory.
  std::uint64_t memoryLimit = 0;
  bool keepRows = false;  // for the tables of every period
  int leftOutPartialState = 0;
};

enum class WideRefusal {
  kNone,
  // N is not a whole number from 0 to 20, or T is not whole: the states are
  // then not the binary numbering the wide tables are laid out by.
  kCountsNotWhole,
  kBeyondMemory,  // the solve would need more than the limit
};

struct WideRun {
  RunOutcome outcome;  // the stop while loading or solving, as a run's
  WideRefusal refusal = WideRefusal::kNone;
  std::uint64_t memoryNeeded = 0;  // with kBeyondMemory, and after a solve
  std::uint64_t memoryLimit = 0;   // the limit that was applied
  std::unique_ptr<WideModel> model;
  WideSolution solution;
  bool solved = false;
};

// The machine's physical memory in bytes; 0 when the system does not
// tell (one form for each system: physical_memory_posix.cc,
// physical_memory_windows.cc).
std::uint64_t physicalMemoryBytes();

WideRun runWideModelBytes(std::string_view modelBytes, const WideRunOptions& options = {});

// The loading alone: the model, or the stop while loading; with `log`, every
// field read and every adjustment, as a run records them.
WideRun loadWideModelBytes(std::string_view modelBytes, FieldLog* log = nullptr);

// The solve of a loaded model, as runWideModelBytes does it after loading:
// the counts and the memory checked first.
void solveWideRun(WideRun& run, const WideRunOptions& options);

}  // namespace voran

#endif  // VORAN_DRIVER_WIDE_RUN_H_
