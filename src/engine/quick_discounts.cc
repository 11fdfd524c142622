/*
 * Keeps one discount per period under the bits of its rate and horizon, and serves lookups from
 * that store.
 */
#include "engine/quick_discounts.h"

#include <bit>

#include "engine/move_arithmetic.h"
#include "engine/whole_counts.h"

namespace voran {

void findQuickDiscounts(const ModelParameters& parameters, QuickDiscounts& quick) {
  const std::uint32_t rateBits = std::bit_cast<std::uint32_t>(parameters.interestRate);
  const std::uint32_t horizonBits = std::bit_cast<std::uint32_t>(parameters.horizon);
  // Bits, not floats, are compared, so a NaN rate matches itself and isn't searched again.
  if (quick.found && quick.rateBits == rateBits && quick.horizonBits == horizonBits) return;
  quick.found = true;
  quick.rateBits = rateBits;
  quick.horizonBits = horizonBits;
  if (!wholeNumberUpTo(parameters.horizon, kMaxPeriodRow - 1, quick.horizon)) {
    // With 0 here, every lookup fails its range test, whatever older entries remain.
    quick.horizon = 0;
    return;
  }
  for (int t = 1; t <= quick.horizon; ++t) {
    quick.of[t] = quickPeriodDiscount(parameters.interestRate, static_cast<float>(t));
  }
}

std::optional<float> keptQuickDiscount(const QuickDiscounts& quick, float interestRate, int t) {
  // The horizon's bits go untested: a discount depends on rate and period alone.
  if (!quick.found || quick.rateBits != std::bit_cast<std::uint32_t>(interestRate) || t < 1 ||
      t > quick.horizon) {
    return std::nullopt;
  }
  return quick.of[t];
}

}  // namespace voran
