// The fast field formatter against the reference one, which reads the exact
// value's digits from the C library: the same image and the same text for
// millions of floats, drawn where a mistake would show: every bit pattern,
// halves and integers, powers of ten, the width of each field, the switch to
// the exponent form, subnormals, the largest floats and the exact ties at
// the 18th digit.
//
// DISABLED_EveryFiniteFloat does the same for all 2^32 bit patterns and the
// report's masks:
//   build/voran_tests --gtest_also_run_disabled_tests
//       --gtest_filter='FormatReferenceTest.DISABLED_EveryFiniteFloat'
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "report/format_number.h"
#include "support/every_finite_float.h"
#include "support/reference_format.h"

namespace voran {
namespace {

using testing::referenceDecimalImage;
using testing::referenceFormatImage;
using testing::referenceParseFieldMask;

// The report's masks.
constexpr const char* kReportMasks[] = {"####", "##########.", "###", "#####", "##"};
// And others at the edges: one position, a point after two, wider than any
// integer form, and wide enough for a negative exponent of three digits.
const std::string kOtherMasks[] = {"#", "##.", "###############", std::string(125, '#') + "."};

std::vector<std::string> allMasks() {
  std::vector<std::string> masks(std::begin(kReportMasks), std::end(kReportMasks));
  masks.insert(masks.end(), std::begin(kOtherMasks), std::end(kOtherMasks));
  return masks;
}

std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }
float fromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }
bool finiteBits(std::uint32_t bits) { return (bits & 0x7f800000u) != 0x7f800000u; }

std::string imageText(const DecimalImage& image) {
  std::string text = image.negative ? "-0." : "0.";
  for (const char d : image.digits) text += static_cast<char>('0' + d);
  return text + "E" + std::to_string(image.exponent);
}

std::string hexBits(float value) {
  std::ostringstream text;
  text << "0x" << std::hex << bitsOf(value) << " (" << std::hexfloat << value << ")";
  return text.str();
}

// Compares one value in every mask and returns a description of the first
// difference, or "" when there is none.
class Comparison {
 public:
  // checkStrings: also compare the string wrapper, formatNumber.
  Comparison(const std::vector<std::string>& masks, bool checkStrings)
      : checkStrings_(checkStrings) {
    for (const std::string& mask : masks) {
      const FieldMask field = parseFieldMask(mask);
      fields_.push_back(Field{mask, field, referenceParseFieldMask(mask),
                              static_cast<std::size_t>(fieldLengthBound(field))});
    }
  }

  std::string difference(float value) {
    const DecimalImage reference = referenceDecimalImage(value);
    const DecimalImage image = decimalImage(value);
    if (imageText(image) != imageText(reference)) {
      return hexBits(value) + ": image " + imageText(image) + ", reference " + imageText(reference);
    }
    for (const Field& f : fields_) {
      // Bytes past the bound must stay as they were.
      buffer_.assign(f.bound + kGuard, kUnwritten);
      const int length = formatField(f.field, value, buffer_.data());
      const std::string expected = referenceFormatImage(f.referenceField, reference);
      const std::string text(buffer_.data(), static_cast<std::size_t>(std::max(length, 0)));
      const bool guardIntact = std::all_of(buffer_.begin() + static_cast<std::ptrdiff_t>(f.bound),
                                           buffer_.end(), [](char c) { return c == kUnwritten; });
      if (text != expected || !guardIntact) {
        return hexBits(value) + " mask \"" + f.mask + "\": \"" + text + "\", reference \"" +
               expected + "\"" + (guardIntact ? "" : ", written past the bound");
      }
      if (checkStrings_ && formatNumber(f.mask, value) != text) {
        return hexBits(value) + " mask \"" + f.mask + "\": formatNumber \"" +
               formatNumber(f.mask, value) + "\", formatField \"" + text + "\"";
      }
    }
    return "";
  }

