// The commands of voran-study with the options each takes, in one table, and
// the one reader of their command lines: every command reads its words the
// same way (GNU long options, --name VALUE or --name=VALUE, -- ends the
// options, operands anywhere), and the usage text is held to the table by a
// test.
#ifndef VORAN_SWEEP_COMMAND_TABLE_H_
#define VORAN_SWEEP_COMMAND_TABLE_H_

#include <string>
#include <string_view>
#include <vector>

namespace voran {

struct OptionEntry {
  std::string_view name;  // without its dashes: "format"
  // The words it takes: 0 (a flag), 1, or more (map's --vary NAME A B K).
  int values = 0;
  // Its words as a message names them when they are missing: "NAME A B K".
  std::string_view valueNames;
};

struct CommandEntry {
  std::string_view name;
  std::vector<OptionEntry> options;
};

// Every command, in the order the usage text shows them.
const std::vector<CommandEntry>& studyCommands();

// The entry of `name`, or nullptr.
const CommandEntry* findCommand(std::string_view name);

struct GivenOption {
  std::string name;  // with its dashes: "--format"
  std::vector<std::string> values;
};

struct CommandWords {
  std::vector<GivenOption> options;  // in the order given, --help not among them
  std::vector<std::string> operands;
  bool help = false;  // --help was given
};

// Reads the words after the command's name. Empty, or the problem for a
// usage error: an option the command does not take (named with the commands
// that do take it), an abbreviation that fits several, a missing value.
std::string readCommandWords(const CommandEntry& command, const std::vector<std::string>& words,
                             CommandWords& read);

// readCommandWords for the command of that name, its problem said as a usage
// error: kStudyDone, or kStudyUsage after the message.
int readCommandLine(std::string_view command, const std::vector<std::string>& words,
                    CommandWords& read);

}  // namespace voran

#endif  // VORAN_SWEEP_COMMAND_TABLE_H_
