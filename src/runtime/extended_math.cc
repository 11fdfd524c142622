#include "runtime/extended_math.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

// Both functions are evaluated in binary fixed point wide enough that the
// approximation is known to within a few units of its last bit, and that
// interval is rounded at both ends: when both ends round to the same extended
// value, so does the exact result. Otherwise the evaluation is repeated with
// more words. e^x (x != 0) and ln x (x != 1) of an extended value are never
// exactly halfway between two extended values (they are transcendental), so
// a wide enough evaluation always decides; 112 fraction bits nearly always
// do, 240 and then 496 bits take the rest.
//
// The constants (ln 2, e^(j/64), 1/n!, 1/(2n+1)) are computed by the compiler
// with the same fixed-point arithmetic and one or two more words, from
// series of rational terms, so there is no table of digits to trust and no
// run spends time on them.

namespace voran {

namespace {

// An N-word binary fixed-point number, value = W * 2^-F with F = 64N - 16:
// 16 integer bits (enough for |x| < 2^15 and for 16445 ln 2), in two's
// complement where a value can be negative. Word 0 is the least significant.
template <int N>
struct Fixed {
  static constexpr int kFractionBits = 64 * N - 16;
  std::array<std::uint64_t, N> w{};
};

template <int N>
constexpr Fixed<N> fixedInteger(std::uint64_t value) {
  Fixed<N> result;
  result.w[N - 1] = value << 48;
  return result;
}

template <int N>
constexpr Fixed<N> operator+(const Fixed<N>& a, const Fixed<N>& b) {
  Fixed<N> result;
  std::uint64_t carry = 0;
  for (int i = 0; i < N; ++i) {
    const UInt128 sum = UInt128{a.w[i]} + b.w[i] + carry;
    result.w[i] = static_cast<std::uint64_t>(sum);
    carry = static_cast<std::uint64_t>(sum >> 64);
  }
  return result;
}

template <int N>
constexpr Fixed<N> operator-(const Fixed<N>& a, const Fixed<N>& b) {
  Fixed<N> result;
  std::uint64_t borrow = 0;
  for (int i = 0; i < N; ++i) {
    const std::uint64_t difference = a.w[i] - b.w[i];
    const std::uint64_t nextBorrow = (a.w[i] < b.w[i] || difference < borrow) ? 1 : 0;
    result.w[i] = difference - borrow;
    borrow = nextBorrow;
  }
  return result;
}

template <int N>
constexpr Fixed<N> negate(const Fixed<N>& a) {
  return Fixed<N>{} - a;
}

template <int N>
constexpr bool isNegative(const Fixed<N>& a) {
  return (a.w[N - 1] >> 63) != 0;
}

template <int N>
constexpr bool isZero(const Fixed<N>& a) {
  for (const std::uint64_t word : a.w) {
    if (word != 0) return false;
  }
  return true;
}

// Unsigned order.
template <int N>
constexpr bool lessThan(const Fixed<N>& a, const Fixed<N>& b) {
  for (int i = N - 1; i >= 0; --i) {
    if (a.w[i] != b.w[i]) return a.w[i] < b.w[i];
  }
  return false;
}

// a * b truncated; nonnegative operands whose product is below 2^15.
template <int N>
constexpr Fixed<N> operator*(const Fixed<N>& a, const Fixed<N>& b) {
  std::array<std::uint64_t, 2 * N> product{};
  for (int i = 0; i < N; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; j < N; ++j) {
      const UInt128 term = UInt128{a.w[i]} * b.w[j] + product[i + j] + carry;
      product[i + j] = static_cast<std::uint64_t>(term);
      carry = static_cast<std::uint64_t>(term >> 64);
    }
    product[i + N] = carry;
  }
  // Shift right by F = 64(N - 1) + 48 bits.
  Fixed<N> result;
  for (int i = 0; i < N; ++i) {
    result.w[i] = (product[i + N - 1] >> 48) | (product[i + N] << 16);
  }
  return result;
}

// a * k for a nonnegative a, k a small integer.
template <int N>
constexpr Fixed<N> multiplySmall(const Fixed<N>& a, std::uint64_t k) {
  Fixed<N> result;
  std::uint64_t carry = 0;
  for (int i = 0; i < N; ++i) {
    const UInt128 term = UInt128{a.w[i]} * k + carry;
    result.w[i] = static_cast<std::uint64_t>(term);
    carry = static_cast<std::uint64_t>(term >> 64);
  }
  return result;
}

// a * k for a nonnegative a and a signed k.
template <int N>
Fixed<N> multiplySigned(const Fixed<N>& a, int k) {
  const Fixed<N> magnitude = multiplySmall(a, static_cast<std::uint64_t>(k < 0 ? -k : k));
  return k < 0 ? negate(magnitude) : magnitude;
}

// a / d truncated, for a nonnegative a.
template <int N>
constexpr Fixed<N> divideSmall(const Fixed<N>& a, std::uint64_t d) {
  Fixed<N> result;
  std::uint64_t remainder = 0;
  for (int i = N - 1; i >= 0; --i) {
    const UInt128 current = (UInt128{remainder} << 64) | a.w[i];
    result.w[i] = static_cast<std::uint64_t>(current / d);
    remainder = static_cast<std::uint64_t>(current % d);
  }
  return result;
}

// The M-word value truncated to N < M words (toward minus infinity).
template <int N, int M>
constexpr Fixed<N> narrow(const Fixed<M>& a) {
  static_assert(N < M);
  Fixed<N> result;
  for (int i = 0; i < N; ++i) result.w[i] = a.w[i + M - N];
  return result;
}

// numerator / denominator truncated to F fraction bits, one bit at a time.
// REQUIRES: numerator < denominator < 2^126.
template <int N>
Fixed<N> ratio(UInt128 numerator, UInt128 denominator) {
  Fixed<N> result;
  UInt128 remainder = numerator;
  for (int bit = Fixed<N>::kFractionBits - 1; bit >= 0; --bit) {
    remainder <<= 1;
    if (remainder >= denominator) {
      remainder -= denominator;
      result.w[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
  }
  return result;
}

// x as fixed point, its magnitude truncated. REQUIRES: x finite, |x| < 2^15.
template <int N>
Fixed<N> fromExtended(Extended x) {
  Fixed<N> result;
  if (iszero(x)) return result;
  const extended_detail::Unpacked u = extended_detail::unpack(x);
  // Position of the significand's last bit in the words.
  const int position = u.exponent - 63 + Fixed<N>::kFractionBits;
  std::uint64_t significand = u.significand;
  int at = position;
  if (at < 0) {
    significand = -at >= 64 ? 0 : significand >> -at;
    at = 0;
  }
  const int word = at / 64;
  const int bit = at % 64;
  result.w[word] |= significand << bit;
  if (bit != 0 && word + 1 < N) result.w[word + 1] |= significand >> (64 - bit);
  return u.negative ? negate(result) : result;
}

// Rounds sign * y * 2^(scale - F) to extended. REQUIRES: y > 0.
template <int N>
Extended roundFixed(bool negative, const Fixed<N>& y, int scale) {
  int top = N - 1;
  while (y.w[top] == 0) --top;
  const int shift = std::countl_zero(y.w[top]);
  const std::uint64_t high = y.w[top];
  const std::uint64_t middle = top >= 1 ? y.w[top - 1] : 0;
  const std::uint64_t low = top >= 2 ? y.w[top - 2] : 0;
  bool sticky = false;
  for (int i = 0; i < top - 2; ++i) sticky = sticky || y.w[i] != 0;
  UInt128 significand = (UInt128{high} << 64) | middle;
  if (shift != 0) {
    significand = (significand << shift) | (low >> (64 - shift));
    sticky = sticky || (low << shift) != 0;
  } else {
    sticky = sticky || low != 0;
  }
  const int msb = 64 * top + 63 - shift;
  return Extended::round(negative, msb - Fixed<N>::kFractionBits + scale,
                         significand | (sticky ? 1 : 0));
}

// The error bound of both evaluations in units of 2^-F; the sums of the
// bounds of their steps are below 10 units.
constexpr std::uint64_t kErrorUnits = 32;

// The rounding of sign * y * 2^(scale - F) if every value within kErrorUnits
// of y rounds the same way; the rounding of y itself when `last` is set.
template <int N>
std::optional<Extended> roundIfDecided(bool negative, const Fixed<N>& y, int scale, bool last) {
  Fixed<N> error;
  error.w[0] = kErrorUnits;
  if (!lessThan(error, y)) return std::nullopt;
  const Extended below = roundFixed(negative, y - error, scale);
  const Extended above = roundFixed(negative, y + error, scale);
  if (below.sameBits(above)) return below;
  if (last) return roundFixed(negative, y, scale);
  return std::nullopt;
}

// How many terms of a series whose n-th term is at most ratio^n / g(n) leave
// a remainder below 2^-(F + 4); the bound is evaluated in double, far more
// accurately than its margin needs.
template <typename Next>
constexpr int termsBelow(int fractionBits, Next nextTerm) {
  double limit = 1;
  for (int i = 0; i < fractionBits + 4; ++i) limit /= 2;  // exact
  double term = 1;
  int n = 0;
  while (term > limit) term = nextTerm(term, ++n);
  return n;
}

template <int N>
struct Tables {
  static constexpr int kMaxTerms = 14 * N;

  Fixed<N + 1> ln2;                 // with 64 guard bits for the reductions
  std::array<Fixed<N>, 45> expOfJ;  // e^(j/64), j = 0 .. 44 (64 ln 2 < 45)
  std::array<Fixed<N>, kMaxTerms> inverseFactorial;
  std::array<Fixed<N>, kMaxTerms> inverseOdd;  // 1/(2n + 1)
  int expTerms = 0;
  int logTerms = 0;

  constexpr Tables() {
    constexpr int F = Fixed<N>::kFractionBits;
    // ln 2 = 2 atanh(1/3) = sum of 2 / ((2k + 1) 3^(2k + 1)), two words
    // beyond the guard word: each term is off by at most 2.2 units of its
    // last bit, and there are fewer than 200 terms.
    {
      Fixed<N + 2> term = divideSmall(fixedInteger<N + 2>(2), 3);
      Fixed<N + 2> sum;
      for (std::uint64_t k = 0; !isZero(term); ++k) {
        sum = sum + divideSmall(term, 2 * k + 1);
        term = divideSmall(term, 9);
      }
      ln2 = narrow<N + 1>(sum);
    }
    // e^(1/64) by its series, and its powers, one word beyond N.
    {
      Fixed<N + 1> term = fixedInteger<N + 1>(1);
      Fixed<N + 1> sum = term;
      for (std::uint64_t n = 1; !isZero(term); ++n) {
        term = divideSmall(term, 64 * n);
        sum = sum + term;
      }
      Fixed<N + 1> power = fixedInteger<N + 1>(1);
      for (Fixed<N>& entry : expOfJ) {
        entry = narrow<N>(power);
        power = power * sum;
      }
    }
    {
      Fixed<N + 1> factorial = fixedInteger<N + 1>(1);
      for (int n = 0; n < kMaxTerms; ++n) {
        inverseFactorial[n] = narrow<N>(factorial);
        factorial = divideSmall(factorial, static_cast<std::uint64_t>(n + 1));
        inverseOdd[n] = divideSmall(fixedInteger<N>(1), static_cast<std::uint64_t>(2 * n + 1));
      }
    }
    // e^r2 for r2 < 1/64; atanh(z) / z in w = z^2 < 0.0295 (|z| < 0.17158).
    expTerms = termsBelow(F, [](double term, int n) { return term / (64.0 * n); });
    logTerms = termsBelow(F, [](double term,
                                int n) { return term * 0.0295 * (2 * n - 1) / (2 * n + 1); }) +
               1;
  }
};

// The constants of each width, computed by the compiler from the series
// above (the same code, in integers and exact double steps), so that no run
// pays for them and nothing writes them: shared by every run, on every
// thread, as any constant table is.
template <int N>
inline constexpr Tables<N> kTables{};

template <int N>
const Tables<N>& tables() {
  return kTables<N>;
}

// e^x = 2^k e^(j/64) e^r2 with x = k ln 2 + j/64 + r2, 0 <= r2 < 1/64.
// Error in units of 2^-F: r is within 1 + 2^-50 units (x is exact, k ln 2
// within 2^14 units of the guard word); e^(j/64) within 1.01, the series in
// Horner form within 2.1 (its coefficients within 1.01 each, every product
// truncated, each error damped by r2 < 1/64) plus its remainder; the last
// product adds 1. With e^r < 2, in all below 9 units.
template <int N>
struct FixedApproximation {
  Fixed<N> magnitude;  // the value is +-magnitude * 2^(scale - F)
  int scale;
  bool negative;
};

template <int N>
FixedApproximation<N> approximateExp(Extended x) {
  const Tables<N>& t = tables<N>();
  int k = static_cast<int>(std::floor(x.toDouble() * 1.4426950408889634));
  Fixed<N + 1> r = fromExtended<N + 1>(x) - multiplySigned(t.ln2, k);
  while (isNegative(r)) {
    r = r + t.ln2;
    --k;
  }
  while (!lessThan(r, t.ln2)) {
    r = r - t.ln2;
    ++k;
  }
  Fixed<N> reduced = narrow<N>(r);
  // r < 1: the six bits below the point are j.
  constexpr int kJShift = 48 - 6;
  const int j = static_cast<int>(reduced.w[N - 1] >> kJShift);
  reduced.w[N - 1] &= (std::uint64_t{1} << kJShift) - 1;
  Fixed<N> series = t.inverseFactorial[t.expTerms - 1];
  for (int n = t.expTerms - 2; n >= 0; --n) series = series * reduced + t.inverseFactorial[n];
  return {t.expOfJ[j] * series, k, false};
}

template <int N>
std::optional<Extended> expWith(Extended x, bool last) {
  const FixedApproximation<N> y = approximateExp<N>(x);
  return roundIfDecided(y.negative, y.magnitude, y.scale, last);
}

// ln x = m ln 2 + 2 atanh(z), z = (f - 1) / (f + 1), x = 2^m f with
// f in [sqrt(1/2), sqrt(2)). Error in units of 2^-F: z within 1, z^2 within
// 1.4, the series in w within 2.5, z times it within 2.5, twice that 5, and
// m ln 2 within 1 after its truncation: below 7 units.
template <int N>
FixedApproximation<N> approximateLog(std::uint64_t significand, int exponent) {
  const Tables<N>& t = tables<N>();
  constexpr std::uint64_t kSqrt2 = 0xB504F333F9DE6484u;  // sqrt(2) 2^63, truncated
  constexpr UInt128 kOne = UInt128{1} << 63;
  UInt128 numerator;
  UInt128 denominator;
  bool negativeZ = false;
  int m = exponent;
  if (significand < kSqrt2) {  // f = significand / 2^63
    numerator = significand - kOne;
    denominator = significand + kOne;
  } else {  // f = significand / 2^64
    numerator = 2 * kOne - significand;
    denominator = 2 * kOne + significand;
    negativeZ = true;
    ++m;
  }
  const Fixed<N> z = ratio<N>(numerator, denominator);
  const Fixed<N> w = z * z;
  Fixed<N> series = t.inverseOdd[t.logTerms - 1];
  for (int n = t.logTerms - 2; n >= 0; --n) series = series * w + t.inverseOdd[n];
  const Fixed<N> atanh = z * series;
  Fixed<N> value = atanh + atanh;
  if (negativeZ) value = negate(value);
  if (m != 0) value = value + narrow<N>(multiplySigned(t.ln2, m));
  const bool negative = isNegative(value);
  return {negative ? negate(value) : value, 0, negative};
}

template <int N>
std::optional<Extended> logWith(std::uint64_t significand, int exponent, bool last) {
  const FixedApproximation<N> y = approximateLog<N>(significand, exponent);
  return roundIfDecided(y.negative, y.magnitude, y.scale, last);
}

template <int N>
extended_math_detail::Approximation exported(const FixedApproximation<N>& y) {
  return {std::vector<std::uint64_t>(y.magnitude.w.begin(), y.magnitude.w.end()),
          y.scale - Fixed<N>::kFractionBits, y.negative};
}

}  // namespace

Extended expExtended(Extended x) {
  if (isnan(x)) return Extended::quietNaN();
  if (isinf(x)) return signbit(x) ? Extended() : x;
  // Within 2^-66 of 0, e^x is within 2^-65.9 of 1, nearer to 1 than to
  // either neighbour (1 - 2^-64, 1 + 2^-63).
  if (fabs(x) < Extended::powerOfTwo(-66)) return Extended(1);
  // e^11357 > 2^16384; e^-11400 < 2^-16446, a quarter of the smallest subnormal.
  if (x > Extended(11357)) return Extended::infinity();
  if (x < Extended(-11400)) return Extended();
  if (const auto result = expWith<2>(x, false)) return *result;
  if (const auto result = expWith<4>(x, false)) return *result;
  return *expWith<8>(x, true);
}

Extended logExtended(Extended x) {
  if (isnan(x) || (signbit(x) && !iszero(x))) return Extended::quietNaN();
  if (iszero(x)) return Extended::infinity(true);
  if (isinf(x)) return x;
  if (x == Extended(1)) return Extended();
  const extended_detail::Unpacked u = extended_detail::unpack(x);
  if (const auto result = logWith<2>(u.significand, u.exponent, false)) return *result;
  if (const auto result = logWith<4>(u.significand, u.exponent, false)) return *result;
  return *logWith<8>(u.significand, u.exponent, true);
}

namespace extended_math_detail {

Extended expWithWords(int words, Extended x) {
  const auto result = words == 2   ? expWith<2>(x, false)
                      : words == 4 ? expWith<4>(x, false)
                                   : expWith<8>(x, false);
  return result ? *result : Extended::quietNaN();
}

Extended logWithWords(int words, Extended x) {
  const extended_detail::Unpacked u = extended_detail::unpack(x);
  const auto result = words == 2   ? logWith<2>(u.significand, u.exponent, false)
                      : words == 4 ? logWith<4>(u.significand, u.exponent, false)
                                   : logWith<8>(u.significand, u.exponent, false);
  return result ? *result : Extended::quietNaN();
}

Approximation expApproximation(int words, Extended x) {
  return words == 2   ? exported(approximateExp<2>(x))
         : words == 4 ? exported(approximateExp<4>(x))
                      : exported(approximateExp<8>(x));
}

Approximation logApproximation(int words, Extended x) {
  const extended_detail::Unpacked u = extended_detail::unpack(x);
  return words == 2   ? exported(approximateLog<2>(u.significand, u.exponent))
         : words == 4 ? exported(approximateLog<4>(u.significand, u.exponent))
                      : exported(approximateLog<8>(u.significand, u.exponent));
}

int errorBoundUnits() { return static_cast<int>(kErrorUnits); }

}  // namespace extended_math_detail

}  // namespace voran
