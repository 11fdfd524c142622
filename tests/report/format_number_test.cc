// Numeric fields, byte for byte: widths, blanks, signs, rounding and both
// overflow forms. Each value is the float nearest to the literal; where that
// matters the comment gives its exact value.
#include "report/format_number.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace voran {
namespace {

// Exactly 340282346638528859811704183484516925440.
constexpr float kMaxFloat = std::numeric_limits<float>::max();
constexpr float kMinSubnormal = std::numeric_limits<float>::denorm_min();  // 2^-149

struct FormatCase {
  const char* mask;
  float value;
  const char* expected;
};

constexpr FormatCase kFormatCases[] = {
    // The worked examples.
    {"##", 1.0f, " 1"},
    {"##", -1.0f, "-1"},
    {"##", -10.0f, "%-10"},
    {"###", 25.0f, " 25"},
    {"###", 2.5f, "  3"},
    {"###", -2.5f, " -3"},
    {"###", 999.5f, "%1000"},
    {"###", -99.5f, "%-100"},
    {"####", 0.4f, "   0"},
    {"####", -0.4f, "  -0"},
    {"####", 0.5f, "   1"},
    {"####", -0.0f, "   0"},
    {"####", 12345.0f, "%12345"},
    {"#####", 8.0f, "    8"},
    {"##########.", 0.0f, "         0."},
    {"##########.", -999999.0f, "   -999999."},
    {"##########.", 1234.5f, "      1235."},
    {"##########.", -1234.5f, "     -1235."},
    {"##########.", 123456789.0f, " 123456792."},
    {"##########.", -999999999.0f, "%-1000000000."},
    {"##########.", 12345678901.0f, "%12345678848."},
    {"##########.", 1.2345678E20f, "%1234567808.E+11"},  // 123456780760921407488
    {"##########.", -1.2345678E20f, "%-123456781.E+12"},
    {"##", 1E20f, "%10E+19"},  // 100000002004087734272

    // Zero of either sign: one 0 at the right end, never a sign.
    {"##", 0.0f, " 0"},
    {"#####", -0.0f, "    0"},
    {"##########.", -0.0f, "         0."},

    // Negative values above -0.5 round to 0 but keep their sign.
    {"##", -0.49999997f, "-0"},  // -0.4999999701976776123046875
    {"###", -0.004f, " -0"},
    {"####", -kMinSubnormal, "  -0"},
    {"##", -0.5f, "-1"},

    // Only the first digit after the integer digits decides, halves away
    // from zero.
    {"####", 0.49999997f, "   0"},
    {"##", 1.5f, " 2"},
    {"##", -1.5f, "-2"},
    {"####", 0.05f, "   0"},     // 0.0500000007...: its tenths digit is 0.
    {"####", 0.95f, "   1"},     // 0.949999988...
    {"###", 999.49994f, "999"},  // 999.49993896484375
    {"##", 99.49999f, "99"},     // 99.49999237060546875
    {"##", 99.5f, "%100"},
    {"##", -9.499999f, "-9"},  // -9.49999904632568359375
    {"##", -9.5f, "%-10"},
    {"#####", 99999.4921875f, "99999"},
    {"#####", 99999.5f, "%100000"},
    {"#####", -9999.5f, "%-10000"},

    // Ten digits fit "##########." when positive, nine when negative. Floats
    // near 10^10 are 1024 apart and near 10^9 64 apart.
    {"##########.", 9999998976.0f, "9999998976."},
    {"##########.", 10000000000.0f, "%10000000000."},
    {"##########.", 1000000000.0f, "1000000000."},
    {"##########.", 999999936.0f, " 999999936."},
    {"##########.", -999999936.0f, "-999999936."},

    // Overflow shows every digit; those past the 18th significant one are 0.
    {"##", 123456.0f, "%123456"},
    {"##########.", -12345678901.0f, "%-12345678848."},
    {"##########.", 1E18f, "%999999984306749440."},
    {"##", 9999999980506447872.0f, "%9999999980506447870"},

    // From 10^19 on, the exponent form: the next float above is the first.
    {"##", 10000001080018075648.0f, "%10E+18"},
    {"##########.", 10000001080018075648.0f, "%1000000108.E+10"},

    // Exponent form rounding, with carries that raise the exponent.
    {"##", 9.96E20f, "%10E+20"},           // 995999979146842210304
    {"##", -9.6E20f, "%-1E+21"},           // 960000033312991084544
    {"#####", 9.99996E20f, "%10000E+17"},  // 999996009022459215872
    {"####", 9.9996E25f, "%1000E+23"},     // 99995999594300295142703104
    {"####", -9.9996E25f, "%-100E+24"},
    {"#####", 1E22f, "%10000E+18"},  // 9999999778196308361216
    {"########", -1E22f, "%-1000000E+16"},
    {"##########.", 1E22f, "%9999999778.E+12"},
    {"##########.", -1E22f, "%-999999978.E+13"},
    {"##", kMaxFloat, "%34E+37"},
    {"##########.", kMaxFloat, "%3402823466.E+29"},
    {"##########.", -kMaxFloat, "%-340282347.E+30"},
};

TEST(FormatNumberTest, Fields) {
  for (const FormatCase& c : kFormatCases) {
    SCOPED_TRACE(testing::Message() << "mask \"" << c.mask << "\" value " << c.value);
    EXPECT_EQ(formatNumber(c.mask, c.value), c.expected);
  }
}

struct MaskCase {
  const char* mask;
  int digitPositions;
  bool point;
  int width;
};

TEST(FormatNumberTest, ParseFieldMask) {
  constexpr MaskCase kCases[] = {
      {"##", 2, false, 2},
      {"#####", 5, false, 5},
      {"##########.", 10, true, 11},
  };
  for (const MaskCase& c : kCases) {
    SCOPED_TRACE(c.mask);
    const FieldMask field = parseFieldMask(c.mask);
    EXPECT_EQ(field.digitPositions, c.digitPositions);
    EXPECT_EQ(field.point, c.point);
    EXPECT_EQ(field.width(), c.width);
  }
}

struct ImageCase {
  float value;
  bool negative;
  const char* digits;
  int exponent;
};

TEST(FormatNumberTest, DecimalImage) {
  constexpr ImageCase kCases[] = {
      {0.0f, false, "000000000000000000", 1},
      {-0.0f, false, "000000000000000000", 1},
      {-2.5f, true, "250000000000000000", 1},
      {123456789.0f, false, "123456792000000000", 9},
      // 0.100000001490116119|384765625
      {0.1f, false, "100000001490116119", 0},
      // 123456780760921407|488
      {-1.2345678E20f, true, "123456780760921407", 21},
      // 340282346638528859|81... rounds up at the 18th digit.
      {kMaxFloat, false, "340282346638528860", 39},
      // 1.40129846432481707|09...e-45
      {kMinSubnormal, false, "140129846432481707", -44},
  };
  for (const ImageCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.value);
    const DecimalImage image = decimalImage(c.value);
    std::string digits;
    for (const char d : image.digits) digits += static_cast<char>('0' + d);
    EXPECT_EQ(image.negative, c.negative);
    EXPECT_EQ(digits, c.digits);
    EXPECT_EQ(image.exponent, c.exponent);
  }
}

}  // namespace
}  // namespace voran
