// The number model of the system. Every value that is kept (a scalar, a table
// element, a loop counter) is an IEEE single-precision float; every expression
// is evaluated in extended precision (a 64-bit significand, the system's own
// type on integers, the same bits on every processor) and rounded once, to
// nearest with ties to even, when its result is stored. Writing the
// expression in `Ext` and storing it with `storeFloat` keeps each assignment
// exactly as rounded as the reports need it to be.
#ifndef VORAN_RUNTIME_NUMBER_H_
#define VORAN_RUNTIME_NUMBER_H_

#include <cfloat>
#include <cmath>

#include "runtime/extended.h"
#include "runtime/run_error.h"

namespace voran {

using Ext = Extended;

static_assert(FLT_MANT_DIG == 24 && DBL_MANT_DIG == 53,
              "stored values need IEEE single precision, the quick paths IEEE double");

// Rounds an extended value to single precision as a store does. A result
// beyond the float range (after rounding) is an overflow fault; underflow and
// inexact results round silently, subnormals included.
inline float storeFloat(Ext value) {
  const float stored = value.toFloat();
  if (std::isinf(stored)) [[unlikely]] {
    recordFault(kErrorOverflow);
  }
  return stored;
}

// storeFloat(Ext(a) * Ext(b) + Ext(c)) with the same bits and the same fault,
// without general extended arithmetic: the form of the statements the
// recursion and the loader repeat most.
inline float storeProductSum(float a, float b, float c) {
  const float stored = productSumToFloat(a, b, c);
  if (std::isinf(stored)) [[unlikely]] {
    recordFault(kErrorOverflow);
  }
  return stored;
}

// storeFloat(Ext(a) + Ext(b)), the same way: the step of a counted loop.
inline float storeSum(float a, float b) { return storeProductSum(a, 1.0f, b); }

}  // namespace voran

#endif  // VORAN_RUNTIME_NUMBER_H_