 private:
  static constexpr std::size_t kGuard = 8;
  static constexpr char kUnwritten = '\x7f';
  struct Field {
    std::string mask;
    FieldMask field;
    FieldMask referenceField;
    std::size_t bound;
  };
  bool checkStrings_;
  std::vector<Field> fields_;
  std::vector<char> buffer_;
};

// Floats near one: `value` and `spread` neighbours on either side, both signs.
void addNeighbours(std::vector<float>& values, float value, int spread) {
  const std::uint32_t magnitude = bitsOf(std::fabs(value));
  for (int step = -spread; step <= spread; ++step) {
    const std::int64_t bits = static_cast<std::int64_t>(magnitude) + step;
    if (bits < 0 || !finiteBits(static_cast<std::uint32_t>(bits))) continue;
    const float neighbour = fromBits(static_cast<std::uint32_t>(bits));
    values.push_back(neighbour);
    values.push_back(-neighbour);
  }
}

using Generator = std::function<std::vector<float>(std::mt19937_64&)>;

struct Category {
  const char* name;
  Generator generate;
};

std::vector<float> uniformBits(std::mt19937_64& random) {
  std::vector<float> values;
  while (values.size() < 1'500'000) {
    const auto bits = static_cast<std::uint32_t>(random());
    if (finiteBits(bits)) values.push_back(fromBits(bits));
  }
  return values;
}

// Integers and halves from 0 to 2^24, log-uniform so that small ones are
// many, and a few floats to each side.
std::vector<float> integersAndHalves(std::mt19937_64& random) {
  std::vector<float> values;
  std::uniform_real_distribution<double> logMagnitude(0, 24 * std::log(2.0));
  for (int i = 0; i < 60'000; ++i) {
    const double integer = std::floor(std::exp(logMagnitude(random)));
    addNeighbours(values, static_cast<float>(integer), 2);
    addNeighbours(values, static_cast<float>(integer + 0.5), 2);
  }
  return values;
}

// 10^k for every k a float reaches and, where a field can end, 10^k - 1/2.
std::vector<float> powersOfTen(std::mt19937_64&) {
  std::vector<float> values;
  double power = 1e-45;
  for (int k = -45; k <= 38; ++k, power *= 10) {
    addNeighbours(values, static_cast<float>(power), 64);
    if (k >= 0) addNeighbours(values, static_cast<float>(power - 0.5), 64);
  }
  return values;
}

// Around 10^19, where the fixed form gives way to the exponent form, and
// the largest floats.
std::vector<float> formSwitchAndLargest(std::mt19937_64&) {
  std::vector<float> values;
  addNeighbours(values, 1e19f, 5000);
  addNeighbours(values, std::numeric_limits<float>::max(), 5000);
  values.push_back(0.0f);
  values.push_back(-0.0f);
  return values;
}

std::vector<float> subnormals(std::mt19937_64& random) {
  std::vector<float> values;
  for (int i = 0; i < 200'000; ++i) {
    const auto fraction = static_cast<std::uint32_t>(random()) & 0x7fffffu;
    values.push_back(fromBits(fraction));
    values.push_back(-fromBits(fraction));
  }
  for (std::uint32_t bits = 0; bits < 2000; ++bits) values.push_back(fromBits(bits));
  return values;
}

// The floats whose exact value has 19 significant digits ending in 5: a tie
// for the 18-digit image. They are m x 2^-f with m odd, 16 <= f <= 27 and
// 10^18 <= m x 5^f < 10^19, the value's digits being those of m x 5^f.
struct Tie {
  float value;
  DecimalImage image;  // Rounded to the even 18th digit, worked out here.
  bool roundedUp;      // The 18th digit was odd.
};

