// The natural exponential with the limits of the x87 routine the results are
// defined by: it computes e^|x| and takes the reciprocal for negative x, so
// its faults depend on |x| only.
#ifndef VORAN_RUNTIME_EXPONENTIAL_H_
#define VORAN_RUNTIME_EXPONENTIAL_H_

#include "runtime/number.h"

namespace voran {

// ln 2 to extended precision.
inline constexpr Ext kLn2 = 0.693147180559945309417232121458176568L;

// Band limits on |x|: the extended exponent range (2^16384), then the range
// of the internal scaling, then the 32-bit conversion of the integer part.
inline constexpr Ext kExpExtendedLimit = 16384 * kLn2;         // 11356.5234...
inline constexpr Ext kExpInvalidLimit = 32768 * kLn2;          // 22713.0468...
inline constexpr Ext kExpConversionLimit = 1073741824 * kLn2;  // 744261117.95...

// e^x in extended precision. |x| below 16384 ln 2 gives the value (the caller's
// store may still overflow); up to 32768 ln 2 records fault 6, up to 2^30 ln 2
// fault 5, beyond that fault 6.
Ext naturalExp(Ext x);

}  // namespace voran

#endif  // VORAN_RUNTIME_EXPONENTIAL_H_
