#include "runtime/exponential.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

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

namespace {

// ln 2 in two parts: the high part has 32 significant bits, so its products
// with the integers of |x| <= 100 are exact; the low part holds the next 53.
constexpr double kLn2High = 0x1.62e42fee00000p-1;
constexpr double kLn2Low = 0x1.a39ef35793c76p-33;
constexpr double kLog2E = 0x1.71547652b82fep0;

// 1 / i!, i = 0..14, each the double nearest.
constexpr double kInverseFactorials[15] = {
    1.0,
    1.0,
    0.5,
    0x1.5555555555555p-3,
    0x1.5555555555555p-5,
    0x1.1111111111111p-7,
    0x1.6c16c16c16c17p-10,
    0x1.a01a01a01a01ap-13,
    0x1.a01a01a01a01ap-16,
    0x1.71de3a556c734p-19,
    0x1.27e4fb7789f5cp-22,
    0x1.ae64567f544e4p-26,
    0x1.1eed8eff8d898p-29,
    0x1.6124613a86d09p-33,
    0x1.93974a8c07c9dp-37,
};

}  // namespace

std::optional<float> quickStoredExp(double x) {
  if (!(std::fabs(x) <= 100)) return std::nullopt;
  // e^x = 2^k e^r with k the integer nearest x / ln 2 and |r| <= ln 2 / 2
  // (a little more where x / ln 2 rounds): x - k ln2High is exact (for k of
  // 1 and more the two are within a factor of 2), so r is within 2^-54 of
  // x - k ln 2 and e^r within a relative 2^-53.9 of e^(x - k ln 2).
  const double k = std::floor(x * kLog2E + 0.5);
  const double r = (x - k * kLn2High) - k * kLn2Low;
  // The Taylor series to r^14: the rest is below a relative 2^-62 for
  // |r| < 0.35, and Horner's rule in double adds less than 2^-46.
  double sum = kInverseFactorials[14];
  for (int i = 13; i >= 0; --i) sum = sum * r + kInverseFactorials[i];
  // 2^k, a normal double for |k| <= 145: the product is exact.
  const double scale =
      std::bit_cast<double>(static_cast<std::uint64_t>(1023 + static_cast<int>(k)) << 52);
  const double estimate = sum * scale;
  // Within 2^-45 of e^x, as is its rounding to the extended type; the
  // interval's ends are taken a relative 2^-40 apart.
  constexpr double kWidth = 0x1p-40;
  const float low = static_cast<float>(estimate - estimate * kWidth);
  const float high = static_cast<float>(estimate + estimate * kWidth);
  if (low != high || std::isinf(low)) return std::nullopt;
  return low;
}

}  // namespace voran
