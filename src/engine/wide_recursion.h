// The backward recursion of a wide model: the run's recursion, move for move
// and statement for statement, with tables sized to the model. Its entry
// blocks are valued in the run's vector forms (engine/wide_moves.h), with the
// same bits, and move by move where those cannot tell a value or a fault as
// the statements do. Per period it
// keeps one compact decision per state, not the values: only two rows of
// values live at a time, so a model of 2^20 states and 200 periods fits in a
// few hundred megabytes. The values of any period are recomputed from the
// decisions, bit for bit, from rows kept every few periods.
#ifndef VORAN_ENGINE_WIDE_RECURSION_H_
#define VORAN_ENGINE_WIDE_RECURSION_H_

#include <cstdint>
#include <vector>

#include "engine/wide_entry_costs.h"
#include "engine/wide_model.h"
#include "runtime/vector_form.h"

namespace voran {

// A decision: the partial state entered (1..N), kWideStay, or kWideNoMove when
// no move beat the starting value (nextState 0, presentValue -999999).
inline constexpr std::uint8_t kWideStay = 0;
inline constexpr std::uint8_t kWideNoMove = 0xFF;

struct WideOptions {
  // As RecursionOptions: a partial state never entered, 0 for none.
  int leftOutPartialState = 0;
  // Keep the rows from which every period's values can be recomputed (for
  // the tables); the plan needs only period 1's.
  bool keepRows = false;
  // The vector form of the blocks; every form gives the same results.
  // REQUIRES: vectorFormSupported(vectorForm).
  VectorForm vectorForm = activeVectorForm();
  // Every block move by move with the statements themselves: the path the
  // vector forms fall back on, kept whole as their reference.
  bool movesOneByOne = false;
};

struct WideSolution {
  int partials = 0;
  int states = 0;
  int periods = 0;  // the whole periods 1..T solved, 0 when T < 1
  // decision[(t - 1) * states + (s - 1)].
  std::vector<std::uint8_t> decision;
  // discount[t - 1], as the recursion stored it.
  std::vector<float> discount;
  // revenue[s - 1], the revenue of state s in one period.
  std::vector<float> revenue;
  // presentValue(1, s) at [s - 1].
  std::vector<float> firstRow;
  // With keepRows: presentValue(t, .) for t = 1, K + 1, 2K + 1, ...
  int checkpointSpacing = 0;
  std::vector<float> checkpoints;
  WideEntryBlocks entryBlocks;

  std::uint8_t at(int t, int s) const {
    return decision[static_cast<std::size_t>(t - 1) * static_cast<std::size_t>(states) +
                    static_cast<std::size_t>(s - 1)];
  }
  // nextState(t, s) as the run's table holds it.
  int nextState(int t, int s) const;
};

// Solves `model`. Stops the run (RunError) exactly where the run's boundary
// row and recursion stop on the same model: error 9 or 6 at the boundary for
// a T + 1 beyond the table (here 201), and the first arithmetic fault of the
// recursion at its statement.
// REQUIRES: wideCounts(model.parameters) holds; runs in the run's arithmetic
// (an ArithmeticScope).
void solveWide(const WideModel& model, const WideOptions& options, WideSolution& solution);

// presentValue(t, s) of periods first..last (last - first + 1 <= K), from the
// kept rows: rows[(t - first) * states + (s - 1)].
// REQUIRES: solveWide ran with keepRows; 1 <= first <= last <= periods, and
// first is a kept period (first - 1 a multiple of K), last the period before
// the next kept one or T.
void wideRows(const WideModel& model, const WideSolution& solution, int first, int last,
              std::vector<float>& rows);

}  // namespace voran

#endif  // VORAN_ENGINE_WIDE_RECURSION_H_
