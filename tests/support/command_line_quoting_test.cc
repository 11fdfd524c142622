// The quoting of a Windows command line against the parsing rules of the C
// runtime, read back here by a literal parser of those rules: 2n
// backslashes before a quote are n backslashes and the quote opens or
// closes, 2n+1 are n and a literal quote, backslashes before anything else
// are themselves; blanks outside quotes end an argument.
#include "support/command_line_quoting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voran::testing {
namespace {

std::vector<std::string> parsed(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool inQuotes = false;
  for (std::size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (c == '\\') {
      std::size_t n = 0;
      while (i < line.size() && line[i] == '\\') ++n, ++i;
      inWord = true;
      if (i < line.size() && line[i] == '"') {
        word.append(n / 2, '\\');
        if (n % 2 == 1) {
          word += '"';
          ++i;
        }
      } else {
        word.append(n, '\\');
      }
      continue;
    }
    if (c == '"') {
      inQuotes = !inQuotes;
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !inQuotes) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
    ++i;
  }
  if (inWord) words.push_back(word);
  return words;
}

TEST(CommandLineQuotingTest, EveryArgumentIsReadBackAsItWas) {
  const std::vector<std::string> arguments = {"plain",
                                              "",
                                              "two words",
                                              "tab\there",
                                              "a\"quote",
                                              "\"",
                                              "\\",
                                              "end\\",
                                              "end\\\\",
                                              "with space\\",
                                              "\\\"",
                                              "a\\\\\"b",
                                              "C:\\Program Files\\voran\\",
                                              "--json",
                                              "\\\\server\\share",
                                              "trailing  ",
                                              "-"};
  const std::string line = commandLineOf("Z:/build/voran-check.exe", arguments);
  std::vector<std::string> expected = {"Z:/build/voran-check.exe"};
  expected.insert(expected.end(), arguments.begin(), arguments.end());
  EXPECT_EQ(parsed(line), expected) << line;
}

TEST(CommandLineQuotingTest, SimpleArgumentsAreLeftAsTheyAre) {
  EXPECT_EQ(quotedArgument("VRIN.txt"), "VRIN.txt");
  EXPECT_EQ(quotedArgument("a\\b"), "a\\b");
  EXPECT_EQ(quotedArgument("a b"), "\"a b\"");
  EXPECT_EQ(quotedArgument("a\\ b\\"), "\"a\\ b\\\\\"");
}

}  // namespace
}  // namespace voran::testing
