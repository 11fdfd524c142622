/*
 * Runs the tornado command from its words to its output. The options are read into one
 * TornadoRequest and checked together, then the model file is read, the solver chosen, the tornado
 * run and the result rendered. Each step that fails returns its status at once, so faults in the
 * command line are reported before the model is opened, and the report is given out only after a
 * wanted picture has been written.
 */
#include "sweep/tornado_command.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "study/command_words.h"
#include "study/file_bytes.h"
#include "study/tool_messages.h"
#include "sweep/command_table.h"
#include "sweep/number_name.h"
#include "sweep/parallel_runs.h"
#include "sweep/sweep_command.h"
#include "sweep/tornado.h"
#include "sweep/tornado_output.h"
#include "sweep/uncertainty_plot.h"
#include "sweep/whole_file.h"
#include "sweep/wide_points.h"

namespace voran {

namespace {}  // namespace

int tornadoCommand(const std::vector<std::string>& arguments) {
  std::string model;
  std::string format = "text";
  std::string plot;
  PictureFormat plotFormat = PictureFormat::kSvg;
  int spider = 0;
  bool wideAsked = false;
  std::uint64_t memory = 0;  // --memory, 0: the machine's
  TornadoRequest request;
  // Set before the options are read, so that --jobs can replace it.
  request.jobs = defaultJobs();
  CommandWords words;
  if (const int status = readCommandLine("tornado", arguments, words); status != kStudyDone) {
    return status;
  }
  if (words.operands.size() > 1) return studyUsageError("tornado studies one model file");
  if (!words.operands.empty()) model = words.operands[0];
  for (const GivenOption& given : words.options) {
    const std::string& option = given.name;
    const std::string value = given.values.empty() ? "" : given.values[0];
    if (option == "--vary") {
      TornadoRange range;
      // For "interestRate=2:5" the name is the text before '=', and the ends 2 and 5 are split at
      // the colon. Without '=' the substr takes the whole value as the name, and the range stays
      // empty so that --range applies.
      const std::size_t equals = value.find('=');
      range.name = value.substr(0, equals);
      const std::optional<FieldRole> role = parseNumberName(range.name);
      if (!role)
        return studyUsageError("cannot vary " + range.name + ": not a number a tornado can vary");
      range.role = *role;
      if (equals != std::string::npos) {
        const std::string ends = value.substr(equals + 1);
        const std::size_t colon = ends.find(':');
        double low = 0;
        double high = 0;
        // Written as !(low < high), so equal ends are refused as well as reversed ones.
        if (colon == std::string::npos || !parseFiniteNumber(ends.substr(0, colon), low) ||
            !parseFiniteNumber(ends.substr(colon + 1), high) || !(low < high)) {
          return studyUsageError("--vary " + range.name + "=A:B needs two numbers with A < B");
        }
        range.low = low;
        range.high = high;
      }
      // Compared by role and not by spelling, since the role is what picks the number in the
      // model.
      for (const TornadoRange& other : request.numbers) {
        if (other.role == range.role) return studyUsageError(range.name + " is given twice");
      }
      request.numbers.push_back(range);
    } else if (option == "--range") {
      // Above 100 percent the range crosses zero: 150 percent of 2 runs from -1 to 5.
      if (!parseFiniteNumber(value, request.percent) || !(request.percent > 0) ||
          request.percent > 1000) {
        return studyUsageError("--range needs a percentage above 0 and at most 1000");
      }
    } else if (option == "--steps") {
      // K steps make K + 1 points, so the least value, 1, still computes both ends.
      if (!parseWholeNumber(value, request.steps, 1, 100000)) {
        return studyUsageError("--steps needs a whole number from 1 to 100000");
      }
    } else if (option == "--jobs") {
      if (!parseWholeNumber(value, request.jobs, 1, 4096)) {
        return studyUsageError("--jobs needs a whole number from 1 to 4096");
      }
    } else if (option == "--plot") {
      if (!pictureFormatOf(value, plotFormat)) {
        return studyUsageError("--plot needs a file name ending in .svg or .png");
      }
      if (namesAReport(value)) {
        return studyUsageError("the picture cannot be named like a report");
      }
      plot = value;
    } else if (option == "--spider") {
      if (!parseWholeNumber(value, spider, 1, 100)) {
        return studyUsageError("--spider needs a whole number from 1 to 100");
      }
    } else if (option == "--wide") {
      wideAsked = true;
    } else if (option == "--memory") {
      if (!parseMemoryBytes(value, memory)) {
        return studyUsageError(
            "--memory needs a number of bytes, with K, M or G if wanted, not \"" + value + "\"");
      }
    } else if (option == "--format") {
      if (value != "text" && value != "csv" && value != "json") {
        return studyUsageError("--format is text, csv or json, not " + value);
      }
      format = value;
    } else {
      return studyUsageError("unknown option " + option);
    }
  }
  // What depends on several options is checked after the loop, because they may come in any order:
  // --memory may stand before --wide, and --spider before --plot.
  if (model.empty()) return studyUsageError("tornado needs a model file");
  if (memory != 0 && !wideAsked) return studyUsageError("--memory belongs to --wide");
  if (spider > 0 && plot.empty())
    return studyUsageError("--spider draws into the picture of --plot");
  // Refused before any work; the write itself refuses it for good.
  if (!plot.empty() && pathExists(plot)) {
    return studyFailure(kStudyFileFault, "cannot create " + plot + ": it exists already");
  }
  FileBytes file = readFileBytes(model);
  if (!file.read) {
    return studyFailure(kStudyFileFault,
                        "cannot read the model file " + model + ": " + file.reason);
  }
  request.modelBytes = std::move(file.bytes);
  // The findings are only warnings here: nothing is returned for them, and the command goes on to
  // the run.
  warnFindings(checkModel(request.modelBytes), model);
  // Has to come before numbersTheRunReads and runTornado, which both take request.wide, and
  // nothing else in this function sets it. The bytes must already be in the request.
  if (const int status = choosePointSolver(model, request.modelBytes, wideAsked, memory,
                                           request.jobs, request.wide);
      status != kStudyDone) {
    return status;
  }
  // Without any --vary, the numbers are those the model itself makes the run read.
  if (request.numbers.empty()) {
    request.numbers = numbersTheRunReads(request.modelBytes, request.wide);
  }
  const TornadoResult result = runTornado(request);
  // Checked ahead of the rows, since a model that stops unchanged gives no base to compare them
  // with.
  if (result.base.errorNumber != 0) {
    return studyFailure(kStudyRunStops, model + ": the run stops with error " +
                                            std::to_string(result.base.errorNumber));
  }
  // One row with an error ends the command without a report. That is a number whose template
  // failed or whose range leaves single precision. A run that merely stops at one end of a range
  // sets no row error; that row stays, without a swing.
  for (const TornadoRow& row : result.rows) {
    if (!row.error.empty()) return studyFailure(kStudyRunStops, model + ": " + row.error);
  }
  TornadoHeading heading{model, request.percent, request.steps};
  // Rendered before the picture is drawn but held back until the end, so a failure of gnuplot or
  // of the write leaves no report behind.
  const std::string output = format == "json"  ? renderTornadoJson(heading, result)
                             : format == "csv" ? renderTornadoCsv(result)
                                               : renderTornadoText(heading, result);
  if (!plot.empty()) {
    const Drawing drawing =
        runGnuplot(tornadoPlotScript(result, spider, plotFormat), plotFormat, kPlotSeconds);
    if (!drawing.error.empty()) return studyFailure(kStudyFileFault, drawing.error);
    const std::string error = writeWholeFile(plot, drawing.picture, false);
    if (!error.empty()) return studyFailure(kStudyFileFault, error);
  }
  return studyOutput(output);
}

}  // namespace voran
