// The natural exponential with the limits the results are defined by: the
// routine computes e^|x| and takes the reciprocal for negative x, so its
// faults depend on |x| only. The value itself is correctly rounded to the
// extended type.
#ifndef VORAN_RUNTIME_EXPONENTIAL_H_
#define VORAN_RUNTIME_EXPONENTIAL_H_

#include <optional>

#include "runtime/number.h"

namespace voran {

// ln 2 rounded to extended precision (0xB17217F7D1CF79AC x 2^-64).
inline constexpr Ext kLn2 = Extended::fromBits(0x3FFE, 0xB17217F7D1CF79ACu);

// Band limits on |x|: the extended exponent range (2^16384), then the range
// of the internal scaling, then the 32-bit conversion of the integer part.
inline constexpr Ext kExpExtendedLimit = 16384 * kLn2;         // 11356.5234...
inline constexpr Ext kExpInvalidLimit = 32768 * kLn2;          // 22713.0468...
inline constexpr Ext kExpConversionLimit = 1073741824 * kLn2;  // 744261117.95...

// e^x in extended precision. |x| below 16384 ln 2 gives the value (the caller's
// store may still overflow); up to 32768 ln 2 records fault 6, up to 2^30 ln 2
// fault 5, beyond that fault 6.
Ext naturalExp(Ext x);

// storeFloat(naturalExp(x)) for an x that a double holds exactly, where an
// estimate of e^x in double arithmetic decides it: the float that every value
// within the estimate's error bound rounds to, and so the rounding of the
// correctly rounded extended value too. None where the bound takes in a
// boundary between two floats' roundings (about once in 2^16 arguments),
// for |x| above 100, or where the float would be infinite (the store's
// fault): the caller then takes the statement itself.
std::optional<float> quickStoredExp(double x);

}  // namespace voran

#endif  // VORAN_RUNTIME_EXPONENTIAL_H_
