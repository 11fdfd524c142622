#include "engine/recursion.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/bit_moves.h"
#include "engine/move_arithmetic.h"
#include "engine/move_values.h"
#include "engine/successors.h"
#include "engine/whole_counts.h"
#include "runtime/counted_loop.h"
#include "runtime/table.h"

namespace voran {

void setBoundaryRow(Model& model) {
  const ModelParameters& p = model.parameters;
  int states = 0;
  int partials = 0;
  int horizon = 0;
  if (wholeCounts(p, states, partials) && wholeNumberUpTo(p.horizon, kMaxPeriodRow - 1, horizon)) {
    // Row T + 1 lies within the table and every state's subscript too.
    for (int s = 1; s <= states; ++s) model.presentValue.v[horizon + 1][s] = 0;
    return;
  }
  for (CountedLoop s{1, p.stateCount, 1}; s.running(); s.advance(Stmt::kBoundaryLoop)) {
    element(model.presentValue, static_cast<Ext>(p.horizon) + 1, s.counter, Stmt::kBoundaryStore) =
        0;
  }
}

namespace {

// What a run's recursion keeps from one period to the next.
struct RecursionState {
  int states = 0;
  int partials = 0;
  SuccessorTable successors;
  // Cash flow of each move: revenue of the current state minus the cost of
  // the partial state entered. It does not depend on the period, and is
  // computed once, in the first period.
  std::vector<float> moveProfit;
  // The same, converted once for the later periods' quick path.
  std::vector<double> wideProfit;
  // The later periods of the binary numbering, by partial state.
  BitMoves bitMoves;
};

// One period's discount and rows: the values of period t + 1 that its moves
// lead to, and the row of period t that its best moves fill.
struct Period {
  float discount;
  const float* nextValues;
  float* bestValues;
  float* bestStates;
};

Period startPeriod(Model& model, float t) {
  const float discount = periodDiscount(model, t);
  const int row = subscriptIndex(t, kMaxPeriodRow, Stmt::kStoreBest);
  const int nextRow = subscriptIndex(static_cast<Ext>(t) + 1, kMaxPeriodRow, Stmt::kMoveValue);
  return Period{discount, model.presentValue.v[nextRow], model.presentValue.v[row],
                model.nextState.v[row]};
}

struct BestMove {
  float value;
  int state;
};

// The exact path for state s of a later period: its moves valued one by
// one, each stored as a store does and tested for its fault, in order, so
// that the first fault stops the run at its move.
BestMove exactBestMove(const RecursionState& r, int s, const Period& period) {
  BestMove best{kNoMoveValue, 0};
  const SuccessorTable& successors = r.successors;
  for (int k = successors.firstMove[s]; k < successors.firstMove[s + 1]; ++k) {
    const int successor = successors.moves[k].successor;
    const float value = moveValue(r.moveProfit[k], period.discount, period.nextValues[successor]);
    if (value > best.value) best = BestMove{value, successor};
  }
  return best;
}

// The first period (t = T): every move of every state valued exactly and in
// order, its cash flow computed on the way and kept for the later periods.
// Out of line: it runs once, and keeps its registers from the later periods.
[[gnu::noinline]] void valueFirstPeriod(const Model& model, RecursionState& r,
                                        const Period& period) {
  const SuccessorTable& successors = r.successors;
  const Move* const moves = successors.moves.data();
  float* const profits = r.moveProfit.data();
  double* const wideProfits = r.wideProfit.data();
  const float discount = period.discount;
  const float* const nextValues = period.nextValues;
  for (int s = 1; s <= r.states; ++s) {
    const float revenue = stateRevenue(model, s, r.partials);
    BestMove best{kNoMoveValue, 0};
    const int end = successors.firstMove[s + 1];
    for (int k = successors.firstMove[s]; k < end; ++k) {
      const Move move = moves[k];
      const float profit = moveProfit(model, s, move.entered, revenue);
      profits[k] = profit;
      wideProfits[k] = profit;
      const float value = moveValue(profit, discount, nextValues[move.successor]);
      if (value > best.value) best = BestMove{value, move.successor};
    }
    period.bestValues[s] = best.value;
    period.bestStates[s] = static_cast<float>(best.state);
  }
  collectBitMoves(successors, r.moveProfit, r.states, r.partials, r.bitMoves);
}

// A later period of the binary numbering, by partial state, its results held
// apart until none of its moves can overflow. Returns false, with nothing
// stored, when one may: the period is then valued state by state, so that
// the fault stops the run at its move.
bool valueLaterPeriodByBits(const RecursionState& r, const Period& period) {
  float values[kMaxState + 1];
  float states[kMaxState + 1];
  std::int32_t again[kMaxState + 1];
  bool anyAgain = false;
  if (!valuePeriodByBits(r.bitMoves, period.discount, period.nextValues, values, states, again,
                         anyAgain)) {
    return false;
  }
  const int stateCount = r.states;
  for (int s = 1; s <= stateCount && anyAgain; ++s) {
    if (again[s] == 0) continue;
    // No move of the period can overflow: nothing here stops the run.
    const BestMove best = exactBestMove(r, s, period);
    values[s] = best.value;
    states[s] = static_cast<float>(best.state);
  }
  std::memcpy(period.bestValues + 1, values + 1, sizeof(float) * stateCount);
  std::memcpy(period.bestStates + 1, states + 1, sizeof(float) * stateCount);
  return true;
}

// A later period state by state: runs of states on the quick path, and each
// state with a move the quick path cannot value on the exact one. The exact
// path changes nothing before its first fault.
void valueLaterPeriodByStates(const RecursionState& r, const Period& period) {
  int s = 1;
  while (s <= r.states) {
    const int exact =
        valueStatesQuickly(r.successors, s, r.states, r.wideProfit.data(), period.discount,
                           period.nextValues, period.bestValues, period.bestStates);
    if (exact > r.states) break;
    const BestMove best = exactBestMove(r, exact, period);
    period.bestValues[exact] = best.value;
    period.bestStates[exact] = static_cast<float>(best.state);
    s = exact + 1;
  }
}

// With no state to value only the first period's discount can stop the run
// (|r t| only falls with t, so no later discount can fault where the first
// did not); what is left is counting the periods.
void countPeriodsWithoutStates(const Model& model) {
  bool first = true;
  for (CountedLoop t{model.parameters.horizon, 1, -1}; t.running(); t.advance(Stmt::kPeriodLoop)) {
    if (first) periodDiscount(model, t.counter);
    first = false;
  }
}

}  // namespace

void runRecursion(Model& model, const RecursionOptions& options) {
  const ModelParameters& p = model.parameters;
  RecursionState r;
  r.states = passesFromOne(p.stateCount);
  r.partials = passesFromOne(p.partialStateCount);
  // setBoundaryRow and the state table have already enforced these bounds.
  if (r.states > kMaxState) raiseError(kErrorSubscriptOutOfRange, Stmt::kBoundaryStore);
  if (r.states == 0) {
    countPeriodsWithoutStates(model);
    return;
  }
  if (r.partials > kMaxPartialState) raiseError(kErrorSubscriptOutOfRange, Stmt::kMoveCount);

  buildSuccessors(model, r.states, r.partials, r.successors);
  if (options.leftOutPartialState != 0) {
    leaveOutPartialState(options.leftOutPartialState, r.states, r.successors);
  }
  r.moveProfit.resize(r.successors.moves.size());
  r.wideProfit.resize(r.successors.moves.size());

  bool first = true;
  for (CountedLoop t{p.horizon, 1, -1}; t.running(); t.advance(Stmt::kPeriodLoop)) {
    const Period period = startPeriod(model, t.counter);
    if (first) {
      valueFirstPeriod(model, r, period);
      first = false;
    } else if (r.bitMoves.partials == 0 || !valueLaterPeriodByBits(r, period)) {
      valueLaterPeriodByStates(r, period);
    }
  }
}

}  // namespace voran
