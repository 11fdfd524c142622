/*
 * Fills entryCost and entryVia for the states from 2 up with plain nested loops: entering i costs
 * its base cost, or less if viaCost is lower through a partial state j already entered in that
 * state.
 */
#include "support/literal_entry_costs.h"

#include "runtime/counted_loop.h"
#include "runtime/table.h"

namespace voran::testing {

void literalEntryCosts(Model& model) {
  const ModelParameters& p = model.parameters;
  const float n = p.partialStateCount;
  for (CountedLoop s{2, p.stateCount, 1}; s.running(); s.advance(Stmt::kEntryStateLoop)) {
    for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kEntryPartialLoop)) {
      if (element(model.stateBit, s.counter, i.counter, Stmt::kEntryTest) == 1) {
        // Already entered: nothing to pay, and entryVia keeps its 0.
        element(model.entryCost, s.counter, i.counter, Stmt::kEntryCostEntered) = 0;
        continue;
      }
      float& cost = element(model.entryCost, s.counter, i.counter, Stmt::kEntryCostBase);
      // The base cost comes from row 1, which this function reads but does not write, so it must
      // be filled beforehand.
      cost = element(model.entryCost, 1, i.counter, Stmt::kEntryCostBase);
      for (CountedLoop j{1, n, 1}; j.running(); j.advance(Stmt::kEntryViaLoop)) {
        if (element(model.stateBit, s.counter, j.counter, Stmt::kEntryViaTest) == 0 ||
            j.counter == i.counter) {
          continue;
        }
        const float via = element(model.viaCost, j.counter, i.counter, Stmt::kEntryViaCompare);
        // Strictly greater, so the first of equal costs stays: with base 1000 and 5 via both 1 and
        // 2, entryVia is 1.
        if (cost > via) {
          element(model.entryVia, s.counter, i.counter, Stmt::kEntryViaStore) = j.counter;
          cost = via;
        }
      }
    }
  }
}

}  // namespace voran::testing
