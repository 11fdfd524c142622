// The numeric fields a state row of the report is made of, nearly all of
// them small numbers: state numbers, decisions, the entered bits, and values
// of moderate size. Each writer here gives exactly formatField's text, made
// inline and with 64-bit integer arithmetic only, for the values it is meant
// for, and hands every other value to formatField.
#ifndef VORAN_REPORT_SMALL_FIELD_H_
#define VORAN_REPORT_SMALL_FIELD_H_

#include <bit>
#include <cstdint>
#include <cstring>

#include "report/fixed_form.h"
#include "report/format_number.h"

namespace voran {

// Below 2^24 every float's magnitude is m x 2^-s with 0 <= s, and its
// rounding is one shift; formatField handles the larger ones (where also
// the exponent form begins).
inline constexpr std::uint32_t kSmallMagnitudeBits = 0x4b800000u;  // 2^24

namespace small_field_detail {

// Every whole number below 1000 right-aligned in four places, "   0" to
// " 999": a state number, a decision and most entries are one copy.
struct FourPlaces {
  char text[1000][4];
};
constexpr FourPlaces fourPlaces() {
  FourPlaces table{};
  for (int n = 0; n < 1000; ++n) {
    table.text[n][0] = ' ';
    table.text[n][1] = n >= 100 ? static_cast<char>('0' + n / 100) : ' ';
    table.text[n][2] = n >= 10 ? static_cast<char>('0' + n / 10 % 10) : ' ';
    table.text[n][3] = static_cast<char>('0' + n % 10);
  }
  return table;
}
inline constexpr FourPlaces kFourPlaces = fourPlaces();

}  // namespace small_field_detail

// The field of the whole number n, formatField's text for
// static_cast<float>(n).
// REQUIRES: n <= 2^24; out has room for fieldLengthBound(field) characters.
inline int formatWholeField(const FieldMask& field, std::uint32_t n, char* out) {
  const int places = field.digitPositions;
  if (n < 1000 && places >= 3 && places <= 16) [[likely]] {
    const char* const text = small_field_detail::kFourPlaces.text[n];
    if (places == 3) {
      std::memcpy(out, text + 1, 3);
    } else {
      if (places > 4) std::memcpy(out, fixed_form::kSpaces, sizeof fixed_form::kSpaces);
      std::memcpy(out + places - 4, text, 4);
    }
    char* p = out + places;
    if (field.point) *p++ = '.';
    return static_cast<int>(p - out);
  }
  return fixed_form::writeFixed(field, false, n, out);
}

// formatField's text for any finite value.
// REQUIRES: value is finite; field.digitPositions >= 1; out has room for
// fieldLengthBound(field) characters.
inline int formatSmallField(const FieldMask& field, float value, char* out) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t magnitude = bits & 0x7fffffffu;
  if (magnitude >= kSmallMagnitudeBits) [[unlikely]] {
    return formatField(field, value, out);
  }
  // Rounded half away from zero: below one half (subnormals too) that is 0;
  // from there the float is m x 2^-s with the hidden bit in m and
  // 0 <= s <= 24, and m / 2^s + 1/2 is (2m + 2^s) / 2^(s + 1).
  constexpr std::uint32_t kHalfBits = 0x3f000000u;
  std::uint64_t n = 0;
  if (magnitude >= kHalfBits) {
    const std::uint64_t m = (magnitude & 0x7fffffu) | 0x800000u;
    const unsigned s = 150u - (magnitude >> 23);
    n = (2 * m + (std::uint64_t{1} << s)) >> (s + 1);
  }
  // Zero of either sign shows no sign; any other negative value does, also
  // when it rounds to 0.
  const bool negative = (bits >> 31) != 0 && magnitude != 0;
  if (!negative) return formatWholeField(field, static_cast<std::uint32_t>(n), out);
  return fixed_form::writeFixed(field, true, n, out);
}

}  // namespace voran

#endif  // VORAN_REPORT_SMALL_FIELD_H_
