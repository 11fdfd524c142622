/*
 * Fills presentValue and nextState one period at a time, from the horizon down to period 1, by
 * trying every successor for every state. Each pair is first judged bit by bit, then its profit is
 * built from revenue and entry cost and joined by moveValue with the successor's value one period
 * later. Period t reads row t + 1, so the periods must run backwards, and row horizon + 1 must be
 * filled before the call because nothing here writes it.
 */
#include "support/literal_recursion.h"

#include "engine/move_arithmetic.h"
#include "runtime/counted_loop.h"
#include "runtime/table.h"

namespace voran::testing {

void literalRecursion(Model& model, int leftOut) {
  const ModelParameters& p = model.parameters;
  const float n = p.partialStateCount;
  for (CountedLoop t{p.horizon, 1, -1}; t.running(); t.advance(Stmt::kPeriodLoop)) {
    const float discount = periodDiscount(model, t.counter);
    for (CountedLoop s{1, p.stateCount, 1}; s.running(); s.advance(Stmt::kStateLoop)) {
      float bestValue = kNoMoveValue;
      float bestState = 0;
      for (CountedLoop s2{1, p.stateCount, 1}; s2.running(); s2.advance(Stmt::kSuccessorLoop)) {
        float droppedCount = 0;
        float addedCount = 0;
        float added = 0;
        for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kMoveCountLoop)) {
          const Ext d =
              static_cast<Ext>(element(model.stateBit, s2.counter, i.counter, Stmt::kMoveCount)) -
              static_cast<Ext>(element(model.stateBit, s.counter, i.counter, Stmt::kMoveCount));
          if (d == 1) {
            addedCount = storeFloat(static_cast<Ext>(addedCount) + 1);
            // Holds the last addition found, which is the only one whenever addedCount is 1, the
            // one case where it is used.
            added = i.counter;
          }
          if (d < 0) droppedCount = storeFloat(static_cast<Ext>(droppedCount) + 1);
          checkFault(Stmt::kMoveCount);
        }
        // A partial state once entered is never left: from bits 1,0 the successors 1,0 and 1,1
        // pass, while 0,0 and 0,1 are skipped.
        if (droppedCount > 0) continue;
        if (addedCount > 1) continue;
        if (leftOut != 0 && addedCount == 1 && added == static_cast<float>(leftOut)) continue;
        float periodProfit = 0;
        for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kProfitLoop)) {
          // Revenue follows the bits of s, not s2, so a partial state entered in this period earns
          // only from the next one.
          periodProfit = addRevenue(
              periodProfit, element(model.stateBit, s.counter, i.counter, Stmt::kRevenueSum),
              p.revenuePerUnit, element(model.volume, i.counter, Stmt::kRevenueSum));
        }
        for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kCostLoop)) {
          const Ext d = static_cast<Ext>(element(model.stateBit, s2.counter, i.counter,
                                                 Stmt::kEntryCostSubtract)) -
                        static_cast<Ext>(element(model.stateBit, s.counter, i.counter,
                                                 Stmt::kEntryCostSubtract));
          if (d == 1) {
            periodProfit = subtractEntryCost(
                periodProfit,
                element(model.entryCost, s.counter, i.counter, Stmt::kEntryCostSubtract));
          }
        }
        const float value = moveValue(periodProfit, discount,
                                      element(model.presentValue, static_cast<Ext>(t.counter) + 1,
                                              s2.counter, Stmt::kMoveValue));
        // The strict comparison keeps the lowest-numbered successor among equal values, so the
        // loop order decides ties.
        if (value > bestValue) {
          bestState = s2.counter;
          bestValue = value;
        }
      }
      element(model.presentValue, t.counter, s.counter, Stmt::kStoreBest) = bestValue;
      element(model.nextState, t.counter, s.counter, Stmt::kStoreBest) = bestState;
    }
  }
}

}  // namespace voran::testing
