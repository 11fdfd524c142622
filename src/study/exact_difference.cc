/*
 * Works out a - b in whole numbers only, so nothing is rounded. Each single becomes a sign, a
 * whole significand and a power of two; both are brought to the smaller exponent and added or
 * subtracted as multi-word magnitudes. The result is scaled to a whole number whose decimal digits
 * need only a point and a sign.
 */
#include "study/exact_difference.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace voran {

namespace {

// A magnitude as 32-bit words, least significant first, no leading zero word.
using Magnitude = std::vector<std::uint32_t>;

void trim(Magnitude& n) {
  while (!n.empty() && n.back() == 0) n.pop_back();
}

// A significand has at most 24 bits and moves at most 31 within a word, so two words hold it: a
// shift of 40 puts value << 8 at word 1.
Magnitude shiftedLeft(std::uint32_t value, int bits) {
  Magnitude n(static_cast<std::size_t>(bits / 32) + 2, 0);
  const std::uint64_t wide = static_cast<std::uint64_t>(value) << (bits % 32);
  n[static_cast<std::size_t>(bits / 32)] = static_cast<std::uint32_t>(wide);
  n[static_cast<std::size_t>(bits / 32) + 1] = static_cast<std::uint32_t>(wide >> 32);
  trim(n);
  return n;
}

int compare(const Magnitude& a, const Magnitude& b) {
  // Holds only for trimmed magnitudes, where more words mean a larger number.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t k = a.size(); k-- > 0;) {
    if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
  }
  return 0;
}

Magnitude sum(const Magnitude& a, const Magnitude& b) {
  Magnitude n(std::max(a.size(), b.size()) + 1, 0);
  std::uint64_t carry = 0;
  for (std::size_t k = 0; k < n.size(); ++k) {
    carry += (k < a.size() ? a[k] : 0u);
    carry += (k < b.size() ? b[k] : 0u);
    n[k] = static_cast<std::uint32_t>(carry);
    carry >>= 32;
  }
  trim(n);
  return n;
}

// REQUIRES: a >= b.
Magnitude difference(const Magnitude& a, const Magnitude& b) {
  Magnitude n(a.size(), 0);
  std::int64_t borrow = 0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    std::int64_t word = static_cast<std::int64_t>(a[k]) - (k < b.size() ? b[k] : 0) - borrow;
    borrow = word < 0 ? 1 : 0;
    if (word < 0) word += std::int64_t{1} << 32;
    n[k] = static_cast<std::uint32_t>(word);
  }
  trim(n);
  return n;
}

// The factor must not be 0, which would leave zero words untrimmed; an empty n stays empty.
void multiply(Magnitude& n, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (std::uint32_t& word : n) {
    carry += static_cast<std::uint64_t>(word) * factor;
    word = static_cast<std::uint32_t>(carry);
    carry >>= 32;
  }
  if (carry != 0) n.push_back(static_cast<std::uint32_t>(carry));
}

// The decimal digits of n, "0" for zero.
std::string decimalDigits(Magnitude n) {
  std::string digits;
  while (!n.empty()) {
    std::uint64_t remainder = 0;
    for (std::size_t k = n.size(); k-- > 0;) {
      // The remainder is below 10^9, so part fits 64 bits and its quotient fits one word.
      const std::uint64_t part = (remainder << 32) | n[k];
      n[k] = static_cast<std::uint32_t>(part / 1000000000u);
      remainder = part % 1000000000u;
    }
    trim(n);
    // Each pass yields up to nine digits, lowest first. Zeros inside the number are kept while n
    // has words left; the last pass stops after its highest nonzero digit.
    for (int d = 0; d < 9 && (!n.empty() || remainder != 0); ++d) {
      digits += static_cast<char>('0' + remainder % 10);
      remainder /= 10;
    }
  }
  if (digits.empty()) digits.push_back('0');
  std::reverse(digits.begin(), digits.end());
  return digits;
}

// value = significand x 2^exponent with exponent >= -149.
struct Binary {
  bool negative;
  std::uint32_t significand;
  int exponent;
};

Binary binaryOf(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const int biased = static_cast<int>((bits >> 23) & 0xff);
  const std::uint32_t fraction = bits & 0x7fffff;
  // A biased exponent of 0 has no implied leading bit and shares the exponent of biased 1, 1 - 150
  // = -149. For 1.0, biased 127 gives 2^23 x 2^-23.
  return biased == 0 ? Binary{(bits >> 31) != 0, fraction, -149}
                     : Binary{(bits >> 31) != 0, fraction | 0x800000, biased - 150};
}

}  // namespace

std::string exactDifferenceText(float a, float b) {
  const Binary x = binaryOf(a);
  Binary y = binaryOf(b);
  y.negative = !y.negative;  // a - b = a + (-b)
  const int scale = std::min(x.exponent, y.exponent);
  const Magnitude mx = shiftedLeft(x.significand, x.exponent - scale);
  const Magnitude my = shiftedLeft(y.significand, y.exponent - scale);
  Magnitude n;
  bool negative = false;
  if (x.negative == y.negative) {
    n = sum(mx, my);
    negative = x.negative;
  } else if (compare(mx, my) >= 0) {
    n = difference(mx, my);
    negative = x.negative;
  } else {
    n = difference(my, mx);
    negative = y.negative;
  }
  // Returns before any sign is written, so equal values never give "-0".
  if (n.empty()) return "0";
  // n x 2^scale; for a negative scale, n x 5^-scale / 10^-scale.
  int fractionDigits = 0;
  if (scale >= 0) {
    for (int k = 0; k < scale; ++k) multiply(n, 2);
  } else {
    fractionDigits = -scale;
    for (int k = 0; k < fractionDigits; ++k) multiply(n, 5);
  }
  std::string digits = decimalDigits(std::move(n));
  if (fractionDigits > 0) {
    // 0.75 - 0.5 is 2^22 x 2^-24; times 5^24 that is 25 and 22 zeros, 24 digits for 24 places, so
    // one 0 goes in front and the text ends as "0.25".
    if (static_cast<int>(digits.size()) <= fractionDigits) {
      digits.insert(0, static_cast<std::size_t>(fractionDigits) + 1 - digits.size(), '0');
    }
    digits.insert(digits.size() - static_cast<std::size_t>(fractionDigits), 1, '.');
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
  }
  if (negative) digits.insert(digits.begin(), '-');
  return digits;
}

}  // namespace voran
