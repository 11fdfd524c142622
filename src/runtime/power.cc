#include "runtime/power.h"

#include <cmath>
#include <cstdint>

#include "runtime/exponential.h"

namespace voran {

namespace {

bool isIntegral(Ext x) { return std::isfinite(x) && std::rint(x) == x; }

// From the most significant bit of the exponent downward: square, and
// multiply by the base when the bit is 1. An extended overflow is fault 6.
Ext repeatedSquaring(Ext base, std::uint32_t exponent) {
  int bit = 31;
  while (bit > 0 && ((exponent >> bit) & 1u) == 0) --bit;
  Ext result = base;
  for (--bit; bit >= 0; --bit) {
    result = result * result;
    if ((exponent >> bit) & 1u) result = result * base;
    if (std::isinf(result)) {
      recordFault(kErrorOverflow);
      return result;
    }
  }
  return result;
}

}  // namespace

Ext power(Ext base, Ext exponent, Stmt at) {
  const bool integral = isIntegral(exponent);
  if (base < 0 && !integral) raiseError(kErrorIllegalFunctionCall, at);
  if (exponent == 0) return 1.0L;
  if (base == 0 && exponent > 0) return 0.0L;
  if (integral && std::fabs(exponent) < 65536) {
    const Ext result = repeatedSquaring(base, static_cast<std::uint32_t>(std::fabs(exponent)));
    return exponent < 0 ? 1.0L / result : result;
  }
  const Ext result = naturalExp(exponent * std::log(std::fabs(base)));
  const bool odd = integral && std::fmod(exponent, 2.0L) != 0;
  return base < 0 && odd ? -result : result;
}

}  // namespace voran
