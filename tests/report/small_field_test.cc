// The inline writers of a state row's numeric fields against the reference
// formatter, for every class of value they take themselves and at the
// boundaries where they hand a value to formatField: whole numbers below
// and above 1000 (the table of small numbers), halves and their neighbours
// (the rounding), negative values and negative zero (the sign), values that
// round to 0, and values around 2^24.
#include "report/small_field.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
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

// The row's masks, and others at the edges of the writers' paths: one and
// two positions (no table), a point after three, and sixteen and seventeen
// positions (the widest blank run copied at once, and one past it).
const std::vector<std::string> kMasks = {"####",
                                         "##########.",
                                         "###",
                                         "#####",
                                         "##",
                                         "#",
                                         "###.",
                                         std::string(16, '#'),
                                         std::string(17, '#') + "."};

std::string describe(float value) {
  std::ostringstream text;
  text << std::hexfloat << value << " (0x" << std::hex << std::bit_cast<std::uint32_t>(value)
       << ")";
  return text.str();
}

// Each value and its negative, with two floats to either side of both.
void addAround(std::vector<float>& values, float value) {
  float below = value;
  float above = value;
  for (int step = 0; step < 2; ++step) {
    below = std::nextafter(below, -INFINITY);
    above = std::nextafter(above, INFINITY);
  }
  for (float v = below; v <= above; v = std::nextafter(v, INFINITY)) {
    values.push_back(v);
    values.push_back(-v);
  }
}

struct ValueClass {
  const char* name;
  std::function<std::vector<float>()> values;
};

const ValueClass kValueClasses[] = {
    {"every whole number up to 20000, and its neighbours",
     [] {
       std::vector<float> values;
       for (int n = 0; n <= 20000; ++n) addAround(values, static_cast<float>(n));
       return values;
     }},
    {"halves up to 5000, and their neighbours",
     [] {
       std::vector<float> values;
       for (int n = 0; n <= 5000; ++n) addAround(values, static_cast<float>(n) + 0.5f);
       return values;
     }},
    {"values that round to 0, negative zero, subnormals",
     [] {
       std::vector<float> values = {0.0f, -0.0f, 1e-45f, -1e-45f, 1e-38f, 0.1f, 0.25f};
       addAround(values, 0.5f);
       return values;
     }},
    {"whole numbers and halves near 2^22, 2^23 and 2^24, where the shift ends",
     [] {
       std::vector<float> values;
       for (const float edge : {4194304.0f, 8388608.0f, 16777216.0f}) {
         for (int k = -40; k <= 40; ++k) {
           addAround(values, edge + static_cast<float>(k));
           addAround(values, edge + static_cast<float>(k) + 0.5f);
         }
       }
       return values;
     }},
    {"larger values, handed to formatField",
     [] {
       std::vector<float> values;
       for (const float value : {3.0e7f, 1e9f, 9999999999.5f, 1e10f, 1e19f, 3.4e38f}) {
         addAround(values, value);
       }
       return values;
     }},
    {"random bit patterns below 2^24",
     [] {
       std::vector<float> values;
       std::mt19937 random(20240611);
       while (values.size() < 200'000) {
         const std::uint32_t bits = random();
         if ((bits & 0x7fffffffu) < kSmallMagnitudeBits)
           values.push_back(std::bit_cast<float>(bits));
       }
       return values;
     }},
};

TEST(SmallFieldTest, SmallFieldIsTheReferenceText) {
  for (const ValueClass& valueClass : kValueClasses) {
    SCOPED_TRACE(valueClass.name);
    int differences = 0;
    for (const float value : valueClass.values()) {
      const DecimalImage image = referenceDecimalImage(value);
      for (const std::string& mask : kMasks) {
        const FieldMask field = parseFieldMask(mask);
        std::string text(static_cast<std::size_t>(fieldLengthBound(field)), '\x7f');
        text.resize(static_cast<std::size_t>(formatSmallField(field, value, text.data())));
        const std::string expected = referenceFormatImage(referenceParseFieldMask(mask), image);
        if (text != expected && ++differences <= 10) {
          ADD_FAILURE() << describe(value) << " mask \"" << mask << "\": \"" << text
                        << "\", reference \"" << expected << "\"";
        }
      }
    }
    EXPECT_EQ(differences, 0);
  }
}

// Whole numbers up to 2^24, which a float holds exactly: every one up to
// 20000, then a sample, and the last ones.
TEST(SmallFieldTest, WholeFieldIsTheReferenceTextOfTheNumber) {
  std::vector<std::uint32_t> numbers;
  for (std::uint32_t n = 0; n <= 20000; ++n) numbers.push_back(n);
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) numbers.push_back(random() % (1u << 24));
  for (std::uint32_t n = (1u << 24) - 20; n <= (1u << 24); ++n) numbers.push_back(n);
  int differences = 0;
  for (const std::uint32_t n : numbers) {
    const float value = static_cast<float>(n);
    const DecimalImage image = referenceDecimalImage(value);
    for (const std::string& mask : kMasks) {
      const FieldMask field = parseFieldMask(mask);
      std::string text(static_cast<std::size_t>(fieldLengthBound(field)), '\x7f');
      text.resize(static_cast<std::size_t>(formatWholeField(field, n, text.data())));
      const std::string expected = referenceFormatImage(referenceParseFieldMask(mask), image);
      if (text != expected && ++differences <= 10) {
        ADD_FAILURE() << n << " mask \"" << mask << "\": \"" << text << "\", reference \""
                      << expected << "\"";
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

// Run by hand, once, for every finite float and each of the row's masks:
// formatSmallField gives formatField's text, which was itself compared with
// the reference on every finite float (FormatReferenceTest).
//   build/dev/voran_tests --gtest_also_run_disabled_tests
//       --gtest_filter='SmallFieldTest.DISABLED_EveryFiniteFloatIsFormatFieldsText'
TEST(SmallFieldTest, DISABLED_EveryFiniteFloatIsFormatFieldsText) {
  const FieldMask masks[] = {parseFieldMask("####"), parseFieldMask("##########."),
                             parseFieldMask("###"), parseFieldMask("#####"), parseFieldMask("##")};
  const testing::EveryFloatResult result = testing::onEveryFiniteFloat([&] {
    return [&masks](float value, std::vector<std::string>& found) {
      char quick[kShortFieldBufferSize];
      char general[kShortFieldBufferSize];
      for (const FieldMask& mask : masks) {
        const int a = formatSmallField(mask, value, quick);
        const int b = formatField(mask, value, general);
        if (a == b && std::memcmp(quick, general, static_cast<std::size_t>(a)) == 0) continue;
        found.push_back(describe(value) + ": \"" + std::string(quick, a) + "\" against \"" +
                        std::string(general, b) + "\"");
      }
    };
  });
  std::printf("checked %llu finite floats in 5 masks on %u threads in %.0f s, %llu differences\n",
              static_cast<unsigned long long>(result.checked), result.threads, result.seconds,
              static_cast<unsigned long long>(result.differences));
  for (const std::string& d : result.firstDifferences) ADD_FAILURE() << d;
  EXPECT_EQ(result.checked, testing::kFiniteFloats);
  EXPECT_EQ(result.differences, 0u);
}

}  // namespace
}  // namespace voran
