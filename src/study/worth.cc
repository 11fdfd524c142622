#include "study/worth.h"

#include <memory>

#include "engine/recursion.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/counted_loop.h"
#include "runtime/table.h"
#include "study/move_arithmetic.h"

namespace voran {

void solveLeavingOut(Model& model, int leftOut) {
  const int states = studiedStateCount(model);
  const ModelParameters& p = model.parameters;
  for (CountedLoop t{p.horizon, 1, -1}; t.running(); t.advance(Stmt::kPeriodLoop)) {
    const float discount = periodDiscount(model, t.counter);
    if (states == 0) continue;
    const int row = subscriptIndex(t.counter, kMaxPeriodRow, Stmt::kStoreBest);
    const int nextRow =
        subscriptIndex(static_cast<Ext>(t.counter) + 1, kMaxPeriodRow, Stmt::kMoveValue);
    for (int s = 1; s <= states; ++s) {
      const float revenue = stateRevenue(model, s);
      float bestValue = kNoMoveValue;
      int bestState = 0;
      for (int s2 = 1; s2 <= states; ++s2) {
        const int entered = moveEntry(model, s, s2);
        if (entered < 0 || (leftOut != 0 && entered == leftOut)) continue;
        const float value = moveValue(moveProfit(model, s, entered, revenue), discount,
                                      model.presentValue.v[nextRow][s2]);
        if (value > bestValue) {
          bestValue = value;
          bestState = s2;
        }
      }
      model.presentValue.v[row][s] = bestValue;
      model.nextState.v[row][s] = static_cast<float>(bestState);
    }
  }
}

std::vector<PartialStateWorth> worthOfPartialStates(const Model& solved) {
  std::vector<PartialStateWorth> worth;
  const int partials = studiedPartialStateCount(solved);
  const float optimum = solved.presentValue.v[1][1];
  auto model = std::make_unique<Model>();
  for (int i = 1; i <= partials; ++i) {
    PartialStateWorth entry;
    entry.partialState = i;
    *model = solved;
    const ArithmeticScope arithmetic;
    try {
      solveLeavingOut(*model, i);
      entry.valueWithout = model->presentValue.v[1][1];
      entry.difference =
          storeFloat(static_cast<Ext>(optimum) - static_cast<Ext>(entry.valueWithout));
      checkFault(Stmt::kMoveValue);
      entry.planWithout = pathEntries(*model, optimalPath(*model));
    } catch (const RunError& error) {
      entry.errorNumber = error.number;
      entry.errorLocation = error.location;
    }
    worth.push_back(std::move(entry));
  }
  return worth;
}

}  // namespace voran
