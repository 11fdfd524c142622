/*
 * Runs a model held in memory and tells how its report differs from an older one read from a file
 * or standard input. verifyCommand reads the model, opens the report and only then runs the model;
 * compareWithFile walks both reports in step and returns a count with a bounded list of
 * differences, from which the text is made. The exit status follows a fixed precedence: a failed
 * read returns at once, then come a failed output, a run that stops, and last a difference in the
 * report or in the given error number.
 */
#include "study/verify_command.h"

#include <cstdint>
#include <vector>

#include "check/model_check.h"
#include "check/model_file.h"
#include "driver/run.h"
#include "runtime/file_calls.h"
#include "study/exit_status.h"
#include "study/file_bytes.h"
#include "study/report_lines.h"
#include "study/tool_messages.h"
#include "study/verify.h"

namespace voran {

namespace {

struct Comparison {
  std::uint64_t count = 0;
  std::vector<ReportDifference> listed;  // the first kListedDifferences
  bool readFailed = false;
  std::string readFailure;  // the system's reason for a failed read of the report
};

// Counts every difference but moves only the first ones into the list, which bounds memory when
// the reports differ everywhere. Emptying `found` matters: compareReportLine appends, so anything
// left there would be counted again with the next line.
void keep(Comparison& result, std::vector<ReportDifference>& found) {
  for (ReportDifference& difference : found) {
    ++result.count;
    if (result.listed.size() < kListedDifferences) result.listed.push_back(std::move(difference));
  }
  found.clear();
}

Comparison compareWithFile(int fd, const std::string& newReport) {
  Comparison result;
  const std::vector<ReportLine> newLines = splitReportLines(newReport);
  ReportLineReader reader;
  reader.fd = fd;
  ReportComparison comparison;
  std::vector<ReportDifference> found;
  ReportLine oldLine;
  std::size_t k = 0;
  // Goes on until both reports have ended: with 10 old lines and 12 new ones, rounds 11 and 12
  // pass null for the old line.
  for (;;) {
    const bool oldThere = readReportLine(reader, oldLine);
    // Asked before oldThere is used, so that a failed read is not taken for the end of the report
    // and shown as missing lines.
    if (reader.failed) {
      result.readFailed = true;
      result.readFailure = reader.failure;
      return result;
    }
    const ReportLine* newLine = k < newLines.size() ? &newLines[k] : nullptr;
    if (!oldThere && newLine == nullptr) break;
    compareReportLine(comparison, oldThere ? &oldLine : nullptr, newLine, found);
    keep(result, found);
    ++k;
  }
  return result;
}

}  // namespace

int verifyCommand(const VerifyRequest& request) {
  const std::string& modelPath = request.modelPath;
  const std::string& reportPath = request.reportPath;
  const FileBytes model = readFileBytes(modelPath);
  if (!model.read) {
    studyMessage("cannot read the model file " + shownFileName(modelPath) + ": " + model.reason);
    return kStudyFileFault;
  }
  const bool reportFromInput = reportPath == kStandardInputName;
  const FileCalls& calls = kSystemFileCalls;
  int fd = reportFromInput ? standardInputFile() : -1;
  while (!reportFromInput && fd < 0) {
    fd = calls.open(calls.context, reportPath.c_str(), FileAccess::kRead);
    if (fd >= 0) break;
    const std::string reason = calls.reason(calls.context);
    // An interrupted open is made again.
    if (calls.failure(calls.context, FileOperation::kOpenForReading) == 0) continue;
    studyMessage("cannot read the report " + reportPath + ": " + reason);
    return kStudyFileFault;
  }
  const CheckReport check = checkModel(model.bytes);
  warnFindings(check, modelPath);
  InMemoryRun run = runModelBytes(model.bytes);
  const Comparison compared = compareWithFile(fd, run.report);
  // Closed before the read failure is looked at, so both ways out release it. Standard input was
  // not opened here and is left alone.
  if (!reportFromInput) calls.close(calls.context, fd);
  if (compared.readFailed) {
    studyMessage("cannot read the report " + shownFileName(reportPath) + ": " +
                 compared.readFailure);
    return kStudyFileFault;
  }

  std::string out;
  const bool stops = run.outcome.errorNumber != 0;
  if (stops) {
    out += check.outcome.sentence + "\n";
    if (request.error) {
      out += *request.error == run.outcome.errorNumber
                 ? "The old run stopped with the same error, " +
                       std::to_string(run.outcome.errorNumber) + ".\n"
                 : "The old run stopped with error " + std::to_string(*request.error) +
                       ", this one stops with error " + std::to_string(run.outcome.errorNumber) +
                       ".\n";
    }
  } else if (request.error) {
    out += "The old run stopped with error " + std::to_string(*request.error) +
           ", this one ends normally.\n";
  }
  const std::string what =
      stops ? "what the run leaves of its report" : "the report of " + shownFileName(modelPath);
  const std::string shownReport = shownFileName(reportPath);
  if (compared.count == 0) {
    out +=
        shownReport + " is " + what + " (the text of the credit lines 3 and 4 is not compared).\n";
  } else {
    out += shownReport + " differs from " + what + " in " + std::to_string(compared.count) +
           (compared.count == 1 ? " place" : " places") +
           " (the text of the credit lines 3 and 4 is not compared):\n";
    for (const ReportDifference& difference : compared.listed) {
      out += "  " + describeDifference(difference) + "\n";
    }
    // With 1003 differences, 1000 are listed and this line tells of 3 more.
    if (compared.count > compared.listed.size()) {
      out += "  ... and " + std::to_string(compared.count - compared.listed.size()) +
             " more, not listed.\n";
    }
  }
  const int written = studyOutput(out);
  if (written != kStudyDone) return written;
  // A run that stops settles the status whatever the comparison found, even when the old run
  // stopped with the same error.
  if (stops) return kStudyRunStops;
  // Reached only when this run ends normally, so an error number given for the old run is a
  // difference in itself, even if the reports agree.
  const bool errorDiffers = request.error.has_value();
  return compared.count == 0 && !errorDiffers ? kStudyDone : kStudyReportsDiffer;
}

}  // namespace voran
