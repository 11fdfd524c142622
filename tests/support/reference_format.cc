/*
 * Turns a mask and a float into a text field in two steps. The value becomes a sign, a row of
 * decimal digits and an exponent, read as 0.dddd x 10^exponent; the exponent then picks the
 * integer form or the exponent form. Both forms round half up on the first digit they leave out,
 * looking at that digit alone, and put '%' in front when the plain number is not shown within its
 * positions.
 */
#include "support/reference_format.h"

#include <cassert>
#include <cmath>
#include <cstdio>

namespace voran::testing {

namespace {

// Magnitudes below 10^19 are shown as integers; from there on the field
// switches to the exponent form.
constexpr int kFixedFormMaxExponent = 19;

// Digit positions beyond the image, on either side, read as 0.
int imageDigit(const DecimalImage& image, int position) {
  return position >= 1 && position <= kImageDigits ? image.digits[position - 1] : 0;
}

void appendExponent(std::string& text, int exponent) {
  text += 'E';
  text += exponent < 0 ? '-' : '+';
  // Negating as unsigned keeps even the smallest int from overflowing.
  unsigned magnitude =
      exponent < 0 ? 0u - static_cast<unsigned>(exponent) : static_cast<unsigned>(exponent);
  char reversed[12];
  int count = 0;
  // Runs at least twice, so 5 gives E+05 and 0 gives E+00.
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0 || count < 2);
  while (count > 0) text += reversed[--count];
}

std::string fixedForm(const FieldMask& field, const DecimalImage& image) {
  const int available = field.digitPositions - (image.negative ? 1 : 0);
  const int integerDigits = image.exponent > 0 ? image.exponent : 0;

  // Slot 0 stays 0 unless rounding carries out of the first digit.
  char digits[kFixedFormMaxExponent + 1];
  digits[0] = 0;
  // The exponent is at most 19 here, so the last index is 19, the end of the buffer.
  for (int i = 1; i <= integerDigits; ++i) digits[i] = static_cast<char>(imageDigit(image, i));
  // For 0.5 (exponent 0) this is digit 1, a 5, and the result is 1. For 0.05 (exponent -1) it is
  // position 0, which reads as 0, and the result is 0.
  if (imageDigit(image, image.exponent + 1) >= 5) {
    // 9.96 under "##" keeps the digit 9 and carries: slot 1 becomes 0, slot 0 becomes 1, and the
    // field reads 10. The 0 in slot 0 also ends the loop.
    int i = integerDigits;
    while (digits[i] == 9) digits[i--] = 0;
    ++digits[i];
  }
  // Stops at the last digit at the latest, so a zero still shows one 0.
  int first = 0;
  while (first < integerDigits && digits[first] == 0) ++first;
  const int count = integerDigits - first + 1;

  const bool fits = count <= available;
  std::string text;
  text.reserve(static_cast<std::size_t>(fits ? field.width() : count + 3));
  if (fits) {
    text.append(static_cast<std::size_t>(available - count), ' ');
  } else {
    // A number too wide is written whole after the '%', not cut: 123 under "##" gives %123.
    text += '%';
  }
  if (image.negative) text += '-';
  for (int i = first; i <= integerDigits; ++i) text += static_cast<char>('0' + digits[i]);
  if (field.point) text += '.';
  return text;
}

std::string exponentForm(const FieldMask& field, const DecimalImage& image) {
  int shown = field.digitPositions - (image.negative ? 1 : 0);
  if (shown < 1) shown = 1;
  int exponent = image.exponent;

  std::string text;
  text.reserve(static_cast<std::size_t>(shown + 8));
  text += '%';
  if (image.negative) text += '-';
  const std::size_t first = text.size();
  for (int i = 1; i <= shown; ++i) text += static_cast<char>('0' + imageDigit(image, i));
  if (imageDigit(image, shown + 1) >= 5) {
    std::size_t i = text.size();
    while (i > first && text[i - 1] == '9') text[--i] = '0';
    if (i > first) {
      ++text[i - 1];
    } else {
      // All shown digits were 9 and are now 0. 9.96 x 10^20 under "##" turns 99 into 10 and the
      // exponent from 21 to 22, giving %10E+20.
      text[first] = '1';
      ++exponent;
    }
  }
  if (field.point) text += '.';
  // The shown digits stand as an integer, so the exponent drops by their count.
  appendExponent(text, exponent - shown);
  return text;
}

}  // namespace

FieldMask referenceParseFieldMask(std::string_view mask) {
  std::size_t hashes = 0;
  while (hashes < mask.size() && mask[hashes] == '#') ++hashes;
  // Only a point right after the leading hashes counts; the rest of the mask is ignored.
  const bool point = hashes < mask.size() && mask[hashes] == '.';
  return FieldMask{static_cast<int>(hashes), point};
}

DecimalImage referenceDecimalImage(float value) {
  assert(std::isfinite(value));
  DecimalImage image{false, {}, 1};
  // Negative zero also returns here, and so gets no minus sign.
  if (value == 0) return image;

  // A double holds every float exactly, and "%.17e" prints 18 significant
  // digits correctly rounded from the exact binary value:
  // "[-]d.ddddddddddddddddde[+-]xx".
  char text[32];
  std::snprintf(text, sizeof text, "%.17e", static_cast<double>(value));
  const char* p = text;
  if (*p == '-') {
    image.negative = true;
    ++p;
  }
  image.digits[0] = static_cast<char>(*p++ - '0');
  ++p;  // The decimal point.
  for (int i = 1; i < kImageDigits; ++i) image.digits[i] = static_cast<char>(*p++ - '0');
  ++p;  // The 'e'.
  // "%e" writes a sign for either direction, so one character is consumed in both cases.
  const bool negativeExponent = *p++ == '-';
  int exponent = 0;
  while (*p != '\0') exponent = exponent * 10 + (*p++ - '0');
  // d.ddd x 10^x is 0.dddd x 10^(x+1).
  image.exponent = (negativeExponent ? -exponent : exponent) + 1;
  return image;
}

std::string referenceFormatImage(const FieldMask& field, const DecimalImage& image) {
  return image.exponent <= kFixedFormMaxExponent ? fixedForm(field, image)
                                                 : exponentForm(field, image);
}

std::string referenceFormatNumber(std::string_view mask, float value) {
  return referenceFormatImage(referenceParseFieldMask(mask), referenceDecimalImage(value));
}

}  // namespace voran::testing
