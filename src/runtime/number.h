// The number model of the system. Every value that is kept (a scalar, a table
// element, a loop counter) is an IEEE single-precision float; every expression
// is evaluated in x87 extended precision (64-bit significand) and rounded once,
// to nearest with ties to even, when its result is stored. Writing the
// expression in `Ext` and storing it with `storeFloat` keeps each assignment
// exactly as rounded as the reports need it to be.
#ifndef VORAN_RUNTIME_NUMBER_H_
#define VORAN_RUNTIME_NUMBER_H_

#include <cfloat>
#include <cmath>

#include "runtime/run_error.h"

namespace voran {

using Ext = long double;

static_assert(LDBL_MANT_DIG == 64, "expressions need x87 extended precision (64-bit significand)");
static_assert(FLT_MANT_DIG == 24, "stored values need IEEE single precision");

// Rounds an extended value to single precision as a store does. A result
// beyond the float range (after rounding) is an overflow fault; underflow and
// inexact results round silently, subnormals included.
inline float storeFloat(Ext value) {
  const float stored = static_cast<float>(value);
  if (std::isinf(stored)) [[unlikely]] {
    recordFault(kErrorOverflow);
  }
  return stored;
}

}  // namespace voran

#endif  // VORAN_RUNTIME_NUMBER_H_
