// voran-study's command lines: one reader for every command, and the usage
// text held to the table of commands and options.
#include "sweep/command_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/process.h"

namespace voran::testing {
namespace {

struct ReadCase {
  const char* command;
  std::vector<std::string> words;
  std::string problem;               // empty: read
  std::vector<std::string> options;  // "--name=value value ..." of each option read
  std::vector<std::string> operands;
  bool help = false;
};

std::string shown(const GivenOption& option) {
  std::string text = option.name;
  for (std::size_t k = 0; k < option.values.size(); ++k)
    text += (k == 0 ? "=" : " ") + option.values[k];
  return text;
}

TEST(CommandTableTest, EveryCommandReadsItsWordsTheSameWay) {
  const std::vector<ReadCase> cases = {
      // Operands anywhere, options in the order given, both value forms.
      {"sweep",
       {"--vary", "interestRate", "VRIN.txt", "--from=0", "--to", "-0.5", "--steps", "4"},
       "",
       {"--vary=interestRate", "--from=0", "--to=-0.5", "--steps=4"},
       {"VRIN.txt"}},
      // -- ends the options; - is an operand (standard input).
      {"plan", {"--", "--format"}, "", {}, {"--format"}},
      {"plan", {"-", "--format", "json"}, "", {"--format=json"}, {"-"}},
      // map's --vary takes four words, negative numbers among them.
      {"map",
       {"M", "--vary", "interestRate", "-1", "2", "3", "--vary", "volume(1)", "0", "1", "2"},
       "",
       {"--vary=interestRate -1 2 3", "--vary=volume(1) 0 1 2"},
       {"M"}},
      {"map", {"M", "--vary", "interestRate", "0", "1"}, "option --vary needs NAME A B K", {}, {}},
      {"map", {"M", "--var"}, "option --vary needs NAME A B K", {}, {}},
      // A flag takes no value; the next word is an operand.
      {"risk", {"--latin-hypercube", "M"}, "", {"--latin-hypercube"}, {"M"}},
      // A unique abbreviation is the option; an exact name wins over longer ones.
      {"tornado", {"--spi", "3"}, "", {"--spider=3"}, {}},
      {"sweep", {"--plot", "a.svg"}, "", {"--plot=a.svg"}, {}},
      {"sweep", {"--s", "4"}, "option --s is ambiguous: --steps and --shard", {}, {}},
      // --help is said apart from the options.
      {"merge", {"a.csv", "--help"}, "", {}, {"a.csv"}, true},
      // Problems.
      {"plan", {"--format"}, "option --format needs a value", {}, {}},
      {"sweep", {"M", "--colour", "red"}, "unknown option --colour", {}, {}},
      {"merge", {"-x"}, "unknown option -x", {}, {}},
      {"plan", {"--error", "3"}, "--error belongs to the command verify", {}, {}},
      {"tornado", {"--samples", "3"}, "--samples belongs to the command risk", {}, {}},
      {"verify",
       {"--format=json"},
       "--format belongs to the commands plan, tables, sweep, map, tornado and risk",
       {},
       {}},
  };
  for (const ReadCase& c : cases) {
    std::string words;
    for (const std::string& word : c.words) words += " " + word;
    SCOPED_TRACE(std::string(c.command) + words);
    const CommandEntry* command = findCommand(c.command);
    ASSERT_NE(command, nullptr);
    CommandWords read;
    EXPECT_EQ(readCommandWords(*command, c.words, read), c.problem);
    if (!c.problem.empty()) continue;
    std::vector<std::string> options;
    for (const GivenOption& option : read.options) options.push_back(shown(option));
    EXPECT_EQ(options, c.options);
    EXPECT_EQ(read.operands, c.operands);
    EXPECT_EQ(read.help, c.help);
  }
  // Read twice in a row, the reader starts afresh.
  CommandWords read;
  EXPECT_EQ(readCommandWords(*findCommand("plan"), {"--format"}, read),
            "option --format needs a value");
  EXPECT_EQ(readCommandWords(*findCommand("plan"), {"M"}, read), "");
  EXPECT_EQ(read.operands, std::vector<std::string>{"M"});
}

// The usage text names every command and every option of the table, and no
// option that none takes.
TEST(CommandTableTest, UsageTextAndTableAgree) {
  ScratchDir dir;
  const ProcessResult help = runProgram(VORAN_STUDY_BINARY, {"--help"}, dir.path);
  ASSERT_EQ(help.exitStatus, 0);
  const std::string& usage = help.standardOutput;
  // Every --word of the text, up to the first character that cannot be in
  // an option's name.
  std::set<std::string> inUsage;
  for (std::size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 2)) {
    std::size_t end = at + 2;
    while (end < usage.size() && ((usage[end] >= 'a' && usage[end] <= 'z') || usage[end] == '-')) {
      ++end;
    }
    if (end > at + 2) inUsage.insert(usage.substr(at, end - at));
  }
  std::set<std::string> inTable{"--help", "--version"};
  for (const CommandEntry& command : studyCommands()) {
    EXPECT_NE(usage.find("voran-study " + std::string(command.name) + " "), std::string::npos)
        << command.name;
    for (const OptionEntry& option : command.options) {
      const std::string name = "--" + std::string(option.name);
      inTable.insert(name);
      EXPECT_EQ(inUsage.count(name), 1u)
          << name << " of " << command.name << " is not in the usage text";
    }
  }
  for (const std::string& name : inUsage) {
    EXPECT_EQ(inTable.count(name), 1u) << name << " is in the usage text only";
  }
}

}  // namespace
}  // namespace voran::testing
