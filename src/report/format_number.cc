#include "report/format_number.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "report/fixed_form.h"

namespace voran {

namespace {

using u64 = std::uint64_t;
// The compilers' 128-bit integer, outside ISO C++.
__extension__ typedef unsigned __int128 u128;

// Magnitudes below 10^19 are shown as integers; from there on the field
// switches to the exponent form, since a single-precision number can reach
// 3.4 x 10^38 and its digits past the 18th would all be zeros.
constexpr int kFixedFormMaxExponent = 19;

using fixed_form::decimalLength;
using fixed_form::kPowersOf10;
using fixed_form::writeDigitsBackwards;
using fixed_form::writeFixed;

constexpr u64 k10To18 = kPowersOf10[18];
constexpr u64 k10To19 = kPowersOf10[19];

// The float's magnitude as m x 2^exponent2, m < 2^24.
struct BinaryValue {
  std::uint32_t m;
  int exponent2;
};

constexpr std::uint32_t kMagnitudeBits = 0x7fffffffu;

BinaryValue binaryValue(std::uint32_t magnitudeBits) {
  const std::uint32_t biased = magnitudeBits >> 23;
  const std::uint32_t fraction = magnitudeBits & 0x7fffffu;
  // Subnormals share the smallest normal exponent, without the hidden bit.
  if (biased == 0) return BinaryValue{fraction, 1 - 150};
  return BinaryValue{fraction | 0x800000u, static_cast<int>(biased) - 150};
}

// Digit positions beyond the image, on either side, read as 0.
int imageDigit(const DecimalImage& image, int position) {
  return position >= 1 && position <= kImageDigits ? image.digits[position - 1] : 0;
}

// The rounded integer the fixed form shows for an image of exponent up to 19:
// the integer digits, the ones past the 18th read as 0, plus one when the
// first digit after them is 5 or more.
u64 fixedFormInteger(const DecimalImage& image) {
  u64 n = 0;
  for (int i = 1; i <= image.exponent; ++i) n = n * 10 + static_cast<u64>(imageDigit(image, i));
  if (imageDigit(image, image.exponent + 1) >= 5) ++n;
  return n;
}

// The report's masks always give an exponent of 10 to 39; a mask with more
// '#' than the number has digits would give a negative one.
char* writeExponent(char* p, int exponent) {
  *p++ = 'E';
  *p++ = exponent < 0 ? '-' : '+';
  const unsigned magnitude =
      exponent < 0 ? 0u - static_cast<unsigned>(exponent) : static_cast<unsigned>(exponent);
  const int count = magnitude < 10 ? 2 : decimalLength(magnitude);
  p += count;
  writeDigitsBackwards(magnitude, p);
  if (magnitude < 10) p[-2] = '0';
  return p;
}

int writeExponentForm(const FieldMask& field, const DecimalImage& image, char* out) {
  // A one-position mask leaves no room beside the minus sign; one digit
  // still keeps the field readable.
  int shown = field.digitPositions - (image.negative ? 1 : 0);
  if (shown < 1) shown = 1;
  int exponent = image.exponent;

  char* p = out;
  *p++ = '%';
  if (image.negative) *p++ = '-';
  char* const first = p;
  for (int i = 1; i <= shown; ++i) *p++ = static_cast<char>('0' + imageDigit(image, i));
  if (imageDigit(image, shown + 1) >= 5) {
    char* i = p;
    while (i > first && i[-1] == '9') *--i = '0';
    if (i > first) {
      ++i[-1];
    } else {
      // All shown digits were 9: they become 1 and zeros, one decade up.
      *first = '1';
      ++exponent;
    }
  }
  if (field.point) *p++ = '.';
  p = writeExponent(p, exponent - shown);
  return static_cast<int>(p - out);
}

// Out of line, so that the common path keeps few registers to save.
[[gnu::noinline]] int writeFromImage(const FieldMask& field, float value, char* out) {
  const DecimalImage image = decimalImage(value);
  if (image.exponent <= kFixedFormMaxExponent) {
    return writeFixed(field, image.negative, fixedFormInteger(image), out);
  }
  return writeExponentForm(field, image, out);
}

// Collects the leading decimal digits of an exact value, most significant
// first, and rounds them to kImageDigits.
class ImageBuilder {
 public:
  // Leading zeros are the caller's to skip: the first digit given is d1.
  void add(int digit) {
    if (count_ < kImageDigits) {
      image_.digits[count_] = static_cast<char>(digit);
    } else if (count_ == kImageDigits) {
      roundingDigit_ = digit;
    } else {
      sticky_ |= digit != 0;
    }
    ++count_;
  }
  bool full() const { return count_ > kImageDigits; }
  // Digits not given, past the rounding digit, that are not all zero.
  void addSticky(bool nonzero) { sticky_ |= nonzero; }

