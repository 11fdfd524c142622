#include "input/number_text.h"

#include <cstdint>

namespace voran {

namespace {

// Significant digits beyond this many are dropped (they still count as digit
// positions); 10^18 - 1 fits the 64-bit significand exactly.
constexpr int kMaxSignificantDigits = 18;
constexpr int kExponentCap = 9999;
// Beyond these decimal exponents the value is out of the extended range.
constexpr int kDecimalOverflow = 4933;

// 2^127, the value a decimal exponent beyond the extended range gives.
constexpr Ext kOverflowValue = Extended::powerOfTwo(127);

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

int digitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 99;
}

Ext convertRadix(std::string_view text, std::size_t& numberLength) {
  // text[0] is the ampersand.
  numberLength = 0;
  std::size_t pos = 1;
  int base = 8;
  if (pos < text.size()) {
    switch (text[pos]) {
      case 'H':
      case 'h':
        base = 16;
        ++pos;
        break;
      case 'O':
      case 'o':
      case 'Q':
      case 'q':
        base = 8;
        ++pos;
        break;
      case 'B':
      case 'b':
        base = 2;
        ++pos;
        break;
      default:
        break;  // base 8, and this byte is the first digit
    }
  }
  std::uint32_t value = 0;
  int digits = 0;
  for (; pos < text.size(); ++pos) {
    const int digit = digitValue(static_cast<unsigned char>(text[pos]));
    if (digit >= base) break;
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    ++digits;
    if (value > 0xFFFF) return 0;  // beyond 16 bits
  }
  if (digits == 0) return 0;
  numberLength = pos;
  return static_cast<Ext>(static_cast<std::int16_t>(static_cast<std::uint16_t>(value)));
}

}  // namespace

Ext powerOfTen(int exponent) {
  if (exponent == 0) return 1;
  int bit = 30;
  while (((exponent >> bit) & 1) == 0) --bit;
  Ext result = 10;
  for (--bit; bit >= 0; --bit) {
    result = result * result;
    if ((exponent >> bit) & 1) result = result * 10;
  }
  return result;
}

Ext convertNumberText(std::string_view text, std::size_t* numberLength) {
  std::size_t unusedLength = 0;
  std::size_t& length = numberLength != nullptr ? *numberLength : unusedLength;
  if (!text.empty() && text[0] == '&') return convertRadix(text, length);

  std::size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }

  std::uint64_t mantissa = 0;  // M: the first 18 significant digits
  int significant = 0;         // D
  int beforePoint = 0;         // P while no point has been seen
  int zerosAfterPoint = 0;     // zeros between the point and the first significant digit
  bool anyDigit = false;
  bool point = false;
  for (; pos < text.size(); ++pos) {
    const unsigned char c = static_cast<unsigned char>(text[pos]);
    if (c == '.') {
      if (point) break;
      point = true;
      continue;
    }
    if (!isDigit(c)) break;
    anyDigit = true;
    if (significant == 0 && c == '0') {
      if (point) ++zerosAfterPoint;
      continue;  // a leading zero is not significant
    }
    if (significant < kMaxSignificantDigits) mantissa = mantissa * 10 + (c - '0');
    ++significant;
    if (!point) ++beforePoint;
  }
  // P counts the significant digits in front of the point; when the point
  // comes before the first significant digit, minus the zeros between them.
  const int digitPositions = (point && beforePoint == 0) ? -zerosAfterPoint : beforePoint;
  length = anyDigit ? pos : 0;

  int exponent = 0;  // X, capped at 9999
  if (pos < text.size() &&
      (text[pos] == 'E' || text[pos] == 'e' || text[pos] == 'D' || text[pos] == 'd')) {
    ++pos;
    bool exponentNegative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
      exponentNegative = text[pos] == '-';
      ++pos;
    }
    for (; pos < text.size() && isDigit(static_cast<unsigned char>(text[pos])); ++pos) {
      exponent = exponent * 10 + (text[pos] - '0');
      if (exponent > kExponentCap) exponent = kExponentCap;
      if (anyDigit) length = pos + 1;
    }
    if (exponentNegative) exponent = -exponent;
  }

  if (!anyDigit) return negative ? -Ext(0) : Ext(0);
  if (significant == 0) return 0;
  const int scale = digitPositions + exponent;
  if (scale >= kDecimalOverflow) return negative ? -kOverflowValue : kOverflowValue;
  if (scale <= -kDecimalOverflow) return 0;
  const int shift =
      scale - (significant < kMaxSignificantDigits ? significant : kMaxSignificantDigits);
  const Ext m = static_cast<Ext>(mantissa);
  // One multiplication or division by the power of ten; a power beyond the
  // extended range divides to 0, far below anything a float can hold.
  const Ext magnitude = shift >= 0 ? m * powerOfTen(shift) : m / powerOfTen(-shift);
  return negative ? -magnitude : magnitude;
}

}  // namespace voran
