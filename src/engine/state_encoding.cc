#include "engine/state_encoding.h"

#include "runtime/counted_loop.h"
#include "runtime/power.h"
#include "runtime/table.h"

namespace voran {

void buildStateBits(Model& model) {
  const ModelParameters& p = model.parameters;
  // The walk itself, not the closed form: a non-integral N writes some column
  // twice and another never, and the table must show that.
  float weightIndex = 0;
  for (CountedLoop i{p.partialStateCount, 1, -1}; i.running(); i.advance(Stmt::kStateColumnLoop)) {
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
      element(model.stateBit, s.counter, i.counter, Stmt::kWriteStateBit) = currentBit;
      // Both conditions are taken before either assignment: exactly one fires.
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
}

}  // namespace voran
