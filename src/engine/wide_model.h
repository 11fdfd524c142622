// A model beyond the run's own tables: up to 20 partial states and 200
// periods, read from the same file format. Only the inputs are held here, in
// tables of fixed size (they are small at any N); the tables that grow with
// the model (2^N states per period) belong to the wide recursion, which sizes
// them to the model and checks their size against a memory limit first.
#ifndef VORAN_ENGINE_WIDE_MODEL_H_
#define VORAN_ENGINE_WIDE_MODEL_H_

#include <cstdint>

#include "engine/model.h"
#include "runtime/table.h"

namespace voran {

// 2^20 states: the decisions of one period fit in a megabyte.
inline constexpr int kWideMaxPartialState = 20;
// 200 periods; the boundary row is period T + 1.
inline constexpr int kWideMaxPeriodRow = 201;

// The inputs of a model as loaded: the same members the run's loader fills in
// Model, with room for 20 partial states. entryCost holds row 1, the base
// costs, only: the cheapest cost from any other state is derived where it is
// needed (wide_entry_costs.h).
struct WideModel {
  ModelParameters parameters;
  Table1<kWideMaxPartialState> volume;                         // volume(i)
  Table2<1, kWideMaxPartialState> entryCost;                   // entryCost(1, i)
  Table2<kWideMaxPartialState, kWideMaxPartialState> viaCost;  // viaCost(j, i)
};

// The inputs of a loaded run's model.
WideModel wideModelOf(const Model& model);

// The counts the wide recursion solves: a whole N from 0 to 20 (so that
// stateCount is exactly 2^N and the states are numbered in binary) and a
// whole T. True with N and T as integers; T may lie beyond the table, where
// the boundary row stops the solve as it stops a run.
bool wideCounts(const ModelParameters& p, int& partials, int& horizon);

// What the wide recursion holds for a model of `partials` partial states and
// `periods` periods: one byte of decision per state and period, and per state
// two rows of values (this period's and the next one's) and the revenue, 4
// bytes each; plus, when the tables are to be written, the rows kept to
// recompute every period's values (wideCheckpointRows).
std::uint64_t wideMemoryBytes(int partials, int periods, bool keepRows);

// The rows of values the tables keep: every K-th period, K the square root of
// T rounded up, and one block of K rows recomputed from them.
int wideCheckpointSpacing(int periods);
int wideCheckpointRows(int periods);

}  // namespace voran

#endif  // VORAN_ENGINE_WIDE_MODEL_H_
