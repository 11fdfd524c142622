// The extended type in which every expression is evaluated, computed on
// integers so that a run gives the same bits on every processor: the 80-bit
// format of the x87 unit (sign, 15-bit biased exponent, 64-bit significand
// with an explicit integer bit), its subnormals down to 2^-16445, infinities,
// a quiet NaN and signed zero. Every operation rounds its exact result once
// to 64 bits, to nearest with ties to even, exactly as the x87 unit does with
// precision control set to extended and every exception masked: a result
// beyond the range is an infinity, a tiny one is denormalized and then
// rounded. Nothing here records a fault; callers test the result where the
// system defines a fault (an infinite store, an infinite power).
//
// The layout is the x87 memory format, so `bits()` of a value equals the ten
// bytes the x87 unit would store for it.
#ifndef VORAN_RUNTIME_EXTENDED_H_
#define VORAN_RUNTIME_EXTENDED_H_

#include <bit>
#include <cfloat>
#include <concepts>
#include <cstdint>

#include "runtime/single_rounding.h"

namespace voran {

// Products and quotients of two significands (a GNU extension both compilers
// of the project have).
__extension__ typedef unsigned __int128 UInt128;

class Extended {
 public:
  static constexpr int kBias = 16383;
  static constexpr std::uint16_t kMaxBiased = 0x7FFF;  // infinities and NaNs
  static constexpr std::uint64_t kIntegerBit = 0x8000000000000000u;

  constexpr Extended() = default;  // +0

  // Exact conversions: every 64-bit integer, float and double has an
  // extended value (a NaN stays a NaN, quiet).
  template <std::integral I>
  constexpr Extended(I value) {  // NOLINT: implicit, as an arithmetic type
    const bool negative = value < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    *this = fromInteger(negative, magnitude);
  }
  constexpr Extended(float value);   // NOLINT
  constexpr Extended(double value);  // NOLINT

  // The value with these x87 fields. REQUIRES: a canonical encoding (integer
  // bit set exactly when the biased exponent is neither 0 nor 0x7FFF, or an
  // infinity/NaN with the integer bit set).
  static constexpr Extended fromBits(std::uint16_t signExponent, std::uint64_t significand) {
    Extended e;
    e.significand_ = significand;
    e.signExponent_ = signExponent;
    return e;
  }
  static constexpr Extended infinity(bool negative = false) {
    return fromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | kMaxBiased), kIntegerBit);
  }
  // The x87 default NaN ("indefinite"): negative, quiet, no payload.
  static constexpr Extended quietNaN() { return fromBits(0xFFFF, 0xC000000000000000u); }
  // 2^exponent, for exponents of normal values (-16382 .. 16383).
  static constexpr Extended powerOfTwo(int exponent) {
    return fromBits(static_cast<std::uint16_t>(exponent + kBias), kIntegerBit);
  }

  // Rounds sign * significand * 2^(exponent - 127) to extended, nearest with
  // ties to even, with subnormals and overflow to infinity. REQUIRES: bit 127
  // of `significand` is set; bits below the 65th are only used as a sticky
  // bit, so a caller with more bits may jam them into bit 0.
  static constexpr Extended round(bool negative, std::int32_t exponent, UInt128 significand);

  constexpr std::uint16_t signExponent() const { return signExponent_; }
  constexpr std::uint64_t significand() const { return significand_; }
  constexpr int biasedExponent() const { return signExponent_ & kMaxBiased; }
  constexpr bool sameBits(Extended other) const {
    return significand_ == other.significand_ && signExponent_ == other.signExponent_;
  }

  constexpr Extended operator-() const {
    return fromBits(static_cast<std::uint16_t>(signExponent_ ^ 0x8000), significand_);
  }

  // The store of the x87 unit to single (double) precision: nearest, ties to
  // even, subnormals of the smaller format, beyond its range an infinity.
  constexpr float toFloat() const;
  constexpr double toDouble() const;
  explicit constexpr operator float() const { return toFloat(); }
  explicit constexpr operator double() const { return toDouble(); }

  // Truncation toward zero, as a C++ conversion. REQUIRES: the truncated
  // value fits the target type (the conversions of the system are tested
  // against their range before they are made).
  constexpr std::int64_t toInt64() const;
  explicit constexpr operator int() const { return static_cast<int>(toInt64()); }
  explicit constexpr operator std::int64_t() const { return toInt64(); }
  explicit constexpr operator std::uint32_t() const {
    return static_cast<std::uint32_t>(toInt64());
  }

  friend constexpr Extended operator+(Extended a, Extended b);
  friend constexpr Extended operator-(Extended a, Extended b) { return a + -b; }
  friend constexpr Extended operator*(Extended a, Extended b);
  friend constexpr Extended operator/(Extended a, Extended b);
  Extended& operator+=(Extended b) { return *this = *this + b; }
  Extended& operator-=(Extended b) { return *this = *this - b; }
  Extended& operator*=(Extended b) { return *this = *this * b; }
  Extended& operator/=(Extended b) { return *this = *this / b; }

  // Ordered comparisons are false when either side is a NaN, != is true.
  friend constexpr bool operator==(Extended a, Extended b);
  friend constexpr bool operator<(Extended a, Extended b);
  friend constexpr bool operator<=(Extended a, Extended b);
  friend constexpr bool operator>(Extended a, Extended b) { return b < a; }
  friend constexpr bool operator>=(Extended a, Extended b) { return b <= a; }

 private:
  static constexpr Extended fromInteger(bool negative, std::uint64_t magnitude) {
    if (magnitude == 0) return negative ? -Extended() : Extended();
    const int shift = std::countl_zero(magnitude);
    return fromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (kBias + 63 - shift)),
                    magnitude << shift);
  }

  std::uint64_t significand_ = 0;
  std::uint16_t signExponent_ = 0;
};

