// Test values of the extended type written as long double literals. Where
// long double is the x87 format (x86) the literal is the value itself; where
// it is wider (aarch64's 113-bit significand) the literal is rounded to the
// extended type. Exact values of up to 64 significant bits, which the tests
// build their ties and boundaries from, are the same everywhere.
#ifndef VORAN_TESTS_SUPPORT_EXTENDED_LITERAL_H_
#define VORAN_TESTS_SUPPORT_EXTENDED_LITERAL_H_

#include <cmath>
#include <string>

#include "runtime/number.h"

namespace voran::testing {

inline Ext extendedOf(long double value) {
  if (std::isnan(value)) return Extended::quietNaN();
  if (std::isinf(value)) return Extended::infinity(value < 0);
  if (value == 0) return std::signbit(value) ? -Ext(0) : Ext(0);
  int exponent = 0;
  const long double fraction = std::frexp(value, &exponent);  // [0.5, 1)
  // The fraction in three doubles, each exact, summed in extended.
  const double high = static_cast<double>(fraction);
  const double middle = static_cast<double>(fraction - high);
  const double low = static_cast<double>(fraction - high - middle);
  Ext result = Ext(high) + Ext(middle) + Ext(low);
  // Scaled in steps that stay within the normal exponents.
  while (exponent > 16000) {
    result = result * Extended::powerOfTwo(16000);
    exponent -= 16000;
  }
  while (exponent < -16000) {
    result = result * Extended::powerOfTwo(-16000);
    exponent += 16000;
  }
  return result * Extended::powerOfTwo(exponent);
}

// The bits of an extended value, for messages: "sign/exponent:significand".
inline std::string extendedBits(Ext value) {
  char text[48];
  std::snprintf(text, sizeof text, "%04x:%016llx", value.signExponent(),
                static_cast<unsigned long long>(value.significand()));
  return text;
}

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_EXTENDED_LITERAL_H_
