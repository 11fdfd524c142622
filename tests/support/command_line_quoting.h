// A Windows command line from a program and its arguments: each quoted so
// that the C runtime's parser of the started program gives it back as it
// was (Windows hands a program one string, not an argument vector).
#ifndef VORAN_TESTS_SUPPORT_COMMAND_LINE_QUOTING_H_
#define VORAN_TESTS_SUPPORT_COMMAND_LINE_QUOTING_H_

#include <string>
#include <vector>

namespace voran::testing {

// One argument: as it is when it is not empty and holds no blank or quote;
// otherwise in double quotes, a quote inside escaped by a backslash, and
// backslashes doubled only where a quote (escaped or the closing one)
// follows them.
std::string quotedArgument(const std::string& argument);

std::string commandLineOf(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_COMMAND_LINE_QUOTING_H_
