/*
 * Writes the tool's messages to standard error and its results to standard output, turning
 * failures into exit statuses. studyFailure and studyUsageError return the status so that a
 * command can report and stop in one statement.
 */
#include "study/tool_messages.h"

#include <set>
#include <utility>

#include "check/model_file.h"
#include "runtime/console.h"
#include "study/exit_status.h"

namespace voran {

void studyMessage(const std::string& text) {
  writeConsole(ConsoleStream::kError, "voran-study: " + text + "\n");
}

int studyFailure(int status, const std::string& text) {
  studyMessage(text);
  return status;
}

int studyUsageError(const std::string& problem) {
  studyMessage(problem);
  writeConsole(ConsoleStream::kError, "Try 'voran-study --help' for more information.\n");
  return kStudyUsage;
}

int studyOutput(std::string_view text) {
  WriteFailure why;
  if (writeConsole(ConsoleStream::kOutput, text, &why)) return kStudyDone;
  studyMessage("cannot write the output: " + why.reason);
  return kStudyFileFault;
}

void warnFindings(const CheckReport& check, const std::string& path) {
  std::set<std::pair<int, std::string>> warned;
  for (const Finding& finding : check.findings) {
    // The key is the line together with the sentence, so a repeated finding is dropped while the
    // same sentence on another line still warns.
    if (!warned.insert({finding.line, finding.sentence}).second) continue;
    studyMessage("warning: " + shownFileName(path) + ", line " + std::to_string(finding.line) +
                 ": " + finding.sentence);
  }
}

std::string shownFileName(const std::string& path) {
  return path == kStandardInputName ? "standard input" : path;
}

}  // namespace voran
