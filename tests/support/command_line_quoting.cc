/*
 * Quotes arguments one by one and joins them with blanks; a run of backslashes is only counted
 * until what follows it shows how many to write.
 */
#include "support/command_line_quoting.h"

namespace voran::testing {

std::string quotedArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
    return argument;
  }
  std::string text = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // With one backslash before the quote, 1 * 2 + 1 = 3 are written.
    if (c == '"') backslashes = backslashes * 2 + 1;
    text.append(backslashes, '\\');
    backslashes = 0;
    text += c;
  }
  // Undoubled, a last backslash would escape the closing quote.
  text.append(backslashes * 2, '\\');
  text += '"';
  return text;
}

std::string commandLineOf(const std::string& program, const std::vector<std::string>& arguments) {
  std::string line = quotedArgument(program);
  for (const std::string& argument : arguments) line += " " + quotedArgument(argument);
  return line;
}

}  // namespace voran::testing
