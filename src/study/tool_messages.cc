#include "study/tool_messages.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include "check/model_file.h"
#include "driver/write_all.h"
#include "study/exit_status.h"

namespace voran {

void studyMessage(const std::string& text) {
  writeAll(STDERR_FILENO, "voran-study: " + text + "\n");
}

int studyOutput(std::string_view text) {
  if (writeAll(STDOUT_FILENO, text)) return kStudyDone;
  studyMessage(std::string("cannot write the output: ") + std::strerror(errno));
  return kStudyFileFault;
}

void warnFindings(const CheckReport& check, const std::string& path) {
  std::set<std::pair<int, std::string>> warned;
  for (const Finding& finding : check.findings) {
    if (!warned.insert({finding.line, finding.sentence}).second) continue;
    studyMessage("warning: " + shownFileName(path) + ", line " + std::to_string(finding.line) +
                 ": " + finding.sentence);
  }
}

std::string shownFileName(const std::string& path) {
  return path == kStandardInputName ? "standard input" : path;
}

}  // namespace voran
