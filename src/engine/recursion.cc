#include "engine/recursion.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/bit_moves.h"
#include "engine/move_arithmetic.h"
#include "engine/move_values.h"
#include "engine/quick_discounts.h"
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
// Its tables are a workspace's: the solve's own, or one kept by the thread.
struct RecursionState {
  int states = 0;
  int partials = 0;
  const SuccessorTable& successors;
  // Cash flow of each move: revenue of the current state minus the cost of
  // the partial state entered. It does not depend on the period, and is
  // computed once, in the first period.
  std::vector<float>& moveProfit;
  // The same in double for the later periods' quick path state by state,
  // converted on its first use: the binary numbering's periods never use it.
  std::vector<double>& wideProfit;
  // The later periods of the binary numbering, by partial state, in this
  // vector form.
  BitMoves& bitMoves;
  VectorForm vectorForm = VectorForm::kBaseline;
  bool wideProfitsMade = false;
  // The workspace, and whether it held the model's state table at the start
  // of the solve (its kept revenues are then this table's).
  SolveWorkspace* workspace = nullptr;
  bool tableHeld = false;
  int leftOut = 0;  // the partial state the successor lists leave out, 0 for none
};

// One period's discount and rows: the values of period t + 1 that its moves
// lead to, and the row of period t that its best moves fill.
struct Period {
  float discount;
  const float* nextValues;
  float* bestValues;
  float* bestStates;
};

Period startPeriod(Model& model, float t, const QuickDiscounts& quick) {
  const int whole = static_cast<int>(t);
  float discount;
  if (t >= 1 && whole <= quick.horizon && static_cast<float>(whole) == t && quick.of[whole]) {
    discount = *quick.of[whole];
    checkFault(Stmt::kDiscount);
  } else {
    discount = periodDiscount(model, t);
  }
  const int row = subscriptIndex(t, kMaxPeriodRow, Stmt::kStoreBest);
  // A whole t below the last row has t + 1 as a whole subscript within the
  // table: the general rule's index, without its extended sum to round.
  const int nextRow =
      static_cast<float>(row) == t && row < kMaxPeriodRow
          ? row + 1
          : subscriptIndex(static_cast<Ext>(t) + 1, kMaxPeriodRow, Stmt::kMoveValue);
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

// The first period (t = T) move by move: every move of every state valued
// exactly and in order, its cash flow computed on the way and kept for the
// later periods, so that a fault stops the run at its statement. Out of
// line: it runs only when a cash flow faults, and keeps its registers from
// the other periods.
[[gnu::noinline]] void valueFirstPeriodByMoves(const Model& model, RecursionState& r,
                                               const Period& period) {
  r.workspace->cashFlows.kept = false;
  const SuccessorTable& successors = r.successors;
  const Move* const moves = successors.moves.data();
  float* const profits = r.moveProfit.data();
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
      const float value = moveValue(profit, discount, nextValues[move.successor]);
      if (value > best.value) best = BestMove{value, move.successor};
    }
    period.bestValues[s] = best.value;
    period.bestStates[s] = static_cast<float>(best.state);
  }
  collectBitMoves(successors, r.moveProfit, r.states, r.partials, r.bitMoves);
}

// The revenue of every state, revenue[1..states], as stateRevenue computes
// it, with its faults left pending. In the binary numbering the partial sum
// over partial states 1..i is the same for every state whose first i bits
// are the same: it is computed once for all of them, the same statement on
// the same values.
void computeRevenues(const Model& model, const RecursionState& r, float* revenue) {
  if (!r.successors.binaryNumbering) {
    for (int s = 1; s <= r.states; ++s) {
      revenue[s] = stateRevenue<FaultCheck::kLeftPending>(model, s, r.partials);
    }
    return;
  }
  // sums[p]: the partial sum of the states whose first i bits are p, the
  // first of them p 2^(N - i) + 1; p descending, so that sums[p / 2] still
  // holds the sum of the shorter prefix when sums[p] takes its own.
  float sums[kMaxState] = {};
  for (int i = 1; i <= r.partials; ++i) {
    const int shift = r.partials - i;
    for (int p = (1 << i) - 1; p >= 0; --p) {
      sums[p] =
          addRevenue<FaultCheck::kLeftPending>(sums[p >> 1], model.stateBit.v[(p << shift) + 1][i],
                                               model.parameters.revenuePerUnit, model.volume.v[i]);
    }
  }
  for (int s = 1; s <= r.states; ++s) revenue[s] = sums[s - 1];
}

