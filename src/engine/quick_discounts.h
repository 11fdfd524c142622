// The quick discounts of the periods 1..T of a whole T within the tables,
// found ahead of the periods: they are independent of one another and raise
// no fault, so the processor overlaps them. A period without one takes its
// statement in its turn.
//
// They depend on the interest rate and the horizon alone, so a workspace
// keeps those of its last solve for the next: a sweep over any other number,
// or a risk run whose rate is not drawn, finds them once. Valuations of paths
// in the same model take them too (each is what the period's discount
// statement stores, and raises no fault).
#ifndef VORAN_ENGINE_QUICK_DISCOUNTS_H_
#define VORAN_ENGINE_QUICK_DISCOUNTS_H_

#include <cstdint>
#include <optional>

#include "engine/model.h"

namespace voran {

struct QuickDiscounts {
  // Whether `of` holds the discounts of this rate and horizon, every bit.
  bool found = false;
  std::uint32_t rateBits = 0;
  std::uint32_t horizonBits = 0;
  int horizon = 0;  // 0: the horizon is not a whole T within the tables
  std::optional<float> of[kMaxPeriodRow + 1];
};

// Finds the quick discounts of the model's rate and horizon, unless `quick`
// holds them already.
void findQuickDiscounts(const ModelParameters& parameters, QuickDiscounts& quick);

// The quick discount of period t in `quick` for this rate, if it holds one.
std::optional<float> keptQuickDiscount(const QuickDiscounts& quick, float interestRate, int t);

}  // namespace voran

#endif  // VORAN_ENGINE_QUICK_DISCOUNTS_H_
