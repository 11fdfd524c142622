#include "support/literal_recursion.h"

#include "engine/recursion.h"
#include "runtime/counted_loop.h"
#include "runtime/exponential.h"
#include "runtime/table.h"

namespace voran::testing {

void literalRecursion(Model& model) {
  const ModelParameters& p = model.parameters;
  const float n = p.partialStateCount;
  for (CountedLoop t{p.horizon, 1, -1}; t.running(); t.advance(Stmt::kPeriodLoop)) {
    const float discount =
        storeFloat(naturalExp(-static_cast<Ext>(p.interestRate) * static_cast<Ext>(t.counter)));
    checkFault(Stmt::kDiscount);
    for (CountedLoop s{1, p.stateCount, 1}; s.running(); s.advance(Stmt::kStateLoop)) {
      float bestValue = kNoMoveValue;
      float bestState = 0;
      for (CountedLoop s2{1, p.stateCount, 1}; s2.running(); s2.advance(Stmt::kSuccessorLoop)) {
        float droppedCount = 0;
        float addedCount = 0;
        for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kMoveCountLoop)) {
          const Ext d =
              static_cast<Ext>(element(model.stateBit, s2.counter, i.counter, Stmt::kMoveCount)) -
              static_cast<Ext>(element(model.stateBit, s.counter, i.counter, Stmt::kMoveCount));
          if (d == 1) addedCount = storeFloat(static_cast<Ext>(addedCount) + 1);
          if (d < 0) droppedCount = storeFloat(static_cast<Ext>(droppedCount) + 1);
          checkFault(Stmt::kMoveCount);
        }
        if (droppedCount > 0) continue;
        if (addedCount > 1) continue;
        float periodProfit = 0;
        for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kProfitLoop)) {
          periodProfit = storeFloat(
              static_cast<Ext>(element(model.stateBit, s.counter, i.counter, Stmt::kRevenueSum)) *
                  static_cast<Ext>(p.revenuePerUnit) *
                  static_cast<Ext>(element(model.volume, i.counter, Stmt::kRevenueSum)) +
              static_cast<Ext>(periodProfit));
          checkFault(Stmt::kRevenueSum);
        }
        for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kCostLoop)) {
          const Ext d = static_cast<Ext>(element(model.stateBit, s2.counter, i.counter,
                                                 Stmt::kEntryCostSubtract)) -
                        static_cast<Ext>(element(model.stateBit, s.counter, i.counter,
                                                 Stmt::kEntryCostSubtract));
          if (d == 1) {
            periodProfit =
                storeFloat(static_cast<Ext>(periodProfit) -
                           static_cast<Ext>(element(model.entryCost, s.counter, i.counter,
                                                    Stmt::kEntryCostSubtract)));
            checkFault(Stmt::kEntryCostSubtract);
          }
        }
        const float moveValue =
            storeFloat(static_cast<Ext>(periodProfit) * static_cast<Ext>(discount) +
                       static_cast<Ext>(element(model.presentValue, static_cast<Ext>(t.counter) + 1,
                                                s2.counter, Stmt::kMoveValue)));
        checkFault(Stmt::kMoveValue);
        if (moveValue > bestValue) {
          bestState = s2.counter;
          bestValue = moveValue;
        }
      }
      element(model.presentValue, t.counter, s.counter, Stmt::kStoreBest) = bestValue;
      element(model.nextState, t.counter, s.counter, Stmt::kStoreBest) = bestState;
    }
  }
}

}  // namespace voran::testing