constexpr bool signbit(Extended x) { return (x.signExponent() & 0x8000) != 0; }
constexpr bool isnan(Extended x) {
  return x.biasedExponent() == Extended::kMaxBiased && x.significand() != Extended::kIntegerBit;
}
constexpr bool isinf(Extended x) {
  return x.biasedExponent() == Extended::kMaxBiased && x.significand() == Extended::kIntegerBit;
}
constexpr bool isfinite(Extended x) { return x.biasedExponent() != Extended::kMaxBiased; }
constexpr bool iszero(Extended x) { return x.significand() == 0 && x.biasedExponent() == 0; }
constexpr Extended fabs(Extended x) {
  return Extended::fromBits(static_cast<std::uint16_t>(x.signExponent() & 0x7FFF), x.significand());
}

// To an integral value: nearest with ties to even (rint, as the x87 unit in
// its round-to-nearest mode), toward zero, toward minus infinity. The sign of
// a zero result is the sign of the argument.
constexpr Extended rint(Extended x);
constexpr Extended trunc(Extended x);
constexpr Extended floor(Extended x);
// True for a finite integral value that is odd (what fmod(x, 2) != 0 tells
// of an integral x).
constexpr bool isOddInteger(Extended x);
constexpr bool isInteger(Extended x) { return isfinite(x) && rint(x) == x; }

// float(Ext(a) * Ext(b) + Ext(c)): the product is exact in extended, the sum
// is rounded to 64 bits and then to 24 on the store. An infinite result is
// the store's overflow (for finite operands). Much faster than the general
// operations; REQUIRES: double arithmetic in round-to-nearest (the mode the
// system sets) and no contraction into a fused multiply-add
// (-ffp-contract=off, as the whole project is built).
inline float productSumToFloat(float a, float b, float c);
// float(Ext(a) + Ext(b)), the same way.
inline float sumToFloat(float a, float b);

// ---------------------------------------------------------------------------
// Implementation.

namespace extended_detail {

// A finite nonzero value as sign * significand * 2^(exponent - 63), the
// significand normalized (bit 63 set); subnormals get exponents below -16382.
struct Unpacked {
  std::uint64_t significand;
  std::int32_t exponent;
  bool negative;
};

// REQUIRES: x finite and nonzero.
constexpr Unpacked unpack(Extended x) {
  const int biased = x.biasedExponent();
  const bool negative = signbit(x);
  if (biased != 0) return {x.significand(), biased - Extended::kBias, negative};
  const int shift = std::countl_zero(x.significand());
  return {x.significand() << shift, 1 - Extended::kBias - shift, negative};
}

// Zero, infinity or NaN on either side.
constexpr bool special(Extended a, Extended b) {
  return a.biasedExponent() == Extended::kMaxBiased || b.biasedExponent() == Extended::kMaxBiased ||
         iszero(a) || iszero(b);
}

constexpr std::uint16_t signField(bool negative) { return negative ? 0x8000 : 0; }

constexpr Extended signedZero(bool negative) { return Extended::fromBits(signField(negative), 0); }

constexpr int countlZero128(UInt128 v) {
  const std::uint64_t high = static_cast<std::uint64_t>(v >> 64);
  return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(v));
}

