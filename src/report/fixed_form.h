// The fixed form of a numeric field: a rounded magnitude below 10^19 written
// right-aligned in the field's width, or after '%' when it does not fit. Kept
// inline and apart from the rest of the formatter, so that the writers of the
// report's most frequent fields (report/small_field.h) make the very same
// text without a call.
#ifndef VORAN_REPORT_FIXED_FORM_H_
#define VORAN_REPORT_FIXED_FORM_H_

#include <bit>
#include <cstdint>
#include <cstring>

#include "report/format_number.h"

namespace voran::fixed_form {

inline constexpr std::uint64_t kPowersOf10[20] = {
    1ull,
    10ull,
    100ull,
    1000ull,
    10000ull,
    100000ull,
    1000000ull,
    10000000ull,
    100000000ull,
    1000000000ull,
    10000000000ull,
    100000000000ull,
    1000000000000ull,
    10000000000000ull,
    100000000000000ull,
    1000000000000000ull,
    10000000000000000ull,
    100000000000000000ull,
    1000000000000000000ull,
    10000000000000000000ull,
};

// "00" "01" ... "99": two digits per division.
inline constexpr char kDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline constexpr char kSpaces[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                     ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// The number of decimal digits of n, 1 for 0. bit_width x 1233 / 4096 is
// floor(log10(2^bit_width)) for every 64-bit width, one less than or equal to
// the digit count of n.
inline int decimalLength(std::uint64_t n) {
  const std::uint64_t nonzero = n | 1;
  const int guess = (std::bit_width(nonzero) * 1233) >> 12;
  return guess + (nonzero >= kPowersOf10[guess] ? 1 : 0);
}

// Writes the digits of n, as many as decimalLength(n), ending at end.
[[gnu::always_inline]] inline void writeDigitsBackwards(std::uint64_t n, char* end) {
  while (n >= 100) {
    const unsigned pair = static_cast<unsigned>(n % 100) * 2;
    n /= 100;
    *--end = kDigitPairs[pair + 1];
    *--end = kDigitPairs[pair];
  }
  if (n >= 10) {
    const unsigned pair = static_cast<unsigned>(n) * 2;
    *--end = kDigitPairs[pair + 1];
    *--end = kDigitPairs[pair];
  } else {
    *--end = static_cast<char>('0' + n);
  }
}

// The fixed form of the rounded magnitude n < 10^19 + 1, with a minus sign
// when `negative` (a negative number that rounds to 0 keeps it). Returns the
// number of characters written.
// REQUIRES: out has room for fieldLengthBound(field) characters.
[[gnu::always_inline]] inline int writeFixed(const FieldMask& field, bool negative, std::uint64_t n,
                                             char* out) {
  const int available = field.digitPositions - (negative ? 1 : 0);
  const int count = decimalLength(n);
  char* p = out;
  if (count <= available) {
    const int blanks = available - count;
    // Every field's bound is more than 16 characters: a short run of blanks
    // is one fixed-size copy, the digits overwriting what is past it.
    static_assert(fieldLengthBound(FieldMask{1, false}) >= sizeof kSpaces);
    if (blanks <= static_cast<int>(sizeof kSpaces)) {
      std::memcpy(p, kSpaces, sizeof kSpaces);
    } else {
      std::memset(p, ' ', static_cast<std::size_t>(blanks));
    }
    p += blanks;
  } else {
    *p++ = '%';
  }
  if (negative) *p++ = '-';
  p += count;
  writeDigitsBackwards(n, p);
  if (field.point) *p++ = '.';
  return static_cast<int>(p - out);
}

}  // namespace voran::fixed_form

#endif  // VORAN_REPORT_FIXED_FORM_H_
