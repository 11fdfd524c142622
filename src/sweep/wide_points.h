// Whether the points of a study (a sweep, a map, a tornado) are solved by the
// run's recursion or by the wide one: a model beyond the run's tables (more
// than 8 partial states or 25 periods) is studied by the wide recursion when
// --wide asks for it, and then only within the memory of the solves that run
// at once.
#ifndef VORAN_SWEEP_WIDE_POINTS_H_
#define VORAN_SWEEP_WIDE_POINTS_H_

#include <cstdint>
#include <string>

#include "driver/run.h"

namespace voran {

// Whether a run stops only for its tables: at the ninth volume (N above 8)
// or at the boundary row (T above 25), both with 9.
bool beyondTheTables(const RunOutcome& outcome);

// The memory one wide solve of the model file takes (wideMemoryBytes of its
// counts, without the tables' rows); 0 when the wide loader stops on it or
// its counts are not whole numbers the wide tables hold.
std::uint64_t wideSolveBytes(const std::string& bytes);

// Why `jobs` wide solves at once of the model file `path` of `bytes` do not
// fit `memory` (0: the machine's), the message of a refusal with status 7;
// empty when they fit, or when the file's counts are not those of the wide
// tables (the solve says so).
std::string wideMemoryRefusal(const std::string& path, const std::string& bytes,
                              std::uint64_t memory, int jobs);

// Decides `wide` for the model file `path` of `bytes`, studied with `jobs`
// solves at once. Without --wide (`wideAsked`) a model beyond the tables is
// said to be so, with the hint of --wide, and its points show the run's stop,
// as voran would. With it, the wide tables of `jobs` solves must fit
// `memory` (0: the machine's). kStudyDone, or the exit status after its
// message.
int choosePointSolver(const std::string& path, const std::string& bytes, bool wideAsked,
                      std::uint64_t memory, int jobs, bool& wide);

}  // namespace voran

#endif  // VORAN_SWEEP_WIDE_POINTS_H_
