/*
 * Runs the model once in memory and judges from the way that run ends whether its points need the
 * wide recursion. If they do and the wide recursion was asked for, the file is loaded again for
 * its counts, from which the memory of one solve, and then of all threads together, is worked out
 * and held against the limit. Nothing is kept between calls, so each step starts anew from the
 * bytes of the file.
 */
#include "sweep/wide_points.h"

#include "driver/wide_run.h"
#include "engine/wide_model.h"
#include "runtime/error_numbers.h"
#include "study/exit_status.h"
#include "study/tool_messages.h"

namespace voran {

bool beyondTheTables(const RunOutcome& outcome) {
  // The error number alone does not decide: a subscript out of range at any other statement is an
  // ordinary stop of the run.
  return outcome.errorNumber == kErrorSubscriptOutOfRange &&
         (outcome.errorLocation == errorLocation(Stmt::kReadVolume) ||
          outcome.errorLocation == errorLocation(Stmt::kBoundaryStore));
}

namespace {

// Whether the wide loader reads the file whole, and its counts as integers.
bool wideCountsOf(const std::string& bytes, int& partials, int& periods, bool& loads) {
  const WideRun loaded = loadWideModelBytes(bytes);
  // Set before the counts are looked at, so that a false result with `loads` true means a file
  // that loads but whose counts do not fit; choosePointSolver tells the two apart by it.
  loads = loaded.outcome.errorNumber == 0;
  int horizon = 0;
  if (!loads || !wideCounts(loaded.model->parameters, partials, horizon)) return false;
  // A horizon outside 1 to kWideMaxPeriodRow - 1 counts as 0 periods and is still a success.
  periods = horizon > 0 && horizon < kWideMaxPeriodRow ? horizon : 0;
  return true;
}

}  // namespace

std::uint64_t wideSolveBytes(const std::string& bytes) {
  int partials = 0;
  int periods = 0;
  bool loads = false;
  return wideCountsOf(bytes, partials, periods, loads) ? wideMemoryBytes(partials, periods, false)
                                                       : 0;
}

std::string wideMemoryRefusal(const std::string& path, const std::string& bytes,
                              std::uint64_t memory, int jobs) {
  const std::uint64_t one = wideSolveBytes(bytes);
  const std::uint64_t limit = memory != 0 ? memory : physicalMemoryBytes();
  const std::uint64_t needed = one * static_cast<std::uint64_t>(jobs);
  // With 1000000 bytes a solve and 8 jobs, 8000000 are needed: a limit of 8000000 passes, one of
  // 7999999 is refused. A limit still 0 here refuses nothing.
  if (one == 0 || limit == 0 || needed <= limit) return "";
  return path + ": the wide tables of " + std::to_string(jobs) + " threads need " +
         std::to_string(needed) + " bytes, more than the limit of " + std::to_string(limit) +
         " bytes (--memory; fewer --jobs need less)";
}

int choosePointSolver(const std::string& path, const std::string& bytes, bool wideAsked,
                      std::uint64_t memory, int jobs, bool& wide) {
  const bool beyond =
      beyondTheTables(runModelBytes(bytes, InMemoryRunOptions{.writeResults = false}).outcome);
  if (beyond && !wideAsked) {
    // Said, not an error: the points show the run's stop, as voran would.
    studyFailure(kStudyDone, path +
                                 ": the model is beyond the tables of a run; voran-study --wide "
                                 "studies models of up to 20 partial states and 200 periods");
  }
  // A model within the tables keeps the run's recursion even when --wide is given.
  wide = beyond && wideAsked;
  if (wide) {
    // Every thread solves its own points, each in the memory of one solve.
    int partials = 0;
    int periods = 0;
    bool loads = false;
    if (wideCountsOf(bytes, partials, periods, loads)) {
      const std::string refusal = wideMemoryRefusal(path, bytes, memory, jobs);
      if (!refusal.empty()) return studyFailure(kStudyNoMemory, refusal);
    } else if (loads) {
      // Reached only by a file that loads; one that does not passes through with kStudyDone and
      // `wide` set, its stop left to the solve.
      return studyFailure(kStudyRunStops,
                          path +
                              ": --wide needs a whole number of partial states from 0 to 20 "
                              "and a whole number of periods");
    }
  }
  return kStudyDone;
}

}  // namespace voran
