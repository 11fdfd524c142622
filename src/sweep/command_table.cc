/*
 * Builds the table of commands with their options once and reads command lines against it with
 * getopt_long. A command's entry is turned into the array getopt_long wants, whose option numbers
 * are positions in the entry plus one, so a result leads straight back to its row. Words that
 * getopt_long refuses are checked against the command's own options and then the whole table, to
 * say what is wrong with them. getopt_long keeps its place in process-wide variables, so two
 * readings must not run at the same time.
 */
#include "sweep/command_table.h"

#include <getopt.h>

#include <algorithm>

#include "study/exit_status.h"
#include "study/tool_messages.h"

namespace voran {

namespace {

// The options sweep and map share.
std::vector<OptionEntry> sweepAndMapOptions(std::vector<OptionEntry> own) {
  std::vector<OptionEntry> options{
      {"format", 1, ""}, {"jobs", 1, ""},         {"shard", 1, ""},        {"plot", 1, ""},
      {"force", 0, ""},  {"plot-seconds", 1, ""}, {"max-switches", 1, ""}, {"refine", 1, ""},
      {"wide", 0, ""},   {"memory", 1, ""},       {"help", 0, ""},
  };
  // A command's own options come first; an ambiguous abbreviation lists its candidates in this
  // order.
  options.insert(options.begin(), own.begin(), own.end());
  return options;
}

// The names of an option's words are read only for options of more than one word, so the other
// entries leave them empty.
std::vector<CommandEntry> makeCommands() {
  return {
      {"plan",
       {{"format", 1, ""},
        {"schedule", 1, ""},
        {"wide", 0, ""},
        {"memory", 1, ""},
        {"help", 0, ""}}},
      {"tables", {{"format", 1, ""}, {"wide", 0, ""}, {"memory", 1, ""}, {"help", 0, ""}}},
      {"verify", {{"error", 1, ""}, {"help", 0, ""}}},
      {"sweep",
       sweepAndMapOptions({{"vary", 1, ""}, {"from", 1, ""}, {"to", 1, ""}, {"steps", 1, ""}})},
      {"map", sweepAndMapOptions({{"vary", 4, "NAME A B K"}})},
      {"merge", {{"jobs", 1, ""}, {"memory", 1, ""}, {"help", 0, ""}}},
      {"tornado",
       {{"vary", 1, ""},
        {"range", 1, ""},
        {"steps", 1, ""},
        {"jobs", 1, ""},
        {"plot", 1, ""},
        {"spider", 1, ""},
        {"format", 1, ""},
        {"wide", 0, ""},
        {"memory", 1, ""},
        {"help", 0, ""}}},
      {"risk",
       {{"uncertain", 1, ""},
        {"samples", 1, ""},
        {"seed", 1, ""},
        {"latin-hypercube", 0, ""},
        {"target-se", 1, ""},
        {"schedule", 1, ""},
        {"samples-out", 1, ""},
        {"shard", 1, ""},
        {"plot", 1, ""},
        {"format", 1, ""},
        {"jobs", 1, ""},
        {"wide", 0, ""},
        {"memory", 1, ""},
        {"help", 0, ""}}},
  };
}

bool takes(const CommandEntry& command, std::string_view name) {
  return std::any_of(command.options.begin(), command.options.end(),
                     [&](const OptionEntry& option) { return option.name == name; });
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k > 0) text += k + 1 == names.size() ? " and " : ", ";
    text += names[k];
  }
  return text;
}

// Why `word`, which getopt_long did not take as an option of `command`, is
// no option of it.
std::string notAnOption(const CommandEntry& command, const std::string& word) {
  if (word.rfind("--", 0) == 0 && word.size() > 2) {
    // For "--vary=x" the '=' is at 6 and the name is the 4 characters "vary"; without an '=' the
    // count is huge and substr stops at the end of the word.
    const std::string name = word.substr(2, word.find('=') - 2);
    std::vector<std::string> fits;
    for (const OptionEntry& option : command.options) {
      if (option.name.substr(0, name.size()) == name)
        fits.push_back("--" + std::string(option.name));
    }
    // For sweep, "--fo" fits two entries and is reported as ambiguous: --format and --force.
    if (fits.size() > 1) return "option " + word + " is ambiguous: " + listed(fits);
    // Other commands are matched by the full name only: "--refine" given to plan belongs to the
    // commands sweep and map.
    std::vector<std::string> others;
    for (const CommandEntry& other : studyCommands()) {
      if (takes(other, name)) others.emplace_back(other.name);
    }
    if (!others.empty()) {
      return "--" + name + " belongs to the command" + (others.size() > 1 ? "s " : " ") +
             listed(others);
    }
  }
  return "unknown option " + word;
}

