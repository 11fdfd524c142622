// Numeric fields of the report. A field mask of '#' characters, optionally
// followed by '.', gives a field of fixed width; a single-precision number
// becomes that field's text, rounded to an integer and right-aligned. A
// number that does not fit is never cut: it takes a longer overflow form
// marked by '%', so the rest of the line moves right.
//
// The report writes one field per number of every row, so the field is made
// straight into the caller's buffer from a mask parsed once, with integer
// arithmetic on the float's bits and no conversion by the C library.
#ifndef VORAN_REPORT_FORMAT_NUMBER_H_
#define VORAN_REPORT_FORMAT_NUMBER_H_

#include <string>
#include <string_view>

namespace voran {

struct FieldMask {
  int digitPositions;  // The number of '#'.
  bool point;          // The mask ends with '.'.
  constexpr int width() const { return digitPositions + (point ? 1 : 0); }
};

// Reads the field from the first character of the mask; anything after the
// '#' run and its optional '.' is ignored. Usable for a constant:
//   constexpr FieldMask kValueField = parseFieldMask("##########.");
// REQUIRES: mask starts with '#'.
constexpr FieldMask parseFieldMask(std::string_view mask) {
  std::size_t hashes = 0;
  while (hashes < mask.size() && mask[hashes] == '#') ++hashes;
  const bool point = hashes < mask.size() && mask[hashes] == '.';
  return FieldMask{static_cast<int>(hashes), point};
}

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

// Rounds the exact value of `value` to nearest at the 18th digit, an exact
// tie to the even 18th digit.
// REQUIRES: value is finite.
DecimalImage decimalImage(float value);

// The most characters formatField writes for a field of this mask. The
// longest texts are the overflow forms: '%', '-', the 19 digits of a number
// just below 10^19 and the point; or '%', the digits a mask shows in the
// exponent form, the point, and "E+xx" (three exponent digits only for masks
// of more than 119 '#').
constexpr int fieldLengthBound(const FieldMask& field) {
  const int point = field.point ? 1 : 0;
  const int fixedOverflow = 1 + 1 + 19;
  const int signAndDigits = field.digitPositions > 2 ? field.digitPositions : 2;
  const int largestExponent = field.digitPositions - 20 > 39 ? field.digitPositions - 20 : 39;
  int exponentDigits = 0;
  for (int e = largestExponent; e != 0; e /= 10) ++exponentDigits;
  const int exponentForm = 1 + signAndDigits + 2 + exponentDigits;
  const int longest = field.digitPositions > fixedOverflow ? field.digitPositions : fixedOverflow;
  return point + (exponentForm > longest ? exponentForm : longest);
}

// A buffer of kShortFieldBufferSize characters holds the field of every
// mask of up to kShortFieldDigitPositions '#', the report's among them.
inline constexpr int kShortFieldDigitPositions = 18;
inline constexpr int kShortFieldBufferSize =
    fieldLengthBound(FieldMask{kShortFieldDigitPositions, true});

// Writes the field's text to out[0..n) and returns n: exactly width()
// characters when the rounded number fits, more in the overflow forms ("%"
// followed by all the digits, or "%", the leading digits and an "E+xx"
// exponent for magnitudes of 10^19 and more). No terminating '\0'.
// REQUIRES: value is finite; field.digitPositions >= 1; out has room for
// fieldLengthBound(field) characters.
int formatField(const FieldMask& field, float value, char* out);

// The same text as a string, for a mask given as text.
// REQUIRES: value is finite; mask as for parseFieldMask.
std::string formatNumber(std::string_view mask, float value);

}  // namespace voran

#endif  // VORAN_REPORT_FORMAT_NUMBER_H_
