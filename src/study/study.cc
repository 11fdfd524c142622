/*
 * Builds the study of one model in memory: the check, the run, then the plan, cash flows and
 * worth. The check does not gate the run, but only a model that loads goes past both. A RunError
 * while valuing the path is kept as its number, and the worth is still computed.
 */
#include "study/study.h"

#include <bit>
#include <cstdint>

#include "runtime/arithmetic_mode.h"

namespace voran {

namespace {

// Compares bit patterns, so 0 and -0 differ although == calls them equal.
bool sameBits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

}  // namespace

ModelStudy studyModel(std::string_view bytes) {
  ModelStudy study;
  study.bytes = std::string(bytes);
  study.check = checkModel(bytes);
  study.run = runModelBytes(bytes);
  // From here on model() dereferences run.model, which may be null when the model did not load.
  if (!study.loads()) return study;
  const Model& model = study.model();
  study.path = optimalPath(model);
  study.plan = pathEntries(model, study.path);
  {
    const ArithmeticScope arithmetic;
    try {
      study.cashFlows = valuePath(model, study.path);
      bool same = sameBits(study.cashFlows.value, model.presentValue.v[1][1]);
      for (int t = 1; t <= study.path.shownPeriods; ++t) {
        const PeriodCashFlow& flow = study.cashFlows.periods[static_cast<std::size_t>(t - 1)];
        if (!sameBits(flow.value, model.presentValue.v[t][flow.state])) same = false;
      }
      study.cashFlowsReproduceTables = same;
    } catch (const RunError& error) {
      study.cashFlowError = error.number;
    }
  }
  study.worth = worthOfPartialStates(model);
  return study;
}

}  // namespace voran