// The problem of an option of several words given fewer.
std::string missingWords(const OptionEntry& entry) {
  return "option --" + std::string(entry.name) + " needs " + std::string(entry.valueNames);
}

}  // namespace

// Built at the first call and constant afterwards, so the pointers findCommand gives out stay
// good.
const std::vector<CommandEntry>& studyCommands() {
  static const std::vector<CommandEntry> commands = makeCommands();
  return commands;
}

int readCommandLine(std::string_view command, const std::vector<std::string>& words,
                    CommandWords& read) {
  // The name must be in the table, since the pointer from findCommand is followed without a test.
  const std::string problem = readCommandWords(*findCommand(command), words, read);
  return problem.empty() ? kStudyDone : studyUsageError(problem);
}

const CommandEntry* findCommand(std::string_view name) {
  for (const CommandEntry& command : studyCommands()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

std::string readCommandWords(const CommandEntry& command, const std::vector<std::string>& words,
                             CommandWords& read) {
  // Nothing of an earlier reading stays; after a problem, `read` holds what came before it.
  read = CommandWords{};
  std::vector<std::string> storage;
  storage.reserve(words.size() + 1);
  storage.emplace_back("voran-study " + std::string(command.name));
  storage.insert(storage.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& word : storage) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  std::vector<std::string> names;
  // The room is needed, not just faster: the option array keeps c_str() pointers, and a growing
  // vector would move short names away from under them.
  names.reserve(command.options.size());
  std::vector<option> options;
  for (const OptionEntry& entry : command.options) {
    names.emplace_back(entry.name);
    // Numbers start at 1 and must stay below 58, the code of ':', which is tested first below.
    options.push_back(option{names.back().c_str(),
                             entry.values > 0 ? required_argument : no_argument, nullptr,
                             static_cast<int>(options.size()) + 1});
  }
  options.push_back(option{nullptr, 0, nullptr, 0});

  // "+": options and operands are read in the order given, never permuted;
  // an operand is taken here and the reading goes on after it. optind = 0
  // starts the reader afresh.
  opterr = 0;
  optind = 0;
  for (;;) {
    const int at = optind == 0 ? 1 : optind;
    const int found = getopt_long(argc, argv.data(), "+:", options.data(), nullptr);
    if (found == -1) {
      // getopt_long steps over "--" but stays on an operand, so an optind one further on marks the
      // end of the options. In "a -- --jobs", "a" is taken below and "--jobs" here.
      if (at < argc && storage[static_cast<std::size_t>(at)] == "--" && optind == at + 1) {
        for (int k = optind; k < argc; ++k)
          read.operands.push_back(storage[static_cast<std::size_t>(k)]);
        return "";
      }
      if (optind >= argc) return "";
      read.operands.push_back(storage[static_cast<std::size_t>(optind)]);
      ++optind;
      continue;
    }
    const std::string& word = storage[static_cast<std::size_t>(at)];
    // The ':' that follows '+' in the option string makes a missing value come back as ':' instead
    // of '?'.
    if (found == ':') {
      // getopt_long gives the option's number in optopt.
      if (optopt >= 1 && optopt <= static_cast<int>(command.options.size()) &&
          command.options[static_cast<std::size_t>(optopt - 1)].values > 1) {
        return missingWords(command.options[static_cast<std::size_t>(optopt - 1)]);
      }
      return "option " + word.substr(0, word.find('=')) + " needs a value";
    }
    if (found == '?' || found < 1 || found > static_cast<int>(command.options.size())) {
      return notAnOption(command, word);
    }
    const OptionEntry& entry = command.options[static_cast<std::size_t>(found - 1)];
    // The reading goes on after --help, so a later bad word is still reported.
    if (entry.name == "help") {
      read.help = true;
      continue;
    }
    // The name comes from the table, so the abbreviation "--form" is kept as "--format".
    GivenOption given{"--" + std::string(entry.name), {}};
    if (entry.values > 0) given.values.emplace_back(optarg);
    // getopt_long took the first word only; the rest are taken by position, even one with a dash.
    // For "--vary X -1 2 5" at the start, optind is 3 here and 6 after the loop.
    for (int more = 1; more < entry.values; ++more) {
      if (optind >= argc) return missingWords(entry);
      given.values.push_back(storage[static_cast<std::size_t>(optind)]);
      ++optind;
    }
    read.options.push_back(std::move(given));
  }
}

}  // namespace voran