// The first period's cash flows of the binary numbering's moves, in the order
// of the successor lists (staying, then entering s + 2^b for each bit b clear
// in s - 1, b ascending; bit b is partial state N - b), and by bit.
void keepBinaryMoveProfits(const Model& model, const float* revenues, RecursionState& r) {
  const int partials = r.partials;
  const std::uint32_t everyBit = (std::uint32_t{1} << partials) - 1;
  float* profits = r.moveProfit.data();
  double* stay = r.bitMoves.stay.data();
  double* enter[kMaxPartialState];
  for (int b = 0; b < partials; ++b) enter[b] = r.bitMoves.enter[b].data();
  for (int s = 1; s <= r.states; ++s) {
    const float revenue = revenues[s];
    *profits++ = revenue;
    stay[s] = revenue;
    const float* costs = model.entryCost.v[s];
    for (std::uint32_t clear = ~static_cast<std::uint32_t>(s - 1) & everyBit; clear != 0;
         clear &= clear - 1) {
      const int b = std::countr_zero(clear);
      const float profit = quickCashFlow(revenue, costs[partials - b]);
      *profits++ = profit;
      enter[b][s] = profit;
    }
  }
}

// The first period's cash flows of every move, ahead of the values of its
// moves: the values of the same stores (quickCashFlow), and sorted by bit for
// the binary numbering. Returns false, with any fault cleared, when one of
// them would fault, or a revenue did.
// REQUIRES: no fault pending.
bool computeMoveProfits(const Model& model, RecursionState& r) {
  // The same numbers give the same cash flows: those of the solve before
  // are still in the room.
  if (r.tableHeld && takeKeptCashFlows(*r.workspace, model, r.states, r.partials, r.leftOut)) {
    return true;
  }
  r.workspace->cashFlows.kept = false;
  const SuccessorTable& successors = r.successors;
  float computed[kMaxState + 1];
  const float* revenues = r.tableHeld ? keptRevenuesOf(*r.workspace, model, r.partials) : nullptr;
  if (revenues == nullptr) {
    computeRevenues(model, r, computed);
    if (pendingFault != 0) {
      pendingFault = 0;
      return false;
    }
    keepRevenues(*r.workspace, model, r.states, r.partials, computed);
    revenues = computed;
  }
  if (startBitMoves(successors, r.states, r.partials, r.bitMoves)) {
    keepBinaryMoveProfits(model, revenues, r);
  } else {
    for (int s = 1; s <= r.states; ++s) {
      const float revenue = revenues[s];
      for (int k = successors.firstMove[s]; k < successors.firstMove[s + 1]; ++k) {
        const Move move = successors.moves[k];
        r.moveProfit[k] = move.entered == 0
                              ? revenue
                              : quickCashFlow(revenue, model.entryCost.v[s][move.entered]);
      }
    }
  }
  // The largest magnitude, which also tells whether every cash flow is
  // finite (the revenues are: none faulted).
  const std::uint64_t largest = largestProfitBitsOf(r.moveProfit);
  r.bitMoves.largestProfitBits = largest;
  if (largest >= profitMagnitudeBits(INFINITY)) return false;
  keepCashFlows(*r.workspace, model, r.states, r.partials, r.leftOut);
  return true;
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
                         anyAgain, r.vectorForm)) {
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
void valueLaterPeriodByStates(RecursionState& r, const Period& period) {
  if (!r.wideProfitsMade) {
    r.wideProfit.assign(r.moveProfit.begin(), r.moveProfit.end());
    r.wideProfitsMade = true;
  }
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

// The first period. Its cash flows are computed first; when none of them
// faults, the only faults left are those of the move values, and the moves
// are valued as a later period's are, whose fallbacks stop the run at the
// first of them. When a cash flow faults, the period is valued move by move
// from the start, and the run stops at the first fault in the order of its
// statements, which may be a move value of an earlier state.
void valueFirstPeriod(const Model& model, RecursionState& r, const Period& period) {
  if (pendingFault != 0 || !computeMoveProfits(model, r)) {
    valueFirstPeriodByMoves(model, r, period);
    return;
  }
  if (r.bitMoves.partials == 0 || !valueLaterPeriodByBits(r, period)) {
    valueLaterPeriodByStates(r, period);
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

namespace {

// The successor lists of the model's state table, leaving out `leftOut`:
// the workspace's when it made them from this very table (`tableHeld`: the
// workspace held it at the start of the solve).
const SuccessorTable& successorsOf(SolveWorkspace& workspace, const Model& model, int states,
                                   int partials, int leftOut, bool tableHeld) {
  if (tableHeld && workspace.successorsMade && workspace.leftOut == leftOut) {
    return workspace.successors;
  }
  buildSuccessors(model, states, partials, workspace.successors);
  if (leftOut != 0) leaveOutPartialState(leftOut, states, workspace.successors);
  workspace.successorsMade = true;
  workspace.leftOut = leftOut;
  return workspace.successors;
}

void runRecursionIn(Model& model, const RecursionOptions& options, SolveWorkspace& workspace) {
  const ModelParameters& p = model.parameters;
  const int states = passesFromOne(p.stateCount);
  const int partials = passesFromOne(p.partialStateCount);
  // setBoundaryRow and the state table have already enforced these bounds.
  if (states > kMaxState) raiseError(kErrorSubscriptOutOfRange, Stmt::kBoundaryStore);
  if (states == 0) {
    countPeriodsWithoutStates(model);
    return;
  }
  if (partials > kMaxPartialState) raiseError(kErrorSubscriptOutOfRange, Stmt::kMoveCount);

  const bool tableHeld = holdsStateTable(workspace, model, states, partials);
  const SuccessorTable& successors =
      successorsOf(workspace, model, states, partials, options.leftOutPartialState, tableHeld);
  RecursionState r{states,
                   partials,
                   successors,
                   workspace.moveProfit,
                   workspace.wideProfit,
                   workspace.bitMoves,
                   options.vectorForm};
  // The first period writes every move's cash flow before any is read (or
  // stops the run on the way): a workspace's room is not cleared.
  r.workspace = &workspace;
  r.tableHeld = tableHeld;
  r.leftOut = options.leftOutPartialState;
  r.moveProfit.resize(successors.moves.size());
  r.bitMoves.partials = 0;

  QuickDiscounts& quick = workspace.discounts;
  findQuickDiscounts(p, quick);
  bool first = true;
  for (CountedLoop t{p.horizon, 1, -1}; t.running(); t.advance(Stmt::kPeriodLoop)) {
    const Period period = startPeriod(model, t.counter, quick);
    if (first) {
      valueFirstPeriod(model, r, period);
      first = false;
    } else if (r.bitMoves.partials == 0 || !valueLaterPeriodByBits(r, period)) {
      valueLaterPeriodByStates(r, period);
    }
  }
}

}  // namespace

void runRecursion(Model& model, const RecursionOptions& options) {
  if (options.workspace != nullptr) {
    runRecursionIn(model, options, *options.workspace);
    return;
  }
  SolveWorkspace own;
  own.keepsModelTables = false;
  runRecursionIn(model, options, own);
}

}  // namespace voran
