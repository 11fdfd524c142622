// The outputs of a sweep and of a map, as CSV (RFC 4180, a header record
// first) or as one JSON document, and the joining of the outputs of shards
// into the output one run gives.
//
// A sweep's CSV has one record per point ("point") and one per switch
// ("switch", right after the point its interval starts at):
//   kind,index,value,epv,schedule,changed,error,errorText,nextValue,nextEpv,nextSchedule
// A point that stops with an error has an empty epv and schedule and the
// error's number and text; a switch gives the two adjacent singles (value,
// nextValue) with the E(PV) and the schedule on each side ("error N" for a
// side whose run stops). A map's CSV has one record per cell:
//   index,i,j,<first number's name>,<second number's name>,epv,schedule,error,errorText
// Numbers are written as the shortest text that reads back to the stored
// single.
#ifndef VORAN_SWEEP_SWEEP_OUTPUT_H_
#define VORAN_SWEEP_SWEEP_OUTPUT_H_

#include <string>
#include <vector>

#include "sweep/grid_map.h"
#include "sweep/sweep.h"

namespace voran {

// What was asked for, as given on the command line.
struct VariedNumber {
  std::string name;  // as voran-check names it
  std::string from;
  std::string to;
  int steps = 1;
};

std::string renderSweepCsv(const SweepResult& sweep);
std::string renderSweepJson(const VariedNumber& varied, const Shard& shard,
                            const SweepResult& sweep);

std::string renderMapCsv(const VariedNumber& first, const VariedNumber& second,
                         const std::vector<MapCell>& cells);
std::string renderMapJson(const VariedNumber& first, const VariedNumber& second, const Shard& shard,
                          const std::vector<MapCell>& cells);

struct MergeResult {
  std::string text;
  std::string error;  // empty when the outputs were joined
};

// Joins the outputs of the shards of one sweep or one map, all CSV or all
// JSON, given in any order, into the output of the whole run.
MergeResult mergeOutputs(const std::vector<std::string>& outputs);

}  // namespace voran

#endif  // VORAN_SWEEP_SWEEP_OUTPUT_H_