  // The exact value is 0.d1 d2 ... x 10^exponent.
  DecimalImage finish(bool negative, int exponent) {
    for (int i = count_; i < kImageDigits; ++i) image_.digits[i] = 0;
    image_.negative = negative;
    image_.exponent = exponent;
    const bool lastOdd = (image_.digits[kImageDigits - 1] & 1) != 0;
    if (roundingDigit_ > 5 || (roundingDigit_ == 5 && (sticky_ || lastOdd))) {
      int i = kImageDigits - 1;
      while (i >= 0 && image_.digits[i] == 9) image_.digits[i--] = 0;
      if (i >= 0) {
        ++image_.digits[i];
      } else {
        image_.digits[0] = 1;
        ++image_.exponent;
      }
    }
    return image_;
  }

 private:
  DecimalImage image_{};
  int count_ = 0;
  int roundingDigit_ = 0;
  bool sticky_ = false;
};

// Adds the digits of n, n > 0, and returns how many there were.
int addDigits(ImageBuilder& builder, u64 n) {
  char text[20];
  const int count = decimalLength(n);
  writeDigitsBackwards(n, text + count);
  for (int i = 0; i < count; ++i) builder.add(text[i] - '0');
  return count;
}

// An integer m x 2^exponent2 below 2^128: at most 39 digits, taken as three
// groups of 19.
DecimalImage integerImage(bool negative, u128 n) {
  ImageBuilder builder;
  const u64 low = static_cast<u64>(n % k10To19);
  const u128 upper = n / k10To19;
  const u64 middle = static_cast<u64>(upper % k10To19);
  const u64 high = static_cast<u64>(upper / k10To19);
  int length = 0;
  auto addGroup = [&](u64 group) {
    if (length == 0) {
      if (group != 0) length = addDigits(builder, group);
      return;
    }
    // A group after the first keeps its leading zeros.
    char text[19];
    for (int i = 18; i >= 0; --i) {
      text[i] = static_cast<char>('0' + group % 10);
      group /= 10;
    }
    for (const char c : text) builder.add(c - '0');
    length += 19;
  };
  addGroup(high);
  addGroup(middle);
  addGroup(low);
  return builder.finish(negative, length);
}

// A fraction F / 2^s with s > 0 held with its binary point at bit 188 of
// three 64-bit words: multiplying by 10 moves the next decimal digit into
// bits 188..191 of the top word.
class BinaryFraction {
 public:
  BinaryFraction(std::uint32_t numerator, int s) {
    const int shift = kPointBit - s;  // 39..187, numerator < 2^s.
    const int word = shift / 64;
    const int offset = shift % 64;
    words_[word] = static_cast<u64>(numerator) << offset;
    if (offset > 40 && word < 2) words_[word + 1] = static_cast<u64>(numerator) >> (64 - offset);
  }
  bool zero() const { return (words_[0] | words_[1] | words_[2]) == 0; }
  // The next digit after the point.
  int nextDigit() {
    u64 carry = 0;
    for (u64& w : words_) {
      const u128 product = static_cast<u128>(w) * 10 + carry;
      w = static_cast<u64>(product);
      carry = static_cast<u64>(product >> 64);
    }
    const int digit = static_cast<int>(words_[2] >> (kPointBit - 128));
    words_[2] &= (u64{1} << (kPointBit - 128)) - 1;
    return digit;
  }

