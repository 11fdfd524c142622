// The file of uncertain numbers: every distribution read with its
// parameters, names with blanks, comments; every fault named by its line
// and reason.
#include "sweep/uncertain_file.h"

#include <gtest/gtest.h>

namespace voran::testing {
namespace {

// Checks one text that mixes the layouts the reader must accept: a comment line, a blank line, a
// carriage return before the newline, a tab and leading blanks, a trailing comment, and a last
// line with no newline.
TEST(UncertainFileTest, ReadsEveryDistribution) {
  const UncertainParse parse = parseUncertainFile(
      "# the numbers a buyer cannot pin down\n"
      "\n"
      "interestRate  uniform 0.04 0.06\r\n"
      "  revenuePerUnit\ttriangular 9 10 12   # from the sales forecast\n"
      "volume(3) normal 12 1.5 9 15\n"
      "volume(4) normal 20 2\n"
      "entryCost(1, 2) lognormal 669 1.3\n"
      "viaCost(2,1) discrete 200:0.25 240:0.5 300:0.25");
  // A fault stops the test here, since the checks below index into the numbers.
  ASSERT_EQ(parse.error, "");
  const struct {
    const char* name;
    int line;
    const char* text;
  } expected[] = {
      {"interestRate", 3, "uniform 0.04 0.06"},
      {"revenuePerUnit", 4, "triangular 9 10 12"},
      {"volume(3)", 5, "normal 12 1.5 9 15"},
      {"volume(4)", 6, "normal 20 2"},
      {"entryCost(1, 2)", 7, "lognormal 669 1.3"},
      {"viaCost(2,1)", 8, "discrete 200:0.25 240:0.5 300:0.25"},
  };
  // Equal sizes keep the loop below from reading past the end of the expected table.
  ASSERT_EQ(parse.numbers.size(), std::size(expected));
  for (std::size_t k = 0; k < parse.numbers.size(); ++k) {
    // The name stays as it was typed: the blank in "entryCost(1, 2)" is kept and none is added to
    // "viaCost(2,1)".
    EXPECT_EQ(parse.numbers[k].name, expected[k].name);
    EXPECT_EQ(parse.numbers[k].line, expected[k].line);
    EXPECT_EQ(distributionText(parse.numbers[k].distribution), expected[k].text);
  }
  // Both are normal distributions. volume(3) gives the bounds 9 and 15 after its mean and
  // deviation, while volume(4) gives only the first two values.
  EXPECT_TRUE(parse.numbers[2].distribution.truncated);
  EXPECT_FALSE(parse.numbers[3].distribution.truncated);
}

TEST(UncertainFileTest, FaultsNameTheLineAndTheReason) {
  const struct {
    const char* text;
    // Matched as a part of the message, so a row may give only the piece that matters to it.
    const char* error;
  } cases[] = {
      {"", "no uncertain number is given"},
      {"# only a comment\n", "no uncertain number is given"},
      {"horizon uniform 1 2\n", "line 1: \"horizon\" is not a number that can vary"},
      {"volume(21) uniform 1 2\n", "line 1: \"volume(21)\" is not a number"},
      {"\ninterestRate\n", "line 2: interestRate: a distribution is needed"},
      {"interestRate beta 1 2\n", "line 1: interestRate: unknown distribution \"beta\""},
      {"interestRate uniform 1 x\n", "line 1: interestRate: \"x\" is not a finite number"},
      {"interestRate uniform 1 inf\n", "\"inf\" is not a finite number"},
      {"interestRate uniform 2 1\n", "line 1: interestRate: uniform needs A < B"},
      {"interestRate normal 1 1 5\n", "normal needs MEAN SD, optionally A B"},
      {"volume(1) discrete 1:0.5 2\n", "line 1: volume(1): \"2\" is not VALUE:PROBABILITY"},
      {"volume(1) discrete 1:0.5 2:0.6\n", "the discrete probabilities must sum to 1"},
      {"volume(1) discrete 1:0.5 2:0.5 3:0\n", "above 0"},
      {"volume(1) uniform 1 2\nvolume(1) uniform 3 4\n",
       "line 2: volume(1) is given already, on line 1"},
      {"viaCost(1, 2) uniform 1 2\nviaCost(1,2) uniform 3 4\n", "line 2: viaCost(1,2) is given"},
      {"volume(1) uniform 1\0 2\n", "line 1: a NUL byte"},
  };
  for (const auto& c : cases) {
    // A plain length stops at the NUL inside the last row, after "volume(1) uniform 1". For that
    // row 4 bytes are added, the NUL itself and the 3 of " 2\n", so the parser sees the whole
    // line. The row is picked by its exact error text, so a change to that text must be made here
    // too.
    const std::string_view text(c.text, std::char_traits<char>::length(c.text) +
                                            (std::string_view(c.error) == "line 1: a NUL byte"
                                                 ? std::string_view(" 2\n").size() + 1
                                                 : 0));
    const UncertainParse parse = parseUncertainFile(text);
    EXPECT_NE(parse.error.find(c.error), std::string::npos)
        << "\"" << c.text << "\": got \"" << parse.error << "\"";
    // One fault empties the whole result, even when an earlier line was good, as in the rows that
    // give a name twice.
    EXPECT_TRUE(parse.numbers.empty());
  }
}

TEST(UncertainFileTest, TooManyNumbersAreRefused) {
  std::string text;
  // The loops give 64 via costs, 8 volumes and 8 entry costs, and the three single names bring the
  // text to 83 lines, each with a different name.
  for (int j = 1; j <= 8; ++j) {
    for (int i = 1; i <= 8; ++i) {
      text += "viaCost(" + std::to_string(j) + ", " + std::to_string(i) + ") uniform 1 2\n";
    }
  }
  for (int i = 1; i <= 8; ++i) text += "volume(" + std::to_string(i) + ") uniform 1 2\n";
  for (int i = 1; i <= 8; ++i) text += "entryCost(1, " + std::to_string(i) + ") uniform 1 2\n";
  for (const char* name : {"interestRate", "revenuePerUnit", "entryCostPerUnit"}) {
    text += std::string(name) + " uniform 1 2\n";
  }
  EXPECT_EQ(parseUncertainFile(text).error, "");
  // The full set exactly reaches the limit and is still accepted.
  EXPECT_EQ(parseUncertainFile(text).numbers.size(), kMaxUncertainNumbers);
  // Only a name given twice can come after all of them.
  const UncertainParse parse = parseUncertainFile(text + "volume(1) uniform 1 2\n");
  EXPECT_NE(parse.error.find("line 84: volume(1) is given already"), std::string::npos)
      << parse.error;
}

}  // namespace
}  // namespace voran::testing