// The IEEE rules for zeros, infinities and NaNs; a NaN result is the
// default NaN (payloads carry nothing in this system).
constexpr Extended addSpecial(Extended a, Extended b) {
  if (isnan(a) || isnan(b)) return Extended::quietNaN();
  if (isinf(a)) return isinf(b) && signbit(a) != signbit(b) ? Extended::quietNaN() : a;
  if (isinf(b)) return b;
  if (iszero(a)) return iszero(b) ? signedZero(signbit(a) && signbit(b)) : b;
  return a;
}

constexpr Extended multiplySpecial(Extended a, Extended b) {
  if (isnan(a) || isnan(b)) return Extended::quietNaN();
  const bool negative = signbit(a) != signbit(b);
  if (isinf(a) || isinf(b)) {
    return iszero(a) || iszero(b) ? Extended::quietNaN() : Extended::infinity(negative);
  }
  return signedZero(negative);
}

constexpr Extended divideSpecial(Extended a, Extended b) {
  if (isnan(a) || isnan(b)) return Extended::quietNaN();
  const bool negative = signbit(a) != signbit(b);
  if (isinf(a)) return isinf(b) ? Extended::quietNaN() : Extended::infinity(negative);
  if (isinf(b)) return signedZero(negative);
  if (iszero(b)) return iszero(a) ? Extended::quietNaN() : Extended::infinity(negative);
  return signedZero(negative);
}

float productSumToFloatRare(float a, float b, float c);

// Rounds a binary significand to its `dropped` low bits removed, nearest with
// ties to even: the kept part, possibly carried to the next power of two.
// REQUIRES: 1 <= dropped <= 63.
constexpr std::uint64_t roundAway(std::uint64_t bits, int dropped) {
  const std::uint64_t kept = bits >> dropped;
  const std::uint64_t rest = bits & ((std::uint64_t{1} << dropped) - 1);
  const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
  return kept + ((rest > half || (rest == half && (kept & 1) != 0)) ? 1 : 0);
}

// The store to a binary format with `precision` significand bits and normal
// exponents from `minExponent` to `maxExponent`, as the bits of that format
// (sign, biased exponent, fraction), for a finite nonzero x.
template <typename Bits, int precision, int minExponent, int maxExponent>
constexpr Bits storeBits(Extended x) {
  constexpr int kFractionBits = precision - 1;
  constexpr int kTotalBits = static_cast<int>(sizeof(Bits)) * 8;
  const Bits sign = static_cast<Bits>(signbit(x) ? 1 : 0) << (kTotalBits - 1);
  const Bits infinity = static_cast<Bits>(maxExponent - minExponent + 2) << kFractionBits;
  if (x.biasedExponent() == 0) return sign;  // extended subnormals are far below
  const int exponent = x.biasedExponent() - Extended::kBias;
  if (exponent > maxExponent) return sign | infinity;
  const std::uint64_t significand = x.significand();
  if (exponent >= minExponent) {
    // The integer bit of the rounded significand adds the 1 of the biased
    // exponent; a carry out of the significand moves to the next exponent,
    // up to the encoding of infinity.
    const Bits rounded = static_cast<Bits>(roundAway(significand, 64 - precision));
    return sign | ((static_cast<Bits>(exponent - minExponent) << kFractionBits) + rounded);
  }
  // Subnormal in the smaller format: its grid is 2^(minExponent - kFractionBits).
  const int dropped = 64 - precision + (minExponent - exponent);
  if (dropped > 64) return sign;  // below half the smallest subnormal
  if (dropped == 64) {
    // In [2^(min-1-fraction bits), 2 times that): half the smallest
    // subnormal, which goes to even zero, or more, which rounds up to it.
    return sign | (significand > Extended::kIntegerBit ? 1 : 0);
  }
  return sign | static_cast<Bits>(roundAway(significand, dropped));
}

}  // namespace extended_detail

