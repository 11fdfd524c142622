#include "study/path_values.h"

#include <algorithm>

#include "engine/model.h"
#include "study/move_arithmetic.h"

namespace voran {

PathArithmetic::PathArithmetic(const Model& m) : model(m) {}

PathValuation valuePath(const Model& model, const StatePath& path) {
  PathArithmetic arithmetic(model);
  return valuePath(arithmetic, path);
}

namespace {

// The periods of the path from `from` back to the first, each closed in the
// record flowOf(t) gives, starting from `value`, the value of the periods
// after `from`; kept(t, value) is told each period's value from it on. The
// value of the path from period 1.
template <typename FlowOf, typename Kept>
float valueAlong(PathArithmetic& arithmetic, const StatePath& path, int from, float value,
                 FlowOf flowOf, Kept kept) {
  const Model& model = arithmetic.model;
  const auto mask = [&](int state) {
    return arithmetic.stateMasks.get(static_cast<std::size_t>(state),
                                     [&] { return stateMask(model, state); });
  };
  // Each period's next state is the state of the period after it, met just
  // before: its partial states are carried over.
  std::uint32_t nextMask = from >= 1 ? mask(path.states[static_cast<std::size_t>(from)]) : 0;
  for (int t = from; t >= 1; --t) {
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
    kept(t, value);
  }
  return value;
}

// The boundary: nothing is earned after the horizon.
float boundaryValue(const Model& model, const StatePath& path) {
  const int periods = static_cast<int>(path.states.size()) - 1;
  return periods >= 0 ? model.presentValue.v[periods + 1][path.states.back()] : 0;
}

// valueAlong over every period of the path.
template <typename FlowOf>
float valueAlong(PathArithmetic& arithmetic, const StatePath& path, FlowOf flowOf) {
  return valueAlong(arithmetic, path, static_cast<int>(path.states.size()) - 1,
                    boundaryValue(arithmetic.model, path), flowOf, [](int, float) {});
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

float pathValue(PathArithmetic& arithmetic, const StatePath& path, PathTails& tails) {
  const int periods = static_cast<int>(path.states.size()) - 1;
  const std::size_t places = static_cast<std::size_t>(periods > 0 ? periods : 0) + 2;
  // The kept path that ends as this one does from the earliest period on.
  int from = periods;
  float value = 0;
  std::size_t taken = tails.paths.size();
  for (std::size_t q = 0; q < tails.paths.size(); ++q) {
    const std::vector<int>& states = tails.paths[q]->states;
    if (states.size() != path.states.size()) continue;
    // The last place where the two paths differ; the periods after the one
    // that leaves it go through the same states to the same end.
    int differs = periods;
    while (differs >= 0 && states[static_cast<std::size_t>(differs)] ==
                               path.states[static_cast<std::size_t>(differs)]) {
      --differs;
    }
    const int shared = differs + 2;  // the first period shared, periods + 1: none
    if (shared <= periods && shared >= tails.lowest[q] && shared - 1 < from) {
      from = shared - 1;
      value = tails.values[tails.begin[q] + static_cast<std::size_t>(shared)];
      taken = q;
    }
  }
  if (taken == tails.paths.size()) value = boundaryValue(arithmetic.model, path);
  // This path's own values, the shared ones first.
  const std::size_t own = tails.paths.size();
  const std::size_t begin = tails.values.size();
  tails.paths.push_back(&path);
  tails.values.resize(begin + places);
  tails.begin.push_back(begin);
  tails.lowest.push_back(from + 1);
  if (taken != own) {
    const auto shared = tails.values.begin() + static_cast<std::ptrdiff_t>(from + 1);
    std::copy_n(shared + static_cast<std::ptrdiff_t>(tails.begin[taken]), periods - from,
                shared + static_cast<std::ptrdiff_t>(begin));
  }
  PeriodCashFlow flow;
  return valueAlong(
      arithmetic, path, from, value,
      [&](int) -> PeriodCashFlow& {
        flow = PeriodCashFlow{};
        return flow;
      },
      [&](int t, float later) {
        tails.values[begin + static_cast<std::size_t>(t)] = later;
        tails.lowest[own] = t;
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
