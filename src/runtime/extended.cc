#include "runtime/extended.h"

#include <cmath>

namespace voran::extended_detail {

// Out of line: the sums that land halfway between two floats, or below the
// float normals, are rare, and the general operations reproduce both
// roundings step by step (the product of two floats is exact in extended).
float productSumToFloatRare(float a, float b, float c) {
  // A halfway point or a sum below the normals that the double holds
  // exactly (the two-sum error is zero) rounds to single as the extended
  // sum does, which is exact too: whole amounts times a discount, plus 0 or
  // another whole amount, land there often.
  const double product = static_cast<double>(a) * static_cast<double>(b);
  const double sum = product + static_cast<double>(c);
  const double fromC = sum - product;
  const double error = (product - (sum - fromC)) + (static_cast<double>(c) - fromC);
  if (error == 0 && std::isfinite(sum)) return static_cast<float>(sum);
  return (Extended(a) * Extended(b) + Extended(c)).toFloat();
}

}  // namespace voran::extended_detail
