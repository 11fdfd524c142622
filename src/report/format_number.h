// Numeric fields of the report. A field mask of '#' characters, optionally
// followed by '.', gives a field of fixed width; formatNumber turns a
// single-precision number into that field's text, rounded to an integer and
// right-aligned. A number that does not fit is never cut: it takes a longer
// overflow form marked by '%', so the rest of the line moves right.
#ifndef VORAN_REPORT_FORMAT_NUMBER_H_
#define VORAN_REPORT_FORMAT_NUMBER_H_

#include <string>
#include <string_view>

namespace voran {

struct FieldMask {
  int digitPositions;  // The number of '#'.
  bool point;          // The mask ends with '.'.
  int width() const { return digitPositions + (point ? 1 : 0); }
};

// Reads the field from the first character of the mask; anything after the
// '#' run and its optional '.' is ignored.
// REQUIRES: mask starts with '#'.
FieldMask parseFieldMask(std::string_view mask);

// Eighteen digits cover every integer digit of a magnitude below 10^17 and
// the digit after them that decides the rounding, so a field never shows a
// digit that the stored value does not have.
constexpr int kImageDigits = 18;

// magnitude = 0.d1 d2 ... d18 x 10^exponent, d1 != 0 for a nonzero number.
// Zero of either sign is: not negative, all digits 0, exponent 1.
struct DecimalImage {
  bool negative;
  char digits[kImageDigits];  // Digit values 0..9, not characters.
  int exponent;
};

// Rounds the exact value of `value` to nearest at the 18th digit.
// REQUIRES: value is finite.
DecimalImage decimalImage(float value);

// The field's text: exactly width() characters when the rounded number fits,
// more in the overflow forms ("%" followed by all the digits, or "%", the
// leading digits and an "E+xx" exponent for magnitudes of 10^19 and more).
// REQUIRES: value is finite; mask as for parseFieldMask.
std::string formatNumber(std::string_view mask, float value);

}  // namespace voran

#endif  // VORAN_REPORT_FORMAT_NUMBER_H_