constexpr Extended::Extended(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint64_t fraction = bits & 0x7FFFFF;
  const std::uint16_t sign = extended_detail::signField(negative);
  if (biased == 0xFF) {
    *this = fromBits(
        sign | kMaxBiased,
        fraction == 0 ? kIntegerBit : (kIntegerBit | (fraction << 40) | 0x4000000000000000u));
  } else if (biased == 0) {
    if (fraction == 0) {
      *this = fromBits(sign, 0);
    } else {
      const int shift = std::countl_zero(fraction);
      // fraction * 2^-149 = (fraction << shift) * 2^(-149 - shift)
      *this = fromBits(static_cast<std::uint16_t>(sign | (kBias - 86 - shift)), fraction << shift);
    }
  } else {
    *this = fromBits(static_cast<std::uint16_t>(sign | (biased - 127 + kBias)),
                     kIntegerBit | (fraction << 40));
  }
}

constexpr Extended::Extended(double value) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & 0xFFFFFFFFFFFFFu;
  const std::uint16_t sign = extended_detail::signField(negative);
  if (biased == 0x7FF) {
    *this = fromBits(
        sign | kMaxBiased,
        fraction == 0 ? kIntegerBit : (kIntegerBit | (fraction << 11) | 0x4000000000000000u));
  } else if (biased == 0) {
    if (fraction == 0) {
      *this = fromBits(sign, 0);
    } else {
      const int shift = std::countl_zero(fraction);
      // fraction * 2^-1074 = (fraction << shift) * 2^(-1074 - shift)
      *this =
          fromBits(static_cast<std::uint16_t>(sign | (kBias - 1011 - shift)), fraction << shift);
    }
  } else {
    *this = fromBits(static_cast<std::uint16_t>(sign | (biased - 1023 + kBias)),
                     kIntegerBit | (fraction << 11));
  }
}

constexpr Extended Extended::round(bool negative, std::int32_t exponent, UInt128 significand) {
  const std::uint16_t sign = extended_detail::signField(negative);
  std::int32_t biased = exponent + kBias;
  if (biased >= 1) {
    std::uint64_t high = static_cast<std::uint64_t>(significand >> 64);
    const std::uint64_t low = static_cast<std::uint64_t>(significand);
    if (low > kIntegerBit || (low == kIntegerBit && (high & 1) != 0)) {
      if (++high == 0) {
        high = kIntegerBit;
        ++biased;
      }
    }
    if (biased >= kMaxBiased) return infinity(negative);
    return fromBits(static_cast<std::uint16_t>(sign | biased), high);
  }
  // Denormalized: the grid is 2^-16445, `shift` more bits go.
  const int shift = 1 - biased;
  if (shift > 64) return fromBits(sign, 0);  // below half the smallest subnormal
  std::uint64_t kept = 0;
  UInt128 rest = significand;
  if (shift < 64) {
    kept = static_cast<std::uint64_t>(significand >> (64 + shift));
    rest = significand & ((UInt128{1} << (64 + shift)) - 1);
  }
  const UInt128 half = UInt128{1} << (63 + shift);
  if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  // A carry into the integer bit gives the smallest normal (biased 1).
  return fromBits(static_cast<std::uint16_t>(sign | (kept >> 63)), kept);
}

constexpr Extended operator+(Extended a, Extended b) {
  using namespace extended_detail;
  if (special(a, b)) [[unlikely]]
    return addSpecial(a, b);
  Unpacked x = unpack(a);
  Unpacked y = unpack(b);
  if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand)) {
    const Unpacked t = x;
    x = y;
    y = t;
  }
  // Both significands one bit below the top of 128, so that a carry fits;
  // the smaller one shifted to the larger's exponent, what falls off kept as
  // a sticky bit far below the rounding position.
  const UInt128 larger = UInt128{x.significand} << 63;
  UInt128 smaller = UInt128{y.significand} << 63;
  const std::int32_t distance = x.exponent - y.exponent;
  if (distance >= 127) {
    smaller = 1;
  } else if (distance > 0) {
    const bool lost = (smaller & ((UInt128{1} << distance) - 1)) != 0;
    smaller = (smaller >> distance) | (lost ? 1 : 0);
  }
  UInt128 sum;
  if (x.negative == y.negative) {
    sum = larger + smaller;
  } else {
    sum = larger - smaller;
    if (sum == 0) return Extended();  // exact cancellation is +0 in round-to-nearest
  }
  const int shift = countlZero128(sum);
  return Extended::round(x.negative, x.exponent + 1 - shift, sum << shift);
}

