#include "runtime/exponential.h"

#include <cmath>

namespace voran {

Ext naturalExp(Ext x) {
  const Ext magnitude = std::fabs(x);
  if (magnitude < kExpExtendedLimit) return std::exp(x);
  if (magnitude < kExpInvalidLimit) {
    recordFault(kErrorOverflow);
    return x > 0 ? HUGE_VALL : 0.0L;
  }
  if (magnitude < kExpConversionLimit) {
    recordFault(kErrorIllegalFunctionCall);
    return NAN;
  }
  recordFault(kErrorOverflow);
  return x > 0 ? HUGE_VALL : 0.0L;
}

}  // namespace voran
