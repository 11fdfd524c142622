#include "study/path_values.h"

#include "engine/model.h"
#include "study/move_arithmetic.h"

namespace voran {

PathArithmetic::PathArithmetic(const Model& m) : model(m) {}

PathValuation valuePath(const Model& model, const StatePath& path) {
  PathArithmetic arithmetic(model);
  return valuePath(arithmetic, path);
}

namespace {

// The periods of the path from the last back to the first, each closed in
// the record flowOf(t) gives; the value of the path from period 1.
template <typename FlowOf>
float valueAlong(PathArithmetic& arithmetic, const StatePath& path, FlowOf flowOf) {
  const Model& model = arithmetic.model;
  const int periods = static_cast<int>(path.states.size()) - 1;
  // The boundary: nothing is earned after the horizon.
  float value = periods >= 0 ? model.presentValue.v[periods + 1][path.states.back()] : 0;
  const auto mask = [&](int state) {
    return arithmetic.stateMasks.get(static_cast<std::size_t>(state),
                                     [&] { return stateMask(model, state); });
  };
  // Each period's next state is the state of the period after it, met just
  // before: its partial states are carried over.
  std::uint32_t nextMask = periods >= 1 ? mask(path.states.back()) : 0;
  for (int t = periods; t >= 1; --t) {
    PeriodCashFlow& flow = flowOf(t);
    const int s = path.states[static_cast<std::size_t>(t - 1)];
    flow.period = t;
    flow.state = s;
    const std::uint32_t stateMaskOfS = mask(s);
    flow.entered = enteredByMove(stateMaskOfS, nextMask);
    nextMask = stateMaskOfS;
    if (flow.entered < 0) flow.entered = 0;
    flow.via = flow.entered > 0 ? static_cast<int>(model.entryVia.v[s][flow.entered]) : 0;
    flow.entryCost = flow.entered > 0 ? model.entryCost.v[s][flow.entered] : 0;
    flow.discount = arithmetic.discounts.get(
        static_cast<std::size_t>(t), [&] { return periodDiscount(model, static_cast<float>(t)); });
    flow.revenue = arithmetic.solvedRevenues != nullptr
                       ? arithmetic.solvedRevenues[s]
                       : arithmetic.revenues.get(static_cast<std::size_t>(s),
                                                 [&] { return stateRevenue(model, s); });
    flow.profit = moveProfit(model, s, flow.entered, flow.revenue);
    value = closePeriod(flow, value);
  }
  return value;
}

}  // namespace

PathValuation valuePath(PathArithmetic& arithmetic, const StatePath& path) {
  const int periods = static_cast<int>(path.states.size()) - 1;
  PathValuation valuation;
  valuation.periods.resize(static_cast<std::size_t>(periods > 0 ? periods : 0));
  valuation.value = valueAlong(arithmetic, path, [&](int t) -> PeriodCashFlow& {
    return valuation.periods[static_cast<std::size_t>(t - 1)];
  });
  return valuation;
}

float pathValue(PathArithmetic& arithmetic, const StatePath& path) {
  PeriodCashFlow flow;
  return valueAlong(arithmetic, path, [&](int) -> PeriodCashFlow& {
    flow = PeriodCashFlow{};
    return flow;
  });
}

float closePeriod(PeriodCashFlow& flow, float later) {
  // The product of two singles, 48 significant bits at most, is exact in
  // double precision: the same number as the extended product.
  flow.discountedCashFlow = static_cast<double>(flow.profit) * static_cast<double>(flow.discount);
  float value = moveValue(flow.profit, flow.discount, later);
  if (!(value > kNoMoveValue)) {
    value = kNoMoveValue;
    flow.noMoveValue = true;
  }
  flow.value = value;
  return value;
}

}  // namespace voran
