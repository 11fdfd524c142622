// The numbers of the data outputs: the shortest decimal of a stored single,
// read back to the very single by a reader that goes straight to single
// precision and by one that goes through a double, as JSON readers do; and
// the JSON writer that puts such texts unquoted into a document.
#include "check/data_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "check/data_json.h"
#include "support/every_finite_float.h"

namespace voran::testing {
namespace {

std::string describe(float value) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end.ptr) + " (0x" + [&] {
    char hex[16];
    const auto e = std::to_chars(hex, hex + sizeof hex, std::bit_cast<std::uint32_t>(value), 16);
    return std::string(hex, e.ptr);
  }() + ")";
}

// What is wrong with the text of `value`, "" when nothing: it must read back
// to the same bits both ways, and no shorter text with one significant digit
// fewer may read back. A whole number below 2^128 keeps its integer form
// where that is shorter than the exponent form, every digit shown.
std::string problemWith(float value) {
  const std::string text = dataNumberText(value);
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  if (std::bit_cast<std::uint32_t>(std::strtof(text.c_str(), nullptr)) != bits) {
    return describe(value) + ": \"" + text + "\" reads back as a single to another value";
  }
  if (std::bit_cast<std::uint32_t>(static_cast<float>(std::strtod(text.c_str(), nullptr))) !=
      bits) {
    return describe(value) + ": \"" + text + "\" reads back through a double to another value";
  }
  // The digits from the first nonzero one to the last nonzero one.
  const std::string mantissa = text.substr(0, text.find('e'));
  const std::size_t first = mantissa.find_first_of("123456789");
  const std::size_t last = mantissa.find_last_of("123456789");
  std::size_t significant = 0;
  for (std::size_t k = first; first != std::string::npos && k <= last; ++k) {
    if (mantissa[k] != '.') ++significant;
  }
  if (significant > 1 && value != 0) {
    char buffer[64];
    const auto shorter =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general,
                      static_cast<int>(significant) - 1);
    const std::string fewer(buffer, shorter.ptr);
    // 7.038531e-26 is shorter than the text of its neighbour 0x15ae43fe and
    // reads back to it through a double, but straight to 0x15ae43fd: a
    // shorter text counts only when it reads back both ways.
    if (fewer.size() < text.size() &&
        static_cast<float>(std::strtod(fewer.c_str(), nullptr)) == value &&
        std::strtof(fewer.c_str(), nullptr) == value) {
      return describe(value) + ": \"" + text + "\" is longer than \"" + fewer + "\"";
    }
  }
  return "";
}

TEST(DataNumberTest, TextsOfKnownValues) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, "0"},
      {-0.0f, "-0.0"},  // "-0" is read as the integer 0 by many JSON readers
      {5.0f, "5"},
      {-500.0f, "-500"},
      {3917.518f, "3917.518"},
      {0.05f, "0.05"},
      {16777216.0f, "16777216"},
      {1e30f, "1e+30"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::min(), "1.1754944e-38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {-999999.0f, "-999999"},
      // The shortest text, 7.038531e-26, read into a double and then into a
      // single, gives the neighbour 0x15ae43fc.
      {std::bit_cast<float>(0x15ae43fdu), "7.0385307e-26"},
      {std::bit_cast<float>(0x15ae43feu), "7.0385313e-26"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dataNumberText(c.value), c.text) << describe(c.value);
    EXPECT_EQ(problemWith(c.value), "");
  }
  EXPECT_EQ(dataNumberText(0.1), "0.1");
  EXPECT_EQ(dataNumberText(static_cast<double>(0.1f)), "0.10000000149011612");
  EXPECT_EQ(dataNumberText(-0.0), "-0.0");
}

// Every 997th bit pattern: about 4.3 million values of every exponent.
TEST(DataNumberTest, SpreadOfFloatsReadsBackBothWaysAndIsShortest) {
  std::vector<std::string> problems;
  std::uint64_t checked = 0;
  for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 997) {
    const auto pattern = static_cast<std::uint32_t>(bits);
    if ((pattern & 0x7f800000u) == 0x7f800000u) continue;
    ++checked;
    const std::string problem = problemWith(std::bit_cast<float>(pattern));
    if (!problem.empty() && problems.size() < 10) problems.push_back(problem);
  }
  EXPECT_GT(checked, 4000000u);
  EXPECT_EQ(problems, std::vector<std::string>{});
}

TEST(DataNumberTest, DISABLED_EveryFiniteFloatReadsBackBothWaysAndIsShortest) {
  const EveryFloatResult result = onEveryFiniteFloat([] {
    return [](float value, std::vector<std::string>& found) {
      std::string problem = problemWith(value);
      if (!problem.empty()) found.push_back(std::move(problem));
    };
  });
  EXPECT_EQ(result.checked, kFiniteFloats);
  EXPECT_EQ(result.differences, 0u) << result.firstDifferences.front();
  std::printf("%llu values on %u threads in %.1f s\n",
              static_cast<unsigned long long>(result.checked), result.threads, result.seconds);
}

TEST(DataJsonTest, NumbersUnquotedStringsEscapedLayoutIndented) {
  DataJson document = DataJson::object();
  document["single"] = jsonSingle(0.05f);
  document["integer"] = 7;
  document["exact"] = jsonNumberText("2521.3485107421875");
  document["nothing"] = nullptr;
  document["text"] = std::string("a\"b\\c\t\x01\xff");
  document["empty"] = DataJson::array();
  document["list"] = DataJson::array({jsonSingle(-0.0f), true});
  document["inner"] = DataJson::object();
  document["inner"]["x"] = jsonDouble(0.5);
  const std::string text = renderDataJson(document);
  EXPECT_EQ(text,
            "{\n"
            "  \"single\": 0.05,\n"
            "  \"integer\": 7,\n"
            "  \"exact\": 2521.3485107421875,\n"
            "  \"nothing\": null,\n"
            "  \"text\": \"a\\\"b\\\\c\\t\\u0001\xef\xbf\xbd\",\n"
            "  \"empty\": [],\n"
            "  \"list\": [\n"
            "    -0.0,\n"
            "    true\n"
            "  ],\n"
            "  \"inner\": {\n"
            "    \"x\": 0.5\n"
            "  }\n"
            "}\n");
  // JSON has no number for these.
  EXPECT_TRUE(jsonSingle(std::numeric_limits<float>::infinity()).is_null());
  EXPECT_TRUE(jsonDouble(std::numeric_limits<double>::quiet_NaN()).is_null());
  const DataJson back = DataJson::parse(text);
  EXPECT_EQ(back.at("single").get<double>(), 0.05);
  EXPECT_TRUE(std::signbit(back.at("list")[0].get<double>()));
}

}  // namespace
}  // namespace voran::testing
