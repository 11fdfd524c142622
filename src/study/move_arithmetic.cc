#include "study/move_arithmetic.h"

#include <bit>
#include <cmath>

#include "runtime/exponential.h"

namespace voran {

namespace {

// Passes of a counted loop from 1 to `limit` in steps of 1; a solved model's
// limits lie within the tables.
int passesFromOne(float limit) {
  if (!(limit >= 1)) return 0;
  return limit < 65536 ? static_cast<int>(std::floor(limit)) : 65536;
}

}  // namespace

int studiedStateCount(const Model& model) {
  const int states = passesFromOne(model.parameters.stateCount);
  return states < kMaxState ? states : kMaxState;
}

int studiedPartialStateCount(const Model& model) {
  const int partials = passesFromOne(model.parameters.partialStateCount);
  return partials < kMaxPartialState ? partials : kMaxPartialState;
}

std::uint32_t stateMask(const Model& model, int s) {
  std::uint32_t mask = 0;
  const int partials = studiedPartialStateCount(model);
  for (int i = 1; i <= partials; ++i) {
    if (model.stateBit.v[s][i] == 1) mask |= 1u << i;
  }
  return mask;
}

std::vector<int> enteredPartialStates(const Model& model, int s) {
  std::vector<int> entered;
  const std::uint32_t mask = stateMask(model, s);
  for (int i = 1; i <= kMaxPartialState; ++i) {
    if ((mask & (1u << i)) != 0) entered.push_back(i);
  }
  return entered;
}

int moveEntry(const Model& model, int s, int s2) {
  const std::uint32_t from = stateMask(model, s);
  const std::uint32_t to = stateMask(model, s2);
  const std::uint32_t dropped = from & ~to;
  const std::uint32_t added = to & ~from;
  if (dropped != 0 || std::popcount(added) > 1) return -1;
  return added == 0 ? 0 : std::countr_zero(added);
}

int successorEntering(const Model& model, int s, int partial) {
  const int states = studiedStateCount(model);
  for (int s2 = 1; s2 <= states; ++s2) {
    if (moveEntry(model, s, s2) == partial) return s2;
  }
  return 0;
}

float periodDiscount(const Model& model, float period) {
  const float discount = storeFloat(
      naturalExp(-static_cast<Ext>(model.parameters.interestRate) * static_cast<Ext>(period)));
  checkFault(Stmt::kDiscount);
  return discount;
}

float stateRevenue(const Model& model, int s) {
  const Ext revenuePerUnit = model.parameters.revenuePerUnit;
  const int partials = studiedPartialStateCount(model);
  float revenue = 0;
  for (int i = 1; i <= partials; ++i) {
    revenue = storeFloat(static_cast<Ext>(model.stateBit.v[s][i]) * revenuePerUnit *
                             static_cast<Ext>(model.volume.v[i]) +
                         static_cast<Ext>(revenue));
    checkFault(Stmt::kRevenueSum);
  }
  return revenue;
}

float moveProfit(const Model& model, int s, int entered, float revenue) {
  if (entered == 0) return revenue;
  const float profit =
      storeFloat(static_cast<Ext>(revenue) - static_cast<Ext>(model.entryCost.v[s][entered]));
  checkFault(Stmt::kEntryCostSubtract);
  return profit;
}

float moveValue(float profit, float discount, float successorValue) {
  const float value = storeFloat(static_cast<Ext>(profit) * static_cast<Ext>(discount) +
                                 static_cast<Ext>(successorValue));
  checkFault(Stmt::kMoveValue);
  return value;
}

}  // namespace voran
