#include "sweep/tornado_command.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "driver/write_all.h"
#include "runtime/file_names.h"
#include "study/file_bytes.h"
#include "sweep/number_name.h"
#include "sweep/parallel_runs.h"
#include "sweep/sweep_command.h"
#include "sweep/tornado.h"
#include "sweep/tornado_output.h"
#include "sweep/uncertainty_plot.h"
#include "sweep/whole_file.h"

namespace voran {

namespace {

int failure(int status, const std::string& text) {
  writeAll(STDERR_FILENO, "voran-study: " + text + "\n");
  return status;
}

int usage(const std::string& text) {
  return failure(kSweepUsage, text + " (voran-study --help shows the usage)");
}

bool parseNumber(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

bool parseCount(const std::string& text, int& value, int low, int high) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end && value >= low && value <= high;
}

}  // namespace

int tornadoCommand(const std::vector<std::string>& arguments) {
  std::string model;
  std::string format = "text";
  std::string plot;
  PictureFormat plotFormat = PictureFormat::kSvg;
  int spider = 0;
  TornadoRequest request;
  request.jobs = defaultJobs();
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    const std::string& option = arguments[k];
    if (option.empty() || option[0] != '-') {
      if (!model.empty()) return usage("tornado studies one model file");
      model = option;
      continue;
    }
    if (k + 1 >= arguments.size()) return usage(option + " needs a value");
    const std::string& value = arguments[++k];
    if (option == "--vary") {
      TornadoRange range;
      const std::size_t equals = value.find('=');
      range.name = value.substr(0, equals);
      const std::optional<FieldRole> role = parseNumberName(range.name);
      if (!role) return usage("cannot vary " + range.name + ": not a number a tornado can vary");
      range.role = *role;
      if (equals != std::string::npos) {
        const std::string ends = value.substr(equals + 1);
        const std::size_t colon = ends.find(':');
        double low = 0;
        double high = 0;
        if (colon == std::string::npos || !parseNumber(ends.substr(0, colon), low) ||
            !parseNumber(ends.substr(colon + 1), high) || !(low < high)) {
          return usage("--vary " + range.name + "=A:B needs two numbers with A < B");
        }
        range.low = low;
        range.high = high;
      }
      for (const TornadoRange& other : request.numbers) {
        if (other.role == range.role) return usage(range.name + " is given twice");
      }
      request.numbers.push_back(range);
    } else if (option == "--range") {
      if (!parseNumber(value, request.percent) || !(request.percent > 0) ||
          request.percent > 1000) {
        return usage("--range needs a percentage above 0 and at most 1000");
      }
    } else if (option == "--steps") {
      if (!parseCount(value, request.steps, 1, 100000)) {
        return usage("--steps needs a whole number from 1 to 100000");
      }
    } else if (option == "--jobs") {
      if (!parseCount(value, request.jobs, 1, 4096)) {
        return usage("--jobs needs a whole number from 1 to 4096");
      }
    } else if (option == "--plot") {
      if (!pictureFormatOf(value, plotFormat)) {
        return usage("--plot needs a file name ending in .svg or .png");
      }
      if (upperCaseName(value.substr(value.rfind('/') + 1)) == "VROUT.TXT") {
        return usage("the picture cannot be named like a report");
      }
      plot = value;
    } else if (option == "--spider") {
      if (!parseCount(value, spider, 1, 100)) {
        return usage("--spider needs a whole number from 1 to 100");
      }
    } else if (option == "--format") {
      if (value != "text" && value != "csv" && value != "json") {
        return usage("--format is text, csv or json, not " + value);
      }
      format = value;
    } else {
      return usage("unknown option " + option);
    }
  }
  if (model.empty()) return usage("tornado needs a model file");
  if (spider > 0 && plot.empty()) return usage("--spider draws into the picture of --plot");
  FileBytes file = readFileBytes(model);
  if (!file.read) {
    return failure(kSweepFileFault, "cannot read the model file " + model + ": " + file.reason);
  }
  request.modelBytes = std::move(file.bytes);
  if (request.numbers.empty()) request.numbers = numbersTheRunReads(request.modelBytes);
  const TornadoResult result = runTornado(request);
  if (result.base.errorNumber != 0) {
    return failure(kSweepModelStops,
                   model + ": the run stops with error " + std::to_string(result.base.errorNumber));
  }
  for (const TornadoRow& row : result.rows) {
    if (!row.error.empty()) return failure(kSweepModelStops, model + ": " + row.error);
  }
  TornadoHeading heading{model, request.percent, request.steps};
  const std::string output = format == "json"  ? renderTornadoJson(heading, result)
                             : format == "csv" ? renderTornadoCsv(result)
                                               : renderTornadoText(heading, result);
  if (!plot.empty()) {
    const Drawing drawing =
        runGnuplot(tornadoPlotScript(result, spider, plotFormat), plotFormat, kPlotSeconds);
    if (!drawing.error.empty()) return failure(kSweepFileFault, drawing.error);
    const std::string error = writeWholeFile(plot, drawing.picture, false);
    if (!error.empty()) return failure(kSweepFileFault, error);
  }
  if (!writeAll(STDOUT_FILENO, output)) {
    return failure(kSweepFileFault,
                   std::string("cannot write the output: ") + std::strerror(errno));
  }
  return kSweepDone;
}

}  // namespace voran
