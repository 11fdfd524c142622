/*
 * Solves the model by brute force in stages that build on each other: the state bits, then the
 * entry costs and vias, then the values and next states from the last period down. The stages
 * share the caller's tables, which are resized and cleared at the start. Subscripts and loop
 * counters are single-precision, and the Stmt passed along names the statement a stop belongs to.
 * The order of the arithmetic matters, since the results are compared bit for bit.
 */
#include "support/wide_literal_recursion.h"

#include <cmath>

#include "engine/move_arithmetic.h"
#include "runtime/counted_loop.h"
#include "runtime/power.h"
#include "runtime/table.h"

namespace voran::testing {

// One more than each upper bound, because subscripts start at 0. Every cell becomes 0, which later
// steps rely on for cells they do not write.
void CheckedTable::size(int first, int second) {
  upper1 = first;
  upper2 = second;
  v.assign(static_cast<std::size_t>(first + 1) * static_cast<std::size_t>(second + 1), 0);
}

// Cells lie row by row: with upper2 = 3, cell (2, 1) is at 2 * 4 + 1 = 9.
float& CheckedTable::at(float a, float b, Stmt where) {
  const int first = subscriptIndex(a, upper1, where);
  const int second = subscriptIndex(b, upper2, where);
  return v[static_cast<std::size_t>(first) * static_cast<std::size_t>(upper2 + 1) +
           static_cast<std::size_t>(second)];
}

// Does not check its subscripts; the caller must keep them within the bounds.
float CheckedTable::get(int a, int b) const {
  return v[static_cast<std::size_t>(a) * static_cast<std::size_t>(upper2 + 1) +
           static_cast<std::size_t>(b)];
}

namespace {

// Takes the first subscript as Ext, so that a sum such as t + 1 reaches the check without first
// being rounded to float.
float& at(CheckedTable& table, Ext a, float b, Stmt where) {
  const int first = subscriptIndex(a, table.upper1, where);
  return table.at(static_cast<float>(first), b, where);
}

}  // namespace

// A nonzero `leftOut` bars the moves that add that partial state; 0 bars none.
void literalWideSolve(const WideModel& model, LiteralWideTables& tables, int leftOut) {
  const ModelParameters& p = model.parameters;
  const float n = p.partialStateCount;
  const int states = static_cast<int>(p.stateCount);
  const int partials = static_cast<int>(n);
  tables.stateBit.size(states, partials);
  tables.entryCost.size(states, partials);
  tables.entryVia.size(states, partials);
  tables.presentValue.size(kWideMaxPeriodRow, states);
  tables.nextState.size(kWideMaxPeriodRow, states);
  // State 1 has no bit set, so its row holds the plain entry costs from which the other rows
  // start.
  for (int i = 1; i <= partials; ++i)
    tables.entryCost.at(1, i, Stmt::kReadEntryCost) = model.entryCost.v[1][i];

  // The boundary row.
  for (CountedLoop s{1, p.stateCount, 1}; s.running(); s.advance(Stmt::kBoundaryLoop)) {
    at(tables.presentValue, static_cast<Ext>(p.horizon) + 1, s.counter, Stmt::kBoundaryStore) = 0;
  }

  // The state table, column by column.
  float weightIndex = 0;
  // Column n changes every row, column n - 1 every 2 rows, and column 1 every 2^(n-1). State s
  // thus holds the binary digits of s - 1, the highest in column 1: with n = 3, state 6 is 1, 0,
  // 1.
  for (CountedLoop i{n, 1, -1}; i.running(); i.advance(Stmt::kStateColumnLoop)) {
    float currentBit = 0;
    weightIndex = storeSum(weightIndex, 1);
    checkFault(Stmt::kWeightIndex);
    const float runPeriod =
        storeFloat(power(2, static_cast<Ext>(weightIndex) - 1, Stmt::kRunPeriod));
    checkFault(Stmt::kRunPeriod);
    float runLength = 0;
    for (CountedLoop s{1, p.stateCount, 1}; s.running(); s.advance(Stmt::kStateRowLoop)) {
      runLength = storeSum(runLength, 1);
      checkFault(Stmt::kRunLength);
      tables.stateBit.at(s.counter, i.counter, Stmt::kWriteStateBit) = currentBit;
      // Both flags are set before currentBit changes; testing it again after the first flip would
      // flip it straight back.
      const bool periodReached = runLength == runPeriod;
      const bool toZero = periodReached && currentBit == 1;
      const bool toOne = periodReached && currentBit == 0;
      if (toZero) {
        runLength = 0;
        currentBit = 0;
      }
      if (toOne) {
        runLength = 0;
        currentBit = 1;
      }
    }
  }

  // The entry costs and vias.
  for (CountedLoop s{2, p.stateCount, 1}; s.running(); s.advance(Stmt::kEntryStateLoop)) {
    for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kEntryPartialLoop)) {
      // A partial state already entered costs nothing, and its via keeps the 0 from sizing.
      if (tables.stateBit.at(s.counter, i.counter, Stmt::kEntryTest) == 1) {
        tables.entryCost.at(s.counter, i.counter, Stmt::kEntryCostEntered) = 0;
        continue;
      }
      // A reference into the table, so each cheaper via found below updates the stored cost at
      // once.
      float& cost = tables.entryCost.at(s.counter, i.counter, Stmt::kEntryCostBase);
      cost = tables.entryCost.at(1, i.counter, Stmt::kEntryCostBase);
      for (CountedLoop j{1, n, 1}; j.running(); j.advance(Stmt::kEntryViaLoop)) {
        if (tables.stateBit.at(s.counter, j.counter, Stmt::kEntryViaTest) == 0 ||
            j.counter == i.counter) {
          continue;
        }
        const float via = model.viaCost.v[static_cast<int>(j.counter)][static_cast<int>(i.counter)];
        // The strict test keeps the first of equal vias: with a base of 10 and vias of 7 from j =
        // 1 and j = 2, the via stays 1. A via equal to the base is not taken.
        if (cost > via) {
          tables.entryVia.at(s.counter, i.counter, Stmt::kEntryViaStore) = j.counter;
          cost = via;
        }
      }
    }
  }

  // The recursion: every state against every state.
  for (CountedLoop t{p.horizon, 1, -1}; t.running(); t.advance(Stmt::kPeriodLoop)) {
    const float discount = periodDiscount(p.interestRate, t.counter);
    for (CountedLoop s{1, p.stateCount, 1}; s.running(); s.advance(Stmt::kStateLoop)) {
      // If no move's value exceeds kNoMoveValue, that value and next state 0 are stored.
      float bestValue = kNoMoveValue;
      float bestState = 0;
      for (CountedLoop s2{1, p.stateCount, 1}; s2.running(); s2.advance(Stmt::kSuccessorLoop)) {
        float droppedCount = 0;
        float addedCount = 0;
        float added = 0;
        for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kMoveCountLoop)) {
          // Successor less current: 1 is an added partial state, -1 a dropped one, 0 no change.
          const Ext d =
              static_cast<Ext>(tables.stateBit.at(s2.counter, i.counter, Stmt::kMoveCount)) -
              static_cast<Ext>(tables.stateBit.at(s.counter, i.counter, Stmt::kMoveCount));
          if (d == 1) {
            addedCount = storeFloat(static_cast<Ext>(addedCount) + 1);
            // Holds the last one added, which is the only one where it is used, as addedCount is 1
            // there.
            added = i.counter;
          }
          if (d < 0) droppedCount = storeFloat(static_cast<Ext>(droppedCount) + 1);
          checkFault(Stmt::kMoveCount);
        }
        // Only staying or adding a single partial state is left: with n = 3, state 1 can go to 1,
        // 2, 3 or 5, but not to 4, which adds two.
        if (droppedCount > 0) continue;
        if (addedCount > 1) continue;
        if (leftOut != 0 && addedCount == 1 && added == static_cast<float>(leftOut)) continue;
        float periodProfit = 0;
        // Revenue goes by the bits of the current state s, so a partial state added by this move
        // earns nothing in this period.
        for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kProfitLoop)) {
          periodProfit =
              addRevenue(periodProfit, tables.stateBit.at(s.counter, i.counter, Stmt::kRevenueSum),
                         p.revenuePerUnit, model.volume.v[static_cast<int>(i.counter)]);
        }
        // The cost is read in the row of the current state, where vias already entered have
        // lowered it. After the tests above, at most one cost is subtracted.
        for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kCostLoop)) {
          const Ext d =
              static_cast<Ext>(
                  tables.stateBit.at(s2.counter, i.counter, Stmt::kEntryCostSubtract)) -
              static_cast<Ext>(tables.stateBit.at(s.counter, i.counter, Stmt::kEntryCostSubtract));
          if (d == 1) {
            periodProfit = subtractEntryCost(
                periodProfit, tables.entryCost.at(s.counter, i.counter, Stmt::kEntryCostSubtract));
          }
        }
        // Row t + 1 is complete because t runs down; in the last period it is the boundary row of
        // zeros.
        const float value = moveValue(
            periodProfit, discount,
            at(tables.presentValue, static_cast<Ext>(t.counter) + 1, s2.counter, Stmt::kMoveValue));
        // On a tie the lowest successor stays. An added bit always gives a higher state number, so
        // staying wins over an equally good entry.
        if (value > bestValue) {
          bestState = s2.counter;
          bestValue = value;
        }
      }
      tables.presentValue.at(t.counter, s.counter, Stmt::kStoreBest) = bestValue;
      tables.nextState.at(t.counter, s.counter, Stmt::kStoreBest) = bestState;
    }
  }
}

}  // namespace voran::testing
