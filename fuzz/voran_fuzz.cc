// libFuzzer target: arbitrary bytes as the model file of a whole run, in
// process. The field reader, the loader, the engine and the report writer run
// as in `voran`, with the model read from memory and the report written into
// a string; an error stop returns here instead of ending the process. Every
// input gets a fresh all-zero model, as every run of the program does.
//
// Beyond what the sanitizers catch, the target aborts when a run breaks what
// must hold after any run: it ends normally or with a numbered run-time
// error; a normal end leaves the banner and the results heading; a stop while
// opening the files or loading the model leaves an empty report, any later
// stop the banner and possibly part of the results. Each input also runs a
// second time with the record of how the model file was read, which must
// not change the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "driver/run.h"
#include "runtime/error_location.h"
#include "runtime/error_numbers.h"

namespace {

// The start of every report, written by the program itself so that the
// target holds no copy of the report's texts: the run of a model of no
// partial states and no periods leaves the banner and the results heading.
struct ReportStart {
  std::string banner;            // the four banner lines
  std::string bannerAndHeading;  // followed by the results heading
};

ReportStart writtenReportStart() {
  const voran::InMemoryRun run =
      voran::runModelBytes("t\r\n1 m\r\n0 n\r\n0 t\r\n0 r\r\n0 p\r\n0 c\r\n");
  if (run.outcome.exitStatus != 0) std::abort();
  ReportStart start;
  start.bannerAndHeading = run.report;
  // The heading is its own two lines, an empty one and the heading text:
  // the banner ends at the line end of the empty one.
  const std::size_t heading = run.report.rfind("\r\n", run.report.size() - 3);
  start.banner = run.report.substr(0, heading);
  return start;
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Opening the two files and loading the model: a stop there leaves nothing.
bool stopsBeforeTheBanner(int location) {
  using voran::Stmt;
  return location == voran::errorLocation(Stmt::kOpenReport) ||
         location == voran::errorLocation(Stmt::kOpenModel) ||
         voran::stageOf(location) == voran::RunStage::kLoading;
}

const ReportStart* reportStart = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  reportStart = new ReportStart(writtenReportStart());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view modelBytes(reinterpret_cast<const char*>(data), size);
  const voran::InMemoryRun run = voran::runModelBytes(modelBytes);
  const voran::RunOutcome& outcome = run.outcome;
  const std::string& report = run.report;

  if (outcome.exitStatus == 0) {
    if (outcome.errorNumber != 0 || !startsWith(report, reportStart->bannerAndHeading)) {
      std::abort();
    }
  } else {
    // Internal failures (241 and up) carry no location; all others do.
    const bool numbered =
        outcome.errorNumber >= 1 && outcome.errorNumber <= 255 &&
        outcome.exitStatus == outcome.errorNumber &&
        (outcome.errorLocation > 0) == (outcome.errorNumber < voran::kFirstInternalError);
    if (!numbered) std::abort();
    if (stopsBeforeTheBanner(outcome.errorLocation) ? !report.empty()
                                                    : !startsWith(report, reportStart->banner)) {
      std::abort();
    }
  }

  // The same run again, recording how the model file was read: the record
  // changes nothing of the run, and every field it shows lies in the file.
  const voran::InMemoryRun logged =
      voran::runModelBytes(modelBytes, voran::InMemoryRunOptions{.recordFields = true});
  if (logged.outcome.exitStatus != outcome.exitStatus ||
      logged.outcome.errorNumber != outcome.errorNumber ||
      logged.outcome.errorLocation != outcome.errorLocation || logged.report != report ||
      logged.solved != run.solved) {
    std::abort();
  }
  for (const voran::FieldRecord& record : logged.fields) {
    if (record.kind == voran::FieldKind::kAdjustment) continue;
    if (record.begin > record.end || record.end > size) std::abort();
  }
  return 0;
}