 private:
  static constexpr int kPointBit = 188;
  u64 words_[3] = {0, 0, 0};
};

// m x 2^-s with s > 0: integer digits of m >> s, then the fraction's digits
// until the image and its rounding digit are complete or nothing is left.
DecimalImage fractionImage(bool negative, std::uint32_t m, int s) {
  ImageBuilder builder;
  const std::uint32_t integer = s < 32 ? m >> s : 0;
  const std::uint32_t numerator = s < 32 ? m & ((std::uint32_t{1} << s) - 1) : m;
  BinaryFraction fraction(numerator, s);
  int exponent = 0;
  if (integer != 0) {
    exponent = addDigits(builder, integer);
  } else {
    int digit = fraction.nextDigit();
    while (digit == 0) {
      --exponent;
      digit = fraction.nextDigit();
    }
    builder.add(digit);
  }
  while (!builder.full() && !fraction.zero()) builder.add(fraction.nextDigit());
  builder.addSticky(!fraction.zero());
  return builder.finish(negative, exponent);
}

}  // namespace

DecimalImage decimalImage(float value) {
  assert(std::isfinite(value));
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t magnitude = bits & kMagnitudeBits;
  if (magnitude == 0) return DecimalImage{false, {}, 1};
  const bool negative = (bits >> 31) != 0;
  const BinaryValue v = binaryValue(magnitude);
  if (v.exponent2 >= 0) return integerImage(negative, static_cast<u128>(v.m) << v.exponent2);
  return fractionImage(negative, v.m, -v.exponent2);
}

int formatField(const FieldMask& field, float value, char* out) {
  assert(std::isfinite(value));
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t magnitude = bits & kMagnitudeBits;
  // Zero of either sign shows no sign.
  const bool negative = (bits >> 31) != 0 && magnitude != 0;
  const BinaryValue v = binaryValue(magnitude);

  // Below 2^64 the magnitude rounded half away from zero is computed
  // directly. Below 10^18 that is the integer the image gives, too: the
  // image's 18 digits hold every integer digit and the first fraction digit,
  // and its rounding at the 18th digit, by at most half a unit of that digit,
  // cannot carry a fraction below one half up to .5: a float of at least 1
  // that is not a half is at least 2^-24 of its magnitude away from the
  // nearest half, far more than that half unit; one below 1 is either below
  // 0.1, where a carry makes the first digit at most 1, or at most
  // 0.5 - 2^-25. A rounding up to the next integer gives that integer both
  // ways. Every float was compared with the image rule once, to be sure.
  if (v.exponent2 <= 40) {
    u64 n;
    if (v.exponent2 >= 0) {
      n = static_cast<u64>(v.m) << v.exponent2;
    } else {
      const int s = -v.exponent2;
      // m < 2^24: from s = 25 on the fraction is below a half.
      n = s <= 24 ? (static_cast<u64>(v.m) + (u64{1} << (s - 1))) >> s : 0;
    }
    if (n < k10To18) return writeFixed(field, negative, n, out);
    // 19 digits: the image rounds the last one away, to even on a tie.
    if (n < k10To19) {
      u64 tens = n / 10;
      const u64 last = n % 10;
      if (last > 5 || (last == 5 && (tens & 1) != 0)) ++tens;
      if (tens < k10To19 / 10) return writeFixed(field, negative, tens * 10, out);
    }
  }
  return writeFromImage(field, value, out);
}

std::string formatNumber(std::string_view mask, float value) {
  const FieldMask field = parseFieldMask(mask);
  if (field.digitPositions <= kShortFieldDigitPositions) {
    char text[kShortFieldBufferSize];
    return std::string(text, static_cast<std::size_t>(formatField(field, value, text)));
  }
  std::string text(static_cast<std::size_t>(fieldLengthBound(field)), '\0');
  text.resize(static_cast<std::size_t>(formatField(field, value, text.data())));
  return text;
}

}  // namespace voran
