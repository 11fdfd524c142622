// The words of voran-study's command lines that more than one command reads.
#include "study/command_words.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace voran::testing {
namespace {

TEST(CommandWordsTest, NumbersCountsBytesAndShardsAreWholeWordsOrNothing) {
  double number = -1;
  // A C-style conversion such as strtod would read "inf", "nan" and "0x10" whole, and "1e999"
  // overflows a double; all four must be refused too.
  for (const char* bad : {"", " 5", "5 ", "1e3x", "inf", "nan", "1e999", "0x10"}) {
    EXPECT_FALSE(parseFiniteNumber(bad, number)) << bad;
  }
  EXPECT_EQ(number, -1);  // untouched by a refusal
  EXPECT_TRUE(parseFiniteNumber("-2.5e-3", number));
  EXPECT_EQ(number, -2.5e-3);

  // Both bounds are inclusive: 10 passes and 11 fails. The start value 7 matches none of the
  // inputs, so a refusal that wrote its result would show.
  int count = 7;
  EXPECT_FALSE(parseWholeNumber("0", count, 1, 10));
  EXPECT_FALSE(parseWholeNumber("11", count, 1, 10));
  EXPECT_FALSE(parseWholeNumber("3.0", count, 1, 10));
  EXPECT_FALSE(parseWholeNumber("99999999999", count, 1, 10));
  EXPECT_EQ(count, 7);
  EXPECT_TRUE(parseWholeNumber("10", count, 1, 10));
  EXPECT_EQ(count, 10);

  std::uint64_t bytes = 0;
  // Suffixes are capital letters and scale by powers of 1024, so "3M" is 3 * 2^20 = 3145728. Zero
  // can mark a refusal because "0" and "0G" are themselves refused. The last entry would fit in 64
  // bits, so refusal is not only a matter of overflow.
  const struct {
    const char* text;
    std::uint64_t bytes;  // 0: refused
  } sizes[] = {{"512", 512},
               {"4K", 4096},
               {"3M", 3u << 20},
               {"2G", 2ull << 30},
               {"0", 0},
               {"0G", 0},
               {"5k", 0},
               {"G", 0},
               {"1T", 0},
               {"1 K", 0},
               {"999999999999999G", 0},
               {"9999999999999999", 0}};
  for (const auto& size : sizes) {
    // Reset to a value no row expects, so a size left from the previous row cannot pass.
    bytes = 1;
    EXPECT_EQ(parseMemoryBytes(size.text, bytes), size.bytes != 0) << size.text;
    if (size.bytes != 0) {
      EXPECT_EQ(bytes, size.bytes) << size.text;
    }
  }

  int index = 0;
  int shards = 0;
  // The index counts from 1 up to and including the shard count, which has an upper limit of its
  // own.
  for (const char* bad : {"", "1", "0/3", "4/3", "1/0", "1/1000001", "1/2/3", "a/2", "1/ 2"}) {
    EXPECT_FALSE(parseShardWords(bad, index, shards)) << bad;
  }
  EXPECT_TRUE(parseShardWords("3/5", index, shards));
  EXPECT_EQ(index, 3);
  EXPECT_EQ(shards, 5);
}

TEST(CommandWordsTest, AReportsNameInAnyCaseAndFolderIsKnown) {
  for (const char* name : {"VROut.txt", "vrout.TXT", "a/b/VROUT.txt", "C:\\models\\VROut.txt"}) {
    EXPECT_TRUE(namesAReport(name)) << name;
  }
  // The whole last path component has to match, and a trailing slash leaves it empty.
  for (const char* name : {"VROut.txt.svg", "VROut", "my-VROut.txt", "VROut.txt/"}) {
    EXPECT_FALSE(namesAReport(name)) << name;
  }
}

}  // namespace
}  // namespace voran::testing
