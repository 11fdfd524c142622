// The command `tornado` of voran-study: which numbers of a model matter.
#ifndef VORAN_SWEEP_TORNADO_COMMAND_H_
#define VORAN_SWEEP_TORNADO_COMMAND_H_

#include <string>
#include <vector>

namespace voran {

// Gets the arguments after the command's name, writes its output to
// standard output and its messages to standard error, and returns the exit
// status (those of the sweep commands).
int tornadoCommand(const std::vector<std::string>& arguments);

}  // namespace voran

#endif  // VORAN_SWEEP_TORNADO_COMMAND_H_
