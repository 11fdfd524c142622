// The cash flows along a path and the value of the path, in the recursion's
// own arithmetic: for the last period back to the first, the period's
// revenue less the entry cost paid (stored), times the period's discount,
// plus the value of the next period (formed in extended precision and stored
// once). A value that does not beat -999999 counts as -999999, as the
// recursion's starting value makes it count. Along the report's optimal path
// this gives presentValue of every period on the path, bit for bit.
#ifndef VORAN_STUDY_PATH_VALUES_H_
#define VORAN_STUDY_PATH_VALUES_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/model.h"
#include "study/plan.h"

namespace voran {

struct PeriodCashFlow {
  int period = 0;
  int state = 0;
  int entered = 0;  // the partial state entered in this period, 0 for none
  int via = 0;
  float revenue = 0;
  float entryCost = 0;  // 0 when nothing is entered
  float profit = 0;     // revenue less entry cost, stored
  float discount = 0;
  // profit x discount. The product of two singles is exact in extended and
  // in double precision; the recursion adds it unrounded.
  double discountedCashFlow = 0;
  float value = 0;           // the running E(PV): this period's and all later ones
  bool noMoveValue = false;  // the value did not beat -999999 and counts as -999999
};

struct PathValuation {
  std::vector<PeriodCashFlow> periods;  // period 1 first
  float value = 0;                      // the E(PV) of the path from period 1
};

// REQUIRES: every step of the path is a feasible move; runs in the run's
// arithmetic (an ArithmeticScope) and throws RunError on a fault.
PathValuation valuePath(const Model& model, const StatePath& path);

// Values by an index, each computed at most once, the first time it is
// asked for; one whose computation stopped the run is not kept.
template <typename T>
struct KeptValues {
  std::vector<T> values;
  // A byte a value: asked for on every period of every path, where the
  // packed bits' shifts and masks cost more than the memory saved.
  std::vector<unsigned char> known;

  template <typename Compute>
  T get(std::size_t at, Compute compute) {
    if (at >= values.size()) {
      values.resize(at + 1);
      known.resize(at + 1);
    }
    if (known[at] == 0) {
      values[at] = compute();
      known[at] = 1;
    }
    return values[at];
  }

  // Takes `value` as the one at `at`, unless one is known there already.
  void keep(std::size_t at, T value) {
    if (at >= values.size()) {
      values.resize(at + 1);
      known.resize(at + 1);
    }
    if (known[at] == 0) {
      values[at] = value;
      known[at] = 1;
    }
  }
};

// What the paths valued in one model share: each period's discount, each
// state's revenue and partial states, computed once, the first time a path
// needs them. Only a value whose statements ended without a fault is kept,
// so a path that reaches a faulting statement later still stops at it.
struct PathArithmetic {
  explicit PathArithmetic(const Model& model);

  const Model& model;
  // By period. A caller that values paths of the same model again (loaded
  // anew) may hand these on: they depend on the interest rate alone.
  KeptValues<float> discounts;
  KeptValues<float> revenues;            // by state
  KeptValues<std::uint32_t> stateMasks;  // by state
  // The revenues of states 1..stateCount that the model's own solve
  // computed without a fault, when the caller holds them (null otherwise):
  // the same statements over the same numbers, so the same values, and taken
  // instead of `revenues`.
  const float* solvedRevenues = nullptr;
};

// valuePath(arithmetic.model, path), with the shared values kept.
PathValuation valuePath(PathArithmetic& arithmetic, const StatePath& path);

// valuePath(arithmetic, path).value (and its stop), without the periods'
// records.
float pathValue(PathArithmetic& arithmetic, const StatePath& path);

// The values of the paths valued so far in one model from each of their
// periods on. A path that goes through the same states as one of them from
// some period to the horizon has the same value from there on (the same
// statements over the same numbers, each of which ended without a fault
// when it was computed): it takes that value and computes only the periods
// before it.
struct PathTails {
  std::vector<const StatePath*> paths;
  // Per path, its periods + 2 places from begin[q] on: the value of periods
  // t..end at place begin[q] + t, for t from the path's lowest computed
  // period up.
  std::vector<float> values;
  std::vector<std::size_t> begin;
  std::vector<int> lowest;  // per path; its periods + 1 when none is known

  // No path kept, the memory kept for the next ones.
  void clear() {
    paths.clear();
    values.clear();
    begin.clear();
    lowest.clear();
  }
};

// pathValue(arithmetic, path), taking the values of `tails`' paths where
// they end as this one does, and adding this one's periods to them.
// REQUIRES: `tails` holds paths of the arithmetic's model, which outlive it.
float pathValue(PathArithmetic& arithmetic, const StatePath& path, PathTails& tails);

// Closes a period whose profit and discount are set, given the value of the
// periods after it: its discounted cash flow, and its value, which it also
// returns. Every path's valuation, of a run's tables or of the wide ones,
// ends its periods so. REQUIRES: as valuePath.
float closePeriod(PeriodCashFlow& flow, float later);

}  // namespace voran

#endif  // VORAN_STUDY_PATH_VALUES_H_
