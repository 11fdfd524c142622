#include "engine/recursion.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/bit_moves.h"
#include "engine/move_values.h"
#include "engine/successors.h"
#include "engine/whole_counts.h"
#include "runtime/counted_loop.h"
#include "runtime/exponential.h"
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

// How many passes a loop from 1 to `limit` in steps of 1 makes. Limits far
// beyond the tables only need to be told apart from those within them.
int passesFromOne(float limit) {
  if (!(limit >= 1)) return 0;
  return limit < 65536 ? static_cast<int>(std::floor(limit)) : 65536;
}

// Revenue of state s in one period, each partial sum rounded as stored.
float periodRevenue(const Model& model, int s, int partials) {
  const float revenuePerUnit = model.parameters.revenuePerUnit;
  float profit = 0;
  for (int i = 1; i <= partials; ++i) {
    const float bit = model.stateBit.v[s][i];
    if (bit == 0 || bit == 1) [[likely]] {
      // A bit of 0 or 1 times the revenue per unit is exactly what the
      // single-precision product gives (the revenue, or a zero of its sign),
      // so the statement is one product of two singles plus a single.
      profit = storeProductSum(bit * revenuePerUnit, model.volume.v[i], profit);
    } else {
      profit = storeFloat(Ext(bit) * Ext(revenuePerUnit) * Ext(model.volume.v[i]) + Ext(profit));
    }
    checkFault(Stmt::kRevenueSum);
  }
  return profit;
}

struct BestMove {
  float value;
  int state;
};

// The later periods' exact path for state s: its moves valued one by one,
// each stored as a store does and tested for its fault, in order, so that
// the first fault stops the run at its move.
BestMove exactBestMove(const SuccessorTable& successors, int s,
                       const std::vector<float>& moveProfit, float discount,
                       const float* nextValues) {
  BestMove best{kNoMoveValue, 0};
  for (int k = successors.firstMove[s]; k < successors.firstMove[s + 1]; ++k) {
    const int successor = successors.moves[k].successor;
    const float moveValue = storeProductSum(moveProfit[k], discount, nextValues[successor]);
    checkFault(Stmt::kMoveValue);
    if (moveValue > best.value) best = BestMove{moveValue, successor};
  }
  return best;
}

}  // namespace

void runRecursion(Model& model) {
  const ModelParameters& p = model.parameters;
  const int states = passesFromOne(p.stateCount);
  const int partials = passesFromOne(p.partialStateCount);
  // setBoundaryRow and the state table have already enforced these bounds.
  if (states > kMaxState) raiseError(kErrorSubscriptOutOfRange, Stmt::kBoundaryStore);
  if (states > 0 && partials > kMaxPartialState) {
    raiseError(kErrorSubscriptOutOfRange, Stmt::kMoveCount);
  }

  SuccessorTable successors;
  if (states > 0) buildSuccessors(model, states, partials, successors);
  // Cash flow of each move: revenue of the current state minus the cost of
  // the partial state entered. It does not depend on the period.
  std::vector<float> moveProfit(successors.moves.size());
  // The same, converted once for the later periods' quick path.
  std::vector<double> wideProfit(successors.moves.size());

  // The later periods of the binary numbering, by partial state, with a
  // period's results held apart until none of its moves can overflow (a
  // period with one that may is valued again state by state).
  BitMoves bitMoves;
  float periodValues[kMaxState + 1];
  float periodStates[kMaxState + 1];
  std::int32_t periodAgain[kMaxState + 1];

  const Ext negativeRate = -static_cast<Ext>(p.interestRate);
  bool firstPass = true;
  for (CountedLoop t{p.horizon, 1, -1}; t.running(); t.advance(Stmt::kPeriodLoop)) {
    if (states == 0 && !firstPass) {
      // No state to value, and |r t| only falls with t, so no later discount
      // can fault where the first did not: what is left is the counter.
      continue;
    }
    const float discount = storeFloat(naturalExp(negativeRate * static_cast<Ext>(t.counter)));
    checkFault(Stmt::kDiscount);
    if (states == 0) {
      firstPass = false;
      continue;
    }
    const int row = subscriptIndex(t.counter, kMaxPeriodRow, Stmt::kStoreBest);
    const int nextRow =
        subscriptIndex(static_cast<Ext>(t.counter) + 1, kMaxPeriodRow, Stmt::kMoveValue);
    const float* nextValues = model.presentValue.v[nextRow];
    const double wideDiscount = discount;
    bool anyAgain = false;
    if (!firstPass && bitMoves.partials != 0 &&
        valuePeriodByBits(bitMoves, wideDiscount, nextValues, periodValues, periodStates,
                          periodAgain, anyAgain)) {
      for (int s = 1; s <= states && anyAgain; ++s) {
        if (periodAgain[s] == 0) continue;
        // No move of the period can overflow: nothing here stops the run.
        const BestMove best = exactBestMove(successors, s, moveProfit, discount, nextValues);
        periodValues[s] = best.value;
        periodStates[s] = static_cast<float>(best.state);
      }
      std::memcpy(model.presentValue.v[row] + 1, periodValues + 1, sizeof(float) * states);
      std::memcpy(model.nextState.v[row] + 1, periodStates + 1, sizeof(float) * states);
      continue;
    }
    for (int s = 1; s <= states; ++s) {
      float bestValue = kNoMoveValue;
      int bestState = 0;
      // Two loops rather than one with a test per move: the later periods are
      // the hot path and carry nothing of the first pass.
      if (firstPass) {
        const int end = successors.firstMove[s + 1];
        const float revenue = periodRevenue(model, s, partials);
        for (int k = successors.firstMove[s]; k < end; ++k) {
          const Move move = successors.moves[k];
          float profit = revenue;
          if (move.entered != 0) {
            profit = storeSum(revenue, -model.entryCost.v[s][move.entered]);
            checkFault(Stmt::kEntryCostSubtract);
          }
          moveProfit[k] = profit;
          wideProfit[k] = profit;
          const float moveValue = storeProductSum(profit, discount, nextValues[move.successor]);
          checkFault(Stmt::kMoveValue);
          if (moveValue > bestValue) {
            bestValue = moveValue;
            bestState = move.successor;
          }
        }
      } else {
        const int quick =
            valueStatesQuickly(successors, s, states, wideProfit.data(), wideDiscount, nextValues,
                               model.presentValue.v[row], model.nextState.v[row]);
        if (quick > states) break;
        // State `quick` has a move that needs the exact path: its moves are
        // valued one by one, exactly and in order, so that the first fault
        // stops the run at its move; they change nothing before that.
        s = quick;
        const BestMove best = exactBestMove(successors, s, moveProfit, discount, nextValues);
        bestValue = best.value;
        bestState = best.state;
      }
      model.presentValue.v[row][s] = bestValue;
      model.nextState.v[row][s] = static_cast<float>(bestState);
    }
    if (firstPass) collectBitMoves(successors, moveProfit, states, partials, bitMoves);
    firstPass = false;
  }
}

}  // namespace voran