constexpr Extended operator*(Extended a, Extended b) {
  using namespace extended_detail;
  if (special(a, b)) [[unlikely]]
    return multiplySpecial(a, b);
  const Unpacked x = unpack(a);
  const Unpacked y = unpack(b);
  const UInt128 product = UInt128{x.significand} * y.significand;  // in [2^126, 2^128)
  const int shift = static_cast<int>(1 - (product >> 127));
  return Extended::round(x.negative != y.negative, x.exponent + y.exponent + 1 - shift,
                         product << shift);
}

constexpr Extended operator/(Extended a, Extended b) {
  using namespace extended_detail;
  if (special(a, b)) [[unlikely]]
    return divideSpecial(a, b);
  const Unpacked x = unpack(a);
  const Unpacked y = unpack(b);
  // A 64-bit quotient in [2^63, 2^64), then the remainder tells the rest:
  // zero, below, at or above half a unit.
  const bool atLeast = x.significand >= y.significand;
  const UInt128 numerator = UInt128{x.significand} << (atLeast ? 63 : 64);
  const std::uint64_t quotient = static_cast<std::uint64_t>(numerator / y.significand);
  const UInt128 twiceRest = (numerator - UInt128{quotient} * y.significand) << 1;
  std::uint64_t tail = 0;
  if (twiceRest != 0) {
    tail = twiceRest < y.significand    ? 1
           : twiceRest == y.significand ? Extended::kIntegerBit
                                        : Extended::kIntegerBit | 1;
  }
  return Extended::round(x.negative != y.negative, x.exponent - y.exponent - (atLeast ? 0 : 1),
                         (UInt128{quotient} << 64) | tail);
}

constexpr bool operator==(Extended a, Extended b) {
  if (isnan(a) || isnan(b)) return false;
  if (iszero(a) && iszero(b)) return true;
  return a.sameBits(b);
}

namespace extended_detail {
// Magnitudes in the canonical encoding order as the integer (exponent, significand).
constexpr UInt128 magnitudeKey(Extended x) {
  return (UInt128{static_cast<std::uint64_t>(x.biasedExponent())} << 64) | x.significand();
}
// -1, 0, 1 for a < b, a == b, a > b; REQUIRES: neither is a NaN.
constexpr int orderedCompare(Extended a, Extended b) {
  if (iszero(a) && iszero(b)) return 0;
  const bool negativeA = signbit(a);
  if (negativeA != signbit(b)) return negativeA ? -1 : 1;
  const UInt128 keyA = magnitudeKey(a);
  const UInt128 keyB = magnitudeKey(b);
  if (keyA == keyB) return 0;
  return (keyA < keyB) != negativeA ? -1 : 1;
}
}  // namespace extended_detail

constexpr bool operator<(Extended a, Extended b) {
  if (isnan(a) || isnan(b)) return false;
  return extended_detail::orderedCompare(a, b) < 0;
}

constexpr bool operator<=(Extended a, Extended b) {
  if (isnan(a) || isnan(b)) return false;
  return extended_detail::orderedCompare(a, b) <= 0;
}

constexpr float Extended::toFloat() const {
  if (biasedExponent() == kMaxBiased) {
    if (isnan(*this)) return std::bit_cast<float>(0x7FC00000u | (signbit(*this) ? 0x80000000u : 0));
    return std::bit_cast<float>(signbit(*this) ? 0xFF800000u : 0x7F800000u);
  }
  return std::bit_cast<float>(extended_detail::storeBits<std::uint32_t, 24, -126, 127>(*this));
}

constexpr double Extended::toDouble() const {
  if (biasedExponent() == kMaxBiased) {
    if (isnan(*this)) {
      return std::bit_cast<double>(0x7FF8000000000000u |
                                   (signbit(*this) ? 0x8000000000000000u : 0));
    }
    return std::bit_cast<double>(signbit(*this) ? 0xFFF0000000000000u : 0x7FF0000000000000u);
  }
  return std::bit_cast<double>(extended_detail::storeBits<std::uint64_t, 53, -1022, 1023>(*this));
}

