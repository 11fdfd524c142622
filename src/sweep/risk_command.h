// The command `risk` of voran-study: a model under uncertain numbers.
#ifndef VORAN_SWEEP_RISK_COMMAND_H_
#define VORAN_SWEEP_RISK_COMMAND_H_

#include <string>
#include <vector>

namespace voran {

// Gets the arguments after the command's name, writes its output to
// standard output and its messages to standard error, and returns the exit
// status (those of the sweep commands).
int riskCommand(const std::vector<std::string>& arguments);

// The merge of the outputs of a risk run's shards (`voran-study merge`
// given them): true when the first file is such an output.
bool isRiskMerge(const std::vector<std::string>& arguments);
int riskMergeCommand(const std::vector<std::string>& arguments);

}  // namespace voran

#endif  // VORAN_SWEEP_RISK_COMMAND_H_
