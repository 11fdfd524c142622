// The outputs of a sweep and of a map, as CSV (RFC 4180, a header record
// first) or as one JSON document, and the joining of the outputs of shards
// into the output one run gives.
//
// A sweep's CSV has one record per point ("point") and one per switch
// ("switch", "many" or "near_tie", right after the point its interval
// starts at), every column of one type in every record:
//   kind,index,value,epv,schedule,changed,error,error_text,
//   next_value,next_epv,next_schedule,next_error,changes,plans
// A side whose run stops has an empty epv and schedule and its error's
// number (0 for none) in `error` or `next_error`; a point's next_ fields are
// blank and 0. A switch gives the two adjacent singles (value, next_value)
// with the E(PV) and the schedule on each side. Where the plan changes more
// often inside one interval than the search may follow, the interval is one
// record of kind "many" instead of its switches: value and next_value are
// the interval's ends, and `changes` holds K, the plan changing at least K
// times. A near tie is one record from the first flip's lower single to the
// last one's upper single, with the flips in `changes` and the plans in
// `plans`, joined by ';'. A map's CSV has one record per cell:
//   index,i,j,<first number's column>,<second number's column>,epv,schedule,error,error_text
// Numbers are written as the shortest text that reads back to the stored
// single, schedules as PERIOD:PARTIAL entries joined by commas, the form
// --schedule reads. The JSON documents (formatVersion 2) hold the same with
// JSON numbers, and say what the switch search covers.
//
// The output of one shard of several ends with what `merge` needs to tell
// shards apart and whole from cut: in CSV a last record
//   #shard,K,M,records,sha256,model,maxSwitches,refine,name,from,to,steps[,...]
// (the shard, the number of records before this one, the SHA-256 of the
// model file's bytes and its path as given, the switch search's settings,
// and each varied number as asked for), in JSON a last member "shard"
// holding the same. A whole run's
// output has neither.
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

// Where an output's points come from: the numbers varied (one for a sweep,
// two for a map), the shard, and the model file.
struct OutputSource {
  std::vector<VariedNumber> varied;
  Shard shard;
  std::string modelPath;    // as given on the command line
  std::string modelSha256;  // of the bytes the points were computed from
  // The switch search's settings, which shards of one run share.
  int maxSwitches = kMaxSwitchesPerInterval;
  int refine = 0;
};

// A sweep's or a map's output written a block of points at a time, in the
// order they are computed: begin, then each block's text, then the end.
// Only the switches of a JSON sweep are held until the end (they follow the
// points there); a CSV output holds nothing.
struct SweepWriter {
  OutputSource source;
  bool json = false;
  std::size_t points = 0;    // written so far
  std::size_t switches = 0;  // written (CSV) or held (JSON) so far
  std::string switchesText;  // JSON: the held switch entries
};
std::string sweepBegin(SweepWriter& writer);
std::string sweepBlock(SweepWriter& writer, const SweepResult& block);
std::string sweepEnd(SweepWriter& writer);

struct MapWriter {
  OutputSource source;  // REQUIRES: two varied numbers
  bool json = false;
  std::size_t cells = 0;  // written so far
};
std::string mapBegin(MapWriter& writer);
std::string mapBlock(MapWriter& writer, const std::vector<MapCell>& cells);
std::string mapEnd(MapWriter& writer);

// The whole output at once.
std::string renderSweepCsv(const OutputSource& source, const SweepResult& sweep);
std::string renderSweepJson(const OutputSource& source, const SweepResult& sweep);

// REQUIRES: source.varied.size() == 2.
std::string renderMapCsv(const OutputSource& source, const std::vector<MapCell>& cells);
std::string renderMapJson(const OutputSource& source, const std::vector<MapCell>& cells);

// The largest JSON nesting an output to merge may have: a sweep's or a
// map's own is four.
inline constexpr int kMergeMaxDepth = 16;

struct MergeInput {
  std::string name;  // the file, for messages
  std::string bytes;
};

struct MergeResult {
  std::string text;
  std::string error;  // empty when the outputs were joined; else names the file and the reason
  // The models the shards name (path and SHA-256), once each when joined.
  std::string modelPath;
  std::string modelSha256;
};

// Joins the outputs of all the shards of one sweep or one map, all CSV or
// all JSON, given in any order, into the output of the whole run. Refuses
// outputs that are damaged, cut, not of a shard, of different models, grids
// or shard counts, a shard given twice and a shard missing.
MergeResult mergeOutputs(const std::vector<MergeInput>& inputs);

}  // namespace voran

#endif  // VORAN_SWEEP_SWEEP_OUTPUT_H_