std::vector<Tie> exactTies(std::mt19937_64& random, int perExponent) {
  std::vector<Tie> ties;
  std::uint64_t fivePower = 1;
  for (int f = 1; f <= 27; ++f) {
    fivePower *= 5;
    if (f < 16) continue;
    const std::uint64_t low = (1'000'000'000'000'000'000ull + fivePower - 1) / fivePower;
    const std::uint64_t high =
        std::min<std::uint64_t>((10'000'000'000'000'000'000ull - 1) / fivePower, (1u << 24) - 1);
    std::uniform_int_distribution<std::uint64_t> pick(low, high);
    for (int i = 0; i < perExponent; ++i) {
      const std::uint64_t m = pick(random) | 1;
      if (m > high) continue;
      const std::uint64_t digits = m * fivePower;  // Ends in 5.
      std::uint64_t rounded = digits / 10;
      const bool up = (rounded & 1) != 0;
      rounded += up ? 1 : 0;
      DecimalImage image{false, {}, 19 - f};
      if (rounded == 1'000'000'000'000'000'000ull) {
        rounded /= 10;
        ++image.exponent;
      }
      for (int d = kImageDigits - 1; d >= 0; --d, rounded /= 10) {
        image.digits[d] = static_cast<char>(rounded % 10);
      }
      ties.push_back(Tie{std::ldexp(static_cast<float>(m), -f), image, up});
    }
  }
  return ties;
}

std::vector<float> tieValues(std::mt19937_64& random) {
  std::vector<float> values;
  for (const Tie& tie : exactTies(random, 20'000)) {
    values.push_back(tie.value);
    values.push_back(-tie.value);
  }
  return values;
}

TEST(FormatReferenceTest, SameImageAndTextAsTheReference) {
  const Category kCategories[] = {
      {"uniform over bit patterns", uniformBits},
      {"integers and halves", integersAndHalves},
      {"powers of ten and field widths", powersOfTen},
      {"exponent form switch and largest floats", formSwitchAndLargest},
      {"subnormals", subnormals},
      {"exact ties at the 18th digit", tieValues},
  };
  Comparison comparison(allMasks(), true);
  std::mt19937_64 random(20240611);
  for (const Category& category : kCategories) {
    SCOPED_TRACE(category.name);
    const std::vector<float> values = category.generate(random);
    ASSERT_FALSE(values.empty());
    int differences = 0;
    for (const float value : values) {
      const std::string difference = comparison.difference(value);
      if (difference.empty()) continue;
      if (++differences <= 10) ADD_FAILURE() << difference;
    }
    EXPECT_EQ(differences, 0) << "of " << values.size() << " values";
  }
}

// The ties checked against digits worked out in integers, independently of
// both formatters; both parities of the 18th digit occur.
TEST(FormatReferenceTest, ExactTiesRoundToTheEvenDigit) {
  std::mt19937_64 random(7);
  const std::vector<Tie> ties = exactTies(random, 2000);
  int roundedUp = 0;
  int roundedDown = 0;
  for (const Tie& tie : ties) {
    const DecimalImage image = decimalImage(tie.value);
    ASSERT_EQ(imageText(image), imageText(tie.image)) << hexBits(tie.value);
    ASSERT_EQ(imageText(referenceDecimalImage(tie.value)), imageText(tie.image))
        << hexBits(tie.value);
    ++(tie.roundedUp ? roundedUp : roundedDown);
  }
  EXPECT_GT(roundedUp, 0);
  EXPECT_GT(roundedDown, 0);
}

TEST(FormatReferenceTest, DISABLED_EveryFiniteFloat) {
  const std::vector<std::string> masks(std::begin(kReportMasks), std::end(kReportMasks));
  const testing::EveryFloatResult result = testing::onEveryFiniteFloat([&] {
    return [comparison = Comparison(masks, false)](float value,
                                                   std::vector<std::string>& found) mutable {
      std::string difference = comparison.difference(value);
      if (!difference.empty()) found.push_back(std::move(difference));
    };
  });
  std::cout << "checked " << result.checked << " finite floats in " << masks.size() << " masks on "
            << result.threads << " threads in " << result.seconds << " s, " << result.differences
            << " differences\n";
  for (const std::string& d : result.firstDifferences) ADD_FAILURE() << d;
  EXPECT_EQ(result.checked, testing::kFiniteFloats);
  EXPECT_EQ(result.differences, 0u);
}

}  // namespace
}  // namespace voran
