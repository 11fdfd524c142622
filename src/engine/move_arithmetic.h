// The arithmetic of one move, statement by statement, written once for every
// path that values moves one at a time: the recursion's first period and its
// exact path, the literal recursion of the tests, and voran-study's cash
// flows along a path. Each statement stores where a store is due and checks
// for a pending fault right after it, so a value computed here is bit for
// bit, and fault for fault, the value of the recursion.
//
// Also here: how many passes the loops over states and partial states make,
// and which moves are feasible, read from the state table.
#ifndef VORAN_ENGINE_MOVE_ARITHMETIC_H_
#define VORAN_ENGINE_MOVE_ARITHMETIC_H_

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

#include "engine/model.h"
#include "runtime/exponential.h"
#include "runtime/number.h"

namespace voran {

// How many passes a loop from 1 to `limit` in steps of 1 makes. Limits far
// beyond the tables only need to be told apart from those within them.
inline int passesFromOne(float limit) {
  if (!(limit >= 1)) return 0;
  return limit < 65536 ? static_cast<int>(std::floor(limit)) : 65536;
}

// Partial states 1..partials of state s as bits 1..partials: set where
// stateBit(s, i) is 1. REQUIRES: partials <= kMaxPartialState.
inline std::uint32_t partialStateMask(const Model& model, int s, int partials) {
  std::uint32_t mask = 0;
  for (int i = 1; i <= partials; ++i) {
    if (model.stateBit.v[s][i] == 1) mask |= 1u << i;
  }
  return mask;
}

// The feasibility test of a move between two states' masks: the partial
// state it enters, 0 when it enters none, -1 when it is not feasible (it
// leaves a partial state or enters more than one).
inline int enteredByMove(std::uint32_t from, std::uint32_t to) {
  const std::uint32_t dropped = from & ~to;
  const std::uint32_t added = to & ~from;
  // More than one bit added: clearing the lowest leaves one (no population
  // count, which the baseline instruction set lacks).
  if (dropped != 0 || (added & (added - 1)) != 0) return -1;
  return added == 0 ? 0 : std::countr_zero(added);
}

// The store of e^(-r t) where the quick exponential decides it (the product
// of two floats is exact in double as in the extended type); none otherwise.
inline std::optional<float> quickPeriodDiscount(float interestRate, float period) {
  return quickStoredExp(-static_cast<double>(interestRate) * static_cast<double>(period));
}

// discount = e^(-r t) of period t, stored.
inline float periodDiscount(float interestRate, float period) {
  if (const std::optional<float> quick = quickPeriodDiscount(interestRate, period)) {
    checkFault(Stmt::kDiscount);
    return *quick;
  }
  const float discount =
      storeFloat(naturalExp(-static_cast<Ext>(interestRate) * static_cast<Ext>(period)));
  checkFault(Stmt::kDiscount);
  return discount;
}

inline float periodDiscount(const Model& model, float period) {
  return periodDiscount(model.parameters.interestRate, period);
}

// Whether a statement acts on its fault at its end (the run's order), or
// leaves it pending, recorded, for a caller that computes a batch of
// statements ahead and then tells whether any of them faulted.
enum class FaultCheck { kAtStatement, kLeftPending };

// One partial sum of a state's revenue: bit x revenue per unit x volume plus
// the revenue so far, stored.
template <FaultCheck check = FaultCheck::kAtStatement>
inline float addRevenue(float revenue, float bit, float revenuePerUnit, float volume) {
  float sum;
  if (bit == 0 || bit == 1) [[likely]] {
    // A bit of 0 or 1 times the revenue per unit is exactly what the
    // single-precision product gives (the revenue, or a zero of its sign),
    // so the statement is one product of two singles plus a single.
    sum = storeProductSum(bit * revenuePerUnit, volume, revenue);
  } else {
    sum = storeFloat(static_cast<Ext>(bit) * static_cast<Ext>(revenuePerUnit) *
                         static_cast<Ext>(volume) +
                     static_cast<Ext>(revenue));
  }
  if constexpr (check == FaultCheck::kAtStatement) checkFault(Stmt::kRevenueSum);
  return sum;
}

// The revenue of state s in one period, partial states 1..partials in order.
// REQUIRES: partials <= kMaxPartialState.
template <FaultCheck check = FaultCheck::kAtStatement>
inline float stateRevenue(const Model& model, int s, int partials) {
  const float revenuePerUnit = model.parameters.revenuePerUnit;
  float revenue = 0;
  for (int i = 1; i <= partials; ++i) {
    revenue = addRevenue<check>(revenue, model.stateBit.v[s][i], revenuePerUnit, model.volume.v[i]);
  }
  return revenue;
}

// The cash flow less the cost of entering a partial state, stored.
template <FaultCheck check = FaultCheck::kAtStatement>
inline float subtractEntryCost(float profit, float entryCost) {
  const float rest = storeSum(profit, -entryCost);
  if constexpr (check == FaultCheck::kAtStatement) checkFault(Stmt::kEntryCostSubtract);
  return rest;
}

// subtractEntryCost(revenue, entryCost) without extended arithmetic, and
// with nothing recorded: infinite exactly where the store overflows, and
// otherwise its value. The double difference of two floats rounded to single
// precision is always the store's value. Where the floats' exponents differ
// by 28 or less, the difference takes at most 53 bits and is exact in
// double. Where they differ by more, the smaller is less than an eighth of
// half a unit of the larger, so the exact difference and its rounding to
// double both lie strictly between the two halfway points around the larger
// float, and both round to it. (A difference below the normal floats is exact
// in either format.) The wide moves' vectors take their cash flows by the
// same rule.
// REQUIRES: both finite.
inline float quickCashFlow(float revenue, float entryCost) {
  return static_cast<float>(static_cast<double>(revenue) - static_cast<double>(entryCost));
}

// The cash flow of the move from s entering `entered` (0: none): the revenue
// less entryCost(s, entered).
template <FaultCheck check = FaultCheck::kAtStatement>
inline float moveProfit(const Model& model, int s, int entered, float revenue) {
  if (entered == 0) return revenue;
  return subtractEntryCost<check>(revenue, model.entryCost.v[s][entered]);
}

// profit x discount + the value of the successor in the next period, formed
// in extended precision and stored once.
inline float moveValue(float profit, float discount, float successorValue) {
  const float value = storeProductSum(profit, discount, successorValue);
  checkFault(Stmt::kMoveValue);
  return value;
}

}  // namespace voran

#endif  // VORAN_ENGINE_MOVE_ARITHMETIC_H_
