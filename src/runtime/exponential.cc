#include "runtime/exponential.h"

#include "runtime/extended_math.h"

namespace voran {

Ext naturalExp(Ext x) {
  const Ext magnitude = fabs(x);
  if (magnitude < kExpExtendedLimit) return expExtended(x);
  if (magnitude < kExpInvalidLimit) {
    recordFault(kErrorOverflow);
    return x > 0 ? Extended::infinity() : Ext(0);
  }
  if (magnitude < kExpConversionLimit) {
    recordFault(kErrorIllegalFunctionCall);
    return Extended::quietNaN();
  }
  recordFault(kErrorOverflow);
  return x > 0 ? Extended::infinity() : Ext(0);
}

}  // namespace voran
