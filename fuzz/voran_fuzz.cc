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
#include "engine/model.h"
#include "input/channel.h"
#include "input/field_log.h"
#include "report/report_writer.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/error_location.h"
#include "runtime/run_error.h"

namespace {

// A channel the run itself never uses.
constexpr int kScratchChannel = 3;

struct ReportStart {
  std::string banner;            // the four banner lines
  std::string bannerAndHeading;  // followed by the results heading
};

// Written by the report writer itself, so that the target holds no copy of
// the report's texts: the banner, then the results of a model of no periods,
// which are the heading alone.
ReportStart writtenReportStart() {
  ReportStart start;
  voran::openOutputChannelToString(kScratchChannel, &start.banner, voran::Stmt::kOpenReport);
  voran::writeReportBanner(kScratchChannel);
  voran::closeChannel(kScratchChannel, voran::Stmt::kCloseReport);

  auto noPeriods = std::make_unique<voran::Model>();
  voran::openOutputChannelToString(kScratchChannel, &start.bannerAndHeading,
                                   voran::Stmt::kOpenReport);
  voran::writeReportBanner(kScratchChannel);
  voran::writeReportResults(*noPeriods, kScratchChannel);
  voran::closeChannel(kScratchChannel, voran::Stmt::kCloseReport);
  return start;
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Opening the two files and loading the model: a stop there leaves nothing.
bool stopsBeforeTheBanner(int location) {
  using voran::Stmt;
  return location == voran::errorLocation(Stmt::kOpenReport) ||
         location == voran::errorLocation(Stmt::kOpenModel) || location / 100 == 2;
}

const ReportStart* reportStart = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  voran::setExtendedArithmetic();
  reportStart = new ReportStart(writtenReportStart());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view modelBytes(reinterpret_cast<const char*>(data), size);
  std::string report;
  voran::RunIo io;
  io.modelBytes = &modelBytes;
  io.reportText = &report;
  auto model = std::make_unique<voran::Model>();
  const voran::RunOutcome outcome = voran::executeRun(*model, io);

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
  std::string loggedReport;
  voran::FieldLog log;
  io.reportText = &loggedReport;
  io.fieldLog = &log;
  auto loggedModel = std::make_unique<voran::Model>();
  const voran::RunOutcome logged = voran::executeRun(*loggedModel, io);
  if (logged.exitStatus != outcome.exitStatus || logged.errorNumber != outcome.errorNumber ||
      logged.errorLocation != outcome.errorLocation || loggedReport != report) {
    std::abort();
  }
  for (const voran::FieldRecord& record : log) {
    if (record.kind == voran::FieldKind::kAdjustment) continue;
    if (record.begin > record.end || record.end > size) std::abort();
  }
  return 0;
}
