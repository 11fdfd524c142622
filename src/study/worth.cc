#include "study/worth.h"

#include <memory>

#include "engine/recursion.h"
#include "runtime/arithmetic_mode.h"
#include "study/move_arithmetic.h"

namespace voran {

std::vector<PartialStateWorth> worthOfPartialStates(const Model& solved) {
  std::vector<PartialStateWorth> worth;
  const int partials = studiedPartialStateCount(solved);
  const float optimum = solved.presentValue.v[1][1];
  auto model = std::make_unique<Model>();
  // The state table is the same in every solve: its numbering test is made
  // once, and the room of the solves' tables is taken once.
  auto workspace = std::make_unique<SolveWorkspace>();
  for (int i = 1; i <= partials; ++i) {
    PartialStateWorth entry;
    entry.partialState = i;
    *model = solved;
    const ArithmeticScope arithmetic;
    try {
      runRecursion(*model,
                   RecursionOptions{.leftOutPartialState = i, .workspace = workspace.get()});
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
