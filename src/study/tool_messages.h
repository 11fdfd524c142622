// What voran-study says on standard error and how it writes standard output:
// a message names the tool, and a failed or short write of the output is
// said with the system's reason and gives the file-fault status.
#ifndef VORAN_STUDY_TOOL_MESSAGES_H_
#define VORAN_STUDY_TOOL_MESSAGES_H_

#include <string>
#include <string_view>

#include "check/model_check.h"

namespace voran {

// "voran-study: <text>" on standard error.
void studyMessage(const std::string& text);

// The message, then `status`: how every command of voran-study stops.
int studyFailure(int status, const std::string& text);

// A usage error of any command: the problem, the hint every tool gives, and
// kStudyUsage.
int studyUsageError(const std::string& problem);

// Writes `text` to standard output: kStudyDone, or kStudyFileFault after
// saying why it failed.
int studyOutput(std::string_view text);

// Each finding of voran-check on the model file once, as a warning with its
// line, so that a shifted file cannot pass silently.
void warnFindings(const CheckReport& check, const std::string& path);

// The name a model file is shown by: "standard input" for "-".
std::string shownFileName(const std::string& path);

}  // namespace voran

#endif  // VORAN_STUDY_TOOL_MESSAGES_H_
