#include "runtime/power.h"

#include <cstdint>

#include "runtime/exponential.h"
#include "runtime/extended_math.h"

namespace voran {

namespace {

// From the most significant bit of the exponent downward: square, and
// multiply by the base when the bit is 1. An extended overflow is fault 6.
Ext repeatedSquaring(Ext base, std::uint32_t exponent) {
  int bit = 31;
  while (bit > 0 && ((exponent >> bit) & 1u) == 0) --bit;
  Ext result = base;
  for (--bit; bit >= 0; --bit) {
    result = result * result;
    if ((exponent >> bit) & 1u) result = result * base;
    if (isinf(result)) {
      recordFault(kErrorOverflow);
      return result;
    }
  }
  return result;
}

}  // namespace

Ext power(Ext base, Ext exponent, Stmt at) {
  const bool integral = isInteger(exponent);
  if (base < 0 && !integral) raiseError(kErrorIllegalFunctionCall, at);
  if (exponent == 0) return 1;
  if (base == 0 && exponent > 0) return 0;
  if (integral && fabs(exponent) < 65536) {
    const Ext result = repeatedSquaring(base, static_cast<std::uint32_t>(fabs(exponent)));
    return exponent < 0 ? 1 / result : result;
  }
  const Ext result = naturalExp(exponent * logExtended(fabs(base)));
  const bool odd = integral && isOddInteger(exponent);
  return base < 0 && odd ? -result : result;
}

}  // namespace voran