constexpr std::int64_t Extended::toInt64() const {
  const int exponent = biasedExponent() - kBias;
  if (biasedExponent() == 0 || exponent < 0) return 0;
  const std::uint64_t magnitude = exponent >= 63 ? significand_ : significand_ >> (63 - exponent);
  return signbit(*this) ? static_cast<std::int64_t>(0 - magnitude)
                        : static_cast<std::int64_t>(magnitude);
}

namespace extended_detail {

enum class IntegralRounding { kNearestEven, kTowardZero, kDown };

template <IntegralRounding mode>
constexpr Extended toIntegral(Extended x) {
  const int biased = x.biasedExponent();
  if (biased == Extended::kMaxBiased) return isnan(x) ? Extended::quietNaN() : x;
  if (iszero(x)) return x;
  const bool negative = signbit(x);
  const int exponent = biased - Extended::kBias;
  if (exponent >= 63) return x;  // no fraction bits
  if (biased == 0 || exponent < 0) {
    // |x| < 1: zero of the same sign, or one.
    bool toOne = false;
    if constexpr (mode == IntegralRounding::kNearestEven) {
      toOne = exponent == -1 && x.significand() > Extended::kIntegerBit;  // above one half
    } else if constexpr (mode == IntegralRounding::kDown) {
      toOne = negative;
    }
    return toOne ? Extended::fromBits(
                       static_cast<std::uint16_t>(signField(negative) | Extended::kBias),
                       Extended::kIntegerBit)
                 : signedZero(negative);
  }
  const int fractionBits = 63 - exponent;
  const std::uint64_t unit = std::uint64_t{1} << fractionBits;
  const std::uint64_t fraction = x.significand() & (unit - 1);
  std::uint64_t whole = x.significand() & ~(unit - 1);
  bool up = false;
  if constexpr (mode == IntegralRounding::kNearestEven) {
    const std::uint64_t half = unit >> 1;
    up = fraction > half || (fraction == half && (whole & unit) != 0);
  } else if constexpr (mode == IntegralRounding::kDown) {
    up = negative && fraction != 0;
  }
  int resultBiased = biased;
  if (up) {
    whole += unit;
    if (whole == 0) {  // carried out of the significand
      whole = Extended::kIntegerBit;
      ++resultBiased;
    }
  }
  return Extended::fromBits(static_cast<std::uint16_t>(signField(negative) | resultBiased), whole);
}

}  // namespace extended_detail

constexpr Extended rint(Extended x) {
  return extended_detail::toIntegral<extended_detail::IntegralRounding::kNearestEven>(x);
}
constexpr Extended trunc(Extended x) {
  return extended_detail::toIntegral<extended_detail::IntegralRounding::kTowardZero>(x);
}
constexpr Extended floor(Extended x) {
  return extended_detail::toIntegral<extended_detail::IntegralRounding::kDown>(x);
}

constexpr bool isOddInteger(Extended x) {
  if (!isInteger(x) || iszero(x)) return false;
  const int exponent = x.biasedExponent() - Extended::kBias;
  if (exponent > 63) return false;  // a multiple of 2
  return ((x.significand() >> (63 - exponent)) & 1) != 0;
}

#if FLT_EVAL_METHOD != 0
#error "the fused store needs double arithmetic evaluated in double"
#endif

inline float productSumToFloat(float a, float b, float c) {
  // The product of two floats is exact in double; the sum rounded to double
  // and then to single is the store's value except where
  // sumNeedsGeneralStore says (runtime/single_rounding.h, which holds the
  // rule and why it holds), and the rare operands there take the general
  // path.
  const double sum = static_cast<double>(a) * static_cast<double>(b) + static_cast<double>(c);
  if (!sumNeedsGeneralStore(std::bit_cast<std::uint64_t>(sum))) [[likely]] {
    return static_cast<float>(sum);
  }
  return extended_detail::productSumToFloatRare(a, b, c);
}

inline float sumToFloat(float a, float b) { return productSumToFloat(a, 1.0f, b); }

}  // namespace voran

#endif  // VORAN_RUNTIME_EXTENDED_H_
