// The byte rules of numeric and text fields, read from bytes in memory.
#include "input/field_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "input/number_text.h"
#include "runtime/channel.h"
#include "support/extended_literal.h"
#include "support/run_step.h"

namespace voran {
namespace {

// Every test opens a fresh ChannelTable under this one number, so the open, the reads and the
// lookup of channel state must all use it.
constexpr int kChannel = 3;

// One step of a case: what is asked for ('N' number, 'T' text) and what it
// must give, written as "#<the number's bits>", "$<text>" or "!<error number>".
// Built by appending: GCC 12 warns of an overlap (-Wrestrict) that cannot
// happen when a literal is the left operand of +.
std::string tagged(char tag, const std::string& rest) {
  // The round brackets matter: they ask for one copy of `tag`, while braces would build a
  // two-character string from 1 and `tag`.
  std::string step(1, tag);
  step += rest;
  return step;
}
// Numbers are compared by their bits, so a wrong last bit or a minus zero in place of zero counts
// as a difference.
std::string number(Ext value) { return tagged('#', testing::extendedBits(value)); }
std::string text(const std::string& value) { return tagged('$', value); }
std::string error(int value) { return tagged('!', std::to_string(value)); }

// One row of the table: the reads in `requests` run in order on a single channel holding `bytes`.
// `expected` has one entry for each read that finishes, and an error can only be its last entry.
struct ReadCase {
  const char* name;
  std::string bytes;
  std::string requests;
  std::vector<std::string> expected;
};

// Runs the requests as one step and returns what they gave. `results` lives outside the step, so
// fields read before a stop are kept: "12" with requests "NN" gives the number 12, then "!62" from
// the second read.
std::vector<std::string> readAll(const std::string& bytes, const std::string& requests) {
  std::vector<std::string> results;
  ChannelTable channels;
  const testing::Stopped stop = testing::runStep([&] {
    openInputChannelOnBytes(channels, kChannel, bytes, Stmt::kOpenModel);
    for (const char request : requests) {
      if (request == 'N') {
        // Both kinds of read name the same statement. Only the error number goes into the result,
        // so the statement has no bearing on these cases.
        results.push_back(number(readNumberField(channels, kChannel, Stmt::kReadVolume)));
      } else {
        results.push_back(text(readTextField(channels, kChannel, Stmt::kReadVolume)));
      }
    }
  });
  // Number 0 means the step ran to its end, so a case without an error lists fields alone.
  if (stop.number != 0) results.push_back(error(stop.number));
  return results;
}

TEST(FieldReaderTest, BytesGiveFields) {
  // A numeric field takes at most 255 bytes, so 300 digits are read as two numbers of 255 and 45
  // digits. Their expected values come from convertNumberText itself: those rows check where the
  // field is cut, not the conversion.
  const std::string ones300(300, '1');
  const std::string ones255(255, '1');
  const std::string ones45(45, '1');
  // The longest text accepted; one more kept byte gives error 15. Dropped bytes are not counted:
  // 32749 letters, a TAB and "b" make 32750, and only the "c" after them is too many.
  const std::string longText(32750, 'a');
  // With the comma at offset 125, the digits of 678901 start at offset 126, so "67" lies in the
  // first 128-byte block and "8901" in the second.
  const std::string xs125(125, 'x');
  const std::string border = std::string(127, ' ') + "\r\n7";  // CR LF across the block border
  // Literals with \x1a are split in two because a hex escape takes in all hex digits that follow
  // it; "\x1a34" in one piece would not be the marker and then "34".
  const ReadCase cases[] = {
      {"number then comment", "150 units\r\n", "NT", {number(150), text("units")}},
      {"number and comment after a comma", "150,abc\r\n", "NT", {number(150), text("abc")}},
      {"spaces around a number", "  3   ,x", "NT", {number(3), text("x")}},
      {"word where a number is expected", "abc,5", "NN", {number(0), number(5)}},
      {"empty field between commas", "1,,2", "NNN", {number(1), number(0), number(2)}},
      {"empty text between commas", "a,,b", "TTT", {text("a"), text(""), text("b")}},
      {"blank line as a number", "1\r\n\r\n2\r\n", "NNN", {number(1), number(0), number(2)}},
      {"blank line as a text",
       "1\r\nx\r\n\r\ny",
       "NTTT",
       {number(1), text("x"), text(""), text("y")}},
      {"TAB glues the next word to a number", "5\tword rest\r\n", "NT", {number(5), text("rest")}},
      {"TAB then space before a number", "\t 5\r\n", "NN", {number(0), number(5)}},
      {"LF alone ends no field", "1\nab\n,c", "NT", {number(1), text("c")}},
      {"LF alone inside a text", "title\nline two\n,x", "TT", {text("titleline two"), text("x")}},
      {"lone CR ends a field", "1\r2\r", "NN", {number(1), number(2)}},
      {"quoted text keeps commas", "\"a,b\" , next\r\n", "TT", {text("a,b"), text("next")}},
      {"quoted text keeps line ends", "\"a\r\nb\"\r\nc", "TT", {text("a\r\nb"), text("c")}},
      {"other byte after a closing quote", "\"q\"x,y", "TT", {text("q"), text("x")}},
      {"unclosed quote ends with the data", "\"abc", "TT", {text("abc"), error(62)}},
      {"quote inside an unquoted text", "ab\"c\"d,e", "TT", {text("ab\"c\"d"), text("e")}},
      {"leading spaces dropped, trailing kept", "   hi there  \r\n", "T", {text("hi there  ")}},
      {"TAB and LF dropped from a text", "a\tb\nc\r\n", "T", {text("abc")}},
      {"separator run", "5 \t \n , 6", "NN", {number(5), number(6)}},
      {"comma after a separator run ends the next field",
       "5 , , 6",
       "NNN",
       {number(5), number(0), number(6)}},
      {"marker ends a number",
       "12\x1a"
       "34",
       "NN",
       {number(12), error(62)}},
      {"marker ends a text",
       "ab\x1a"
       "cd",
       "TT",
       {text("ab"), error(62)}},
      {"marker inside quotes belongs to the text",
       "\"a\x1a"
       "b\"",
       "T",
       {text("a\x1a"
             "b")}},
      {"marker at a field start", "\x1a", "N", {error(62)}},
      {"data ends mid-field", "12", "NN", {number(12), error(62)}},
      {"file ends after spaces", "12,   ", "NT", {number(12), error(62)}},
      {"empty file, number", "", "N", {error(62)}},
      {"empty file, text", "", "T", {error(62)}},
      {"numeric field of 300 bytes",
       ones300,
       "NN",
       {number(convertNumberText(ones255)), number(convertNumberText(ones45))}},
      {"byte after 255 goes to separator handling",
       ones255 + ",7",
       "NN",
       {number(convertNumberText(ones255)), number(7)}},
      {"text of exactly 32750 bytes", longText + "\r\nz", "TT", {text(longText), text("z")}},
      {"text one byte too long", longText + "a", "T", {error(15)}},
      {"quoted text one byte too long", "\"" + longText + "a\"", "T", {error(15)}},
      {"dropped bytes do not count toward the limit",
       std::string(100, 'a') + "\t\n" + std::string(32650, 'b') + "\t\r\nz",
       "TT",
       {text(std::string(100, 'a') + std::string(32650, 'b')), text("z")}},
      {"the limit reached past a dropped byte", std::string(32749, 'a') + "\tbc", "T", {error(15)}},
      {"number across a block border",
       xs125 + ",678901,z",
       "TNT",
       {text(xs125), number(678901), text("z")}},
      {"line end across a block border", border, "NN", {number(0), number(7)}},
      {"text across several blocks",
       std::string(300, 'q') + ",1",
       "TN",
       {text(std::string(300, 'q')), number(1)}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Whole lists are compared, so a missing or an extra result fails as well as a wrong one.
    EXPECT_EQ(readAll(c.bytes, c.requests), c.expected);
  }
}

// Offsets count from 0, and fieldEnd is one past the last byte. "42" fills bytes 2 and 3; the
// space and comma after it are consumed, leaving nextOffset at 6. The quoted field spans 7 to 15
// with both its quotes, and its CR LF moves nextOffset to 17.
TEST(FieldReaderTest, RecordsWhereEachFieldBeganAndEnded) {
  const std::string bytes = "  42 , \"quoted\"\r\nrest";
  ChannelTable channels;
  std::string stored;
  const testing::Stopped stop = testing::runStep([&] {
    openInputChannelOnBytes(channels, kChannel, bytes, Stmt::kOpenModel);
    readNumberField(channels, kChannel, Stmt::kReadVolume, &stored);
    // A reference, so the checks after the second read see the updated offsets without another
    // lookup.
    const InputChannel& in = inputChannel(channels, kChannel, Stmt::kReadVolume);
    EXPECT_EQ(in.fieldBegin, 2u);
    EXPECT_EQ(in.fieldEnd, 4u);
    EXPECT_EQ(in.nextOffset, 6u);
    EXPECT_EQ(stored, "42");
    readTextField(channels, kChannel, Stmt::kReadVolume);
    EXPECT_EQ(in.fieldBegin, 7u);
    EXPECT_EQ(in.fieldEnd, 15u);
    EXPECT_EQ(in.nextOffset, 17u);
  });
  // A stop inside the step would skip the expectations still to come there, so the test must also
  // check that none happened.
  EXPECT_EQ(stop, testing::Stopped{});
}

// The text has no separator, so one read must run through all the data. With 128-byte blocks, 1000
// bytes are 7 * 128 = 896 plus 104. A count of 9 would mean another read was tried after the short
// block.
TEST(FieldReaderTest, ReadsEachBlockOnceAndInOrder) {
  const std::string bytes(1000, 'x');
  ChannelTable channels;
  const testing::Stopped stop = testing::runStep([&] {
    openInputChannelOnBytes(channels, kChannel, bytes, Stmt::kOpenModel);
    EXPECT_EQ(readTextField(channels, kChannel, Stmt::kReadTitle).size(), 1000u);
    const InputChannel& in = inputChannel(channels, kChannel, Stmt::kReadTitle);
    // 7 full blocks, one of 104 bytes; the short block marks the end.
    EXPECT_EQ(in.blocksRead, 8u);
  });
  EXPECT_EQ(stop, testing::Stopped{});
}

struct NumberCase {
  const char* text;
  // Fractions such as 0.05 are written as Ext(5) / 100, because a double literal would bring its
  // own coarser rounding. 0.5 is exact in a double and can be given directly.
  Ext value;
};

TEST(NumberTextTest, DecimalAndRadixForms) {
  // Conversion stops at the first byte that does not fit: "1.2.3" is 1.2, and "&B102" is binary
  // 10, so 2. Past 18 significant digits the rest only scale the value: 12345678901234567890
  // becomes 123456789012345678 * 100. Too large an exponent gives 2^127 with the sign kept, too
  // small a one gives 0. Radix forms wrap as 16-bit signed values, so &HFFFF is 65535 - 65536 =
  // -1, while &H10000 gives 0.
  const NumberCase cases[] = {
      {"150", 150},
      {"1.5E2", 150},
      {"15E1", 150},
      {"1500e-1", 150},
      {"1.5D2", 150},
      {"1.5d2", 150},
      {"+150", 150},
      {"150abc", 150},
      {".5", Ext(0.5)},
      {"1e", 1},
      {"1e+", 1},
      {"1.2.3", Ext(12) / 10},
      {"007", 7},
      {"-3", -3},
      {"abc", 0},
      {"+-5", 0},
      {"", 0},
      {"0.05", Ext(5) / 100},
      {"00.5", Ext(0.5)},
      {"10.05", Ext(1005) / 100},
      {"0.000123", Ext(123) / 1000000},
      {"0.000", 0},
      {"1d-2", Ext(1) / 100},
      {"1e+2", 100},
      {"E5", 0},
      {"12345678901234567890", Ext(123456789012345678) * 100},
      {"1.23456789012345678999", Ext(123456789012345678) / Ext(100000000000000000)},
      {"1E5000", Extended::powerOfTwo(127)},
      {"-1E5000", -Extended::powerOfTwo(127)},
      {"1e99999999", Extended::powerOfTwo(127)},
      {"1E-5000", 0},
      {"1E-4933", 0},
      {"&H1F", 31},
      {"&h1fz", 31},
      {"&17", 15},
      {"&o17", 15},
      {"&Q7", 7},
      {"&B101", 5},
      {"&B102", 2},
      {"&HFFFF", -1},
      {"&H8000", -32768},
      {"&H7FFF", 32767},
      {"&H10000", 0},
      {"&", 0},
      {"&H", 0},
      {"&-5", 0},
      {"&9", 0},
      {"&Hg", 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    const Ext got = convertNumberText(c.text);
    // Comparing bits makes the rows that expect 0 demand plus zero.
    EXPECT_TRUE(got.sameBits(c.value))
        << testing::extendedBits(got) << " != " << testing::extendedBits(c.value);
  }
}

// 1E39 is above the largest float, about 3.4e38, yet converts without an error. The error comes
// when the value goes into a float: as a volume in a model file it stops the load with error 6.
TEST(NumberTextTest, BeyondSinglePrecisionIsOnlyAStoreProblem) {
  const Ext big = convertNumberText("1E39");
  EXPECT_GT(big, Ext(3.5e38));
  // 10^39 does not fit a 64-bit significand exactly, hence a ratio with a tolerance here.
  EXPECT_NEAR((big / powerOfTen(39)).toDouble(), 1.0, 1e-15);
}

// Zero and minus zero compare equal, so only the sign bit tells them apart. The minus survives
// when no digit follows it, and is dropped when the digits are all zero or the value is too small
// to hold.
TEST(NumberTextTest, SignOfZero) {
  EXPECT_TRUE(signbit(convertNumberText("-")));  // a lone minus sign gives minus zero
  EXPECT_TRUE(signbit(convertNumberText("-x")));
  EXPECT_FALSE(signbit(convertNumberText("-0")));  // significant digits all zero: 0
  EXPECT_FALSE(signbit(convertNumberText("-1E-6000")));
}

// 10^k is 5^k times a power of two, so only 5^k needs significand bits. 5^27 takes 63 bits and
// 5^28 would take 66, more than a 64-bit significand has, so 27 is the last exact power.
TEST(NumberTextTest, PowersOfTenAreExactAsFarAsExtendedHoldsThem) {
  Ext exact = 1;
  for (int k = 0; k <= 27; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(powerOfTen(k).sameBits(exact)) << testing::extendedBits(powerOfTen(k));
    // Each product up to 10^27 is exact, so repeated multiplication is a sound reference. It comes
    // after the check so that k = 0 is compared with 1.
    exact *= 10;
  }
}

}  // namespace
}  // namespace voran
