// The commands `sweep`, `map` and `merge` of voran-study.
#ifndef VORAN_SWEEP_SWEEP_COMMAND_H_
#define VORAN_SWEEP_SWEEP_COMMAND_H_

#include <string>
#include <vector>

#include "study/exit_status.h"

namespace voran {

// The most cells one run of a map computes (those of its shard), as a sweep
// computes at most 10,000,001 points: each is a run of the model.
inline constexpr std::size_t kMaxPointsPerRun = 10000000;
// The most bytes `merge` reads in all.
inline constexpr std::size_t kMaxMergeBytes = std::size_t{1} << 30;
// JSON outputs are parsed whole, at some ten times their size in memory.
inline constexpr std::size_t kMaxMergeJsonBytes = std::size_t{128} << 20;

// Each gets the arguments after the command's name, writes its output to
// standard output and its messages to standard error, and returns the exit
// status.
int sweepCommand(const std::vector<std::string>& arguments);
int mapCommand(const std::vector<std::string>& arguments);
int mergeCommand(const std::vector<std::string>& arguments);

}  // namespace voran

#endif  // VORAN_SWEEP_SWEEP_COMMAND_H_
