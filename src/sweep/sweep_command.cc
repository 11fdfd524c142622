/*
 * Runs a model over a range of one number or a grid of two, and joins the outputs of runs split
 * into shards. The two computing commands share one path: the words are read into `Common` and the
 * varied numbers, the checks that need no model come next, and `prepareModel` then reads the file
 * and builds the template the request carries. With a picture asked for, the whole result is
 * computed first and goes through `finish`; otherwise blocks go out through a writer as they are
 * computed. The merge computes no points and works on the text of its inputs alone, apart from a
 * last look at the model they name.
 */
#include "sweep/sweep_command.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "check/model_check.h"
#include "check/shown_text.h"
#include "driver/run.h"
#include "driver/wide_run.h"
#include "runtime/error_location.h"
#include "runtime/error_numbers.h"
#include "study/command_words.h"
#include "study/file_bytes.h"
#include "study/model_digest.h"
#include "study/tool_messages.h"
#include "sweep/bounded_read.h"
#include "sweep/command_table.h"
#include "sweep/grid_map.h"
#include "sweep/number_name.h"
#include "sweep/parallel_runs.h"
#include "sweep/plot.h"
#include "sweep/sweep.h"
#include "sweep/sweep_output.h"
#include "sweep/whole_file.h"
#include "sweep/wide_points.h"

namespace voran {

namespace {

// A value of a sweep or a map is written into the model file as the single
// a run stores for it; one beyond the largest single would be written as
// text no run reads as that number. Every point lies between the two ends,
// so the ends decide for all of them. Empty when both are good.
std::string unstorable(const std::string& option, const std::string& text, double value) {
  // The text was already read as a finite double, which reaches much further than a single: 1e39
  // is a good double but becomes infinite as a single, so it is refused here.
  if (std::isfinite(storedValueOf(value))) return "";
  return option + " " + text +
         " does not round to a finite single-precision number (the largest is "
         "3.40282347e38)";
}

// The options both commands share.
struct Common {
  std::string model;
  bool json = false;
  int jobs = defaultJobs();
  Shard shard;
  std::string plot;
  PictureFormat plotFormat = PictureFormat::kSvg;  // by the extension of `plot`
  bool force = false;                              // --plot may replace a file
  int plotSeconds = kPlotSeconds;
  int maxSwitches = kMaxSwitchesPerInterval;
  int refine = 0;
  bool wide = false;         // --wide
  std::uint64_t memory = 0;  // --memory, 0: the machine's
  // The template, the findings, the digest and a picture's title are all taken from these bytes,
  // so they agree even if the file changes on disk during the run.
  std::string modelBytes;    // once read
};

// Reads a shared option; returns false when it is not one, and an error text
// when it is one that is wrong.
bool commonOption(const GivenOption& given, Common& common, std::string& error) {
  const std::string& option = given.name;
  // Null for an option given without a value, so only the branches of options that take one may
  // dereference it.
  const std::string* const value = given.values.empty() ? nullptr : &given.values[0];
  if (option == "--format") {
    if (*value == "json") {
      common.json = true;
    } else if (*value == "csv") {
      common.json = false;
    } else {
      error = "--format is csv or json, not " + *value;
    }
    // True with `error` set still means the option was recognised. Both callers look at `error`
    // before they go on to the next option.
    return true;
  }
  if (option == "--jobs") {
    if (!parseWholeNumber(*value, common.jobs, 1, 4096)) {
      error = "--jobs needs a whole number from 1 to 4096";
    }
    return true;
  }
  if (option == "--shard") {
    if (!parseShardWords(*value, common.shard.index, common.shard.count)) {
      error = "--shard needs K/M with 1 <= K <= M";
    }
    return true;
  }
  if (option == "--force") {
    common.force = true;
    return true;
  }
  if (option == "--wide") {
    common.wide = true;
    return true;
  }
  if (option == "--memory") {
    if (!parseMemoryBytes(*value, common.memory)) {
      error = "--memory needs a number of bytes, with K, M or G if wanted, not \"" + *value + "\"";
    }
    return true;
  }
  if (option == "--plot-seconds") {
    if (!parseWholeNumber(*value, common.plotSeconds, 1, 86400)) {
      error = "--plot-seconds needs a whole number from 1 to 86400";
    }
    return true;
  }
  if (option == "--max-switches") {
    if (!parseWholeNumber(*value, common.maxSwitches, 1, 100000)) {
      error = "--max-switches needs a whole number from 1 to 100000";
    }
    return true;
  }
  if (option == "--refine") {
    if (!parseWholeNumber(*value, common.refine, 0, 1000)) {
      error = "--refine needs a whole number from 0 to 1000";
    }
    return true;
  }
  if (option == "--plot") {
    // The ending of the name alone decides the format. The plot script and the drawing both use
    // the value set here, so the two agree.
    if (!pictureFormatOf(*value, common.plotFormat)) {
      error = "--plot needs a file name ending in .svg or .png";
    }
    common.plot = *value;
    return true;
  }
  return false;
}

// The model's bytes and the places of the varied numbers.
int prepareModel(Common& common, const std::vector<FieldRole>& roles, ModelTemplate& model) {
  // Looked at before any point is computed, so that a long run does not end in a picture that
  // cannot be written. `finish` passes the same --force on when it writes, since a file of that
  // name may appear in the meantime.
  if (!common.plot.empty() && !common.force && pathExists(common.plot)) {
    return studyFailure(kStudyFileFault, "cannot create " + common.plot +
                                             ": it exists already (--force replaces it)");
  }
  // Held as far as a run reads it, as every command reads a model.
  FileBytes file = readFileBytes(common.model);
  if (!file.read) {
    return studyFailure(kStudyFileFault,
                        "cannot read the model file " + common.model + ": " + file.reason);
  }
  common.modelBytes = std::move(file.bytes);
  // Refers to the member and not to `file`, whose bytes have just been moved away.
  const std::string& bytes = common.modelBytes;
  warnFindings(checkModel(bytes), common.model);
  // Can only be judged once all options are read, because --memory may stand before --wide on the
  // command line.
  if (common.memory != 0 && !common.wide) return studyUsageError("--memory belongs to --wide");
  bool wide = false;
  // `wide` is the outcome of the choice, while `common.wide` is only what was asked for. The
  // template below is built with the outcome, so this step has to come first.
  if (const int status =
          choosePointSolver(common.model, bytes, common.wide, common.memory, common.jobs, wide);
      status != kStudyDone) {
    return status;
  }
  TemplateResult found = makeTemplate(bytes, roles, wide);
  if (!found.error.empty()) return studyFailure(kStudyRunStops, common.model + ": " + found.error);
  model = std::move(found.model);
  return kStudyDone;
}

// The model's title as the report shows it, for a picture's title; empty
// when the model does not load far enough to have one.
std::string modelTitle(const std::string& bytes) {
  // Costs a run of its own, with its results not written, just to get at the loaded title. Only
  // the picture paths call it.
  const InMemoryRun run = runModelBytes(bytes, InMemoryRunOptions{.writeResults = false});
  return run.model != nullptr ? visibleBytes(run.model->parameters.title) : "";
}

// The last step when a picture may be wanted. The picture is drawn and written before the report
// goes out, so a failed picture leaves standard output empty and the status tells of it.
int finish(const Common& common, const std::string& output, const std::string& script) {
  if (!common.plot.empty()) {
    // A picture goes to a new file only: voran-study changes no file it did
    // not create, and never a report.
    if (namesAReport(common.plot)) {
      return studyFailure(kStudyUsage, "the picture cannot be named like a report");
    }
    const Drawing drawing = runGnuplot(script, common.plotFormat, common.plotSeconds);
    if (!drawing.error.empty()) return studyFailure(kStudyFileFault, drawing.error);
    const std::string error = writeWholeFile(common.plot, drawing.picture, common.force);
    if (!error.empty()) return studyFailure(kStudyFileFault, error);
  }
  return studyOutput(output);
}

}  // namespace

// The ends are kept twice: as doubles for the request, and as the words given for the output,
// which records them and lets a merge compare shards.
int sweepCommand(const std::vector<std::string>& arguments) {
  Common common;
  VariedNumber varied;
  // Optional, so that an end left out differs from an end of 0. `stepsGiven` does the same for the
  // count.
  std::optional<double> from;
  std::optional<double> to;
  bool stepsGiven = false;
  CommandWords words;
  if (const int status = readCommandLine("sweep", arguments, words); status != kStudyDone) {
    return status;
  }
  if (words.operands.size() > 1) return studyUsageError("only one model file can be swept");
  if (!words.operands.empty()) common.model = words.operands[0];
  for (const GivenOption& given : words.options) {
    std::string error;
    if (commonOption(given, common, error)) {
      if (!error.empty()) return studyUsageError(error);
      continue;
    }
    const std::string& option = given.name;
    const std::string& value = given.values.at(0);
    // Filled by the parse in the third condition below and used by the branches after it. The last
    // branch takes whatever is not --from as --to, so a new option with a value needs a branch of
    // its own before the parse.
    double number = 0;
    if (option == "--vary") {
      varied.name = value;
    } else if (option == "--steps") {
      if (!parseWholeNumber(value, varied.steps, 1, 10000000)) {
        return studyUsageError("--steps needs a whole number from 1 to 10000000");
      }
      stepsGiven = true;
    } else if (!parseFiniteNumber(value, number)) {
      return studyUsageError(option + " needs a number, not " + value);
    } else if (const std::string bad = unstorable(option, value, number); !bad.empty()) {
      return studyUsageError(bad);
    } else {
      (option == "--from" ? from : to) = number;
      (option == "--from" ? varied.from : varied.to) = value;
    }
  }
  if (common.model.empty()) return studyUsageError("sweep needs a model file");
  if (varied.name.empty() || !from || !to || !stepsGiven) {
    return studyUsageError("sweep needs --vary NAME --from A --to B --steps K");
  }
  const std::optional<FieldRole> role = parseNumberName(varied.name);
  if (!role)
    return studyUsageError("cannot vary " + varied.name + ": not a number a sweep can vary");
  // A shard K/M computes only the points whose index leaves K - 1 when divided by M. Shard 1/3 has
  // points 0, 3, 6 and so on, which would leave gaps in a curve.
  if (!common.plot.empty() && common.shard.count > 1) {
    return studyUsageError("a shard draws no picture: draw it from the merged output's run");
  }
  SweepRequest request;
  const std::vector<FieldRole> roles{*role};
  if (const int status = prepareModel(common, roles, request.model); status != kStudyDone) {
    return status;
  }
  request.from = *from;
  request.to = *to;
  request.steps = varied.steps;
  request.jobs = common.jobs;
  request.shard = common.shard;
  request.maxSwitches = common.maxSwitches;
  request.refine = common.refine;
  // Describes the run in its output. Shards merge only if their descriptions agree in all but the
  // shard's index, its record count and the model's path, so the digest is of the very bytes that
  // were run.
  const OutputSource source{{varied},           common.shard,
                            common.model,       sha256Hex(common.modelBytes),
                            common.maxSwitches, common.refine};
  if (!common.plot.empty()) {
    // A picture needs every point at once.
    const SweepResult sweep = runSweep(request);
    return finish(common,
                  common.json ? renderSweepJson(source, sweep) : renderSweepCsv(source, sweep),
                  sweepPlotScript(modelTitle(common.modelBytes), varied, sweep, common.plotFormat));
  }
  // Otherwise the points go out as they are computed, a block at a time.
  SweepWriter writer{source, common.json, 0, 0, ""};
  // The first failed write is said and stops the output.
  int status = studyOutput(sweepBegin(writer));
  if (status == kStudyDone) {
    // The callback returns false after a failed write to end the sweep, and `status` keeps that
    // failure for the return below.
    streamSweep(request, [&](const SweepResult& block) {
      status = studyOutput(sweepBlock(writer, block));
      return status == kStudyDone;
    });
  }
  // Skipped after a failed write. A shard's output cut off that way has no closing #shard record,
  // or no end to its JSON, and a merge refuses it.
  if (status == kStudyDone) status = studyOutput(sweepEnd(writer));
  return status;
}

// Works as the sweep does, with two axes. `varied` keeps the words and `axes` the numbers, pushed
// together, so the same position in both means the same number, in the order of the --vary
// options.
int mapCommand(const std::vector<std::string>& arguments) {
  Common common;
  std::vector<VariedNumber> varied;
  std::vector<Axis> axes;
  CommandWords words;
  if (const int status = readCommandLine("map", arguments, words); status != kStudyDone) {
    return status;
  }
  if (words.operands.size() > 1) return studyUsageError("only one model file can be mapped");
  if (!words.operands.empty()) common.model = words.operands[0];
  for (const GivenOption& given : words.options) {
    std::string error;
    if (commonOption(given, common, error)) {
      if (!error.empty()) return studyUsageError(error);
      continue;
    }
    // What is left is --vary NAME A B K.
    const std::vector<std::string>& axisWords = given.values;
    // The 1 only fills the place of the steps until the fourth word is read below.
    VariedNumber number{axisWords.at(0), axisWords.at(1), axisWords.at(2), 1};
    Axis axis;
    if (!parseFiniteNumber(number.from, axis.from) || !parseFiniteNumber(number.to, axis.to)) {
      return studyUsageError("--vary " + number.name + " needs two numbers A and B");
    }
    for (const auto& [text, value] : {std::pair{number.from, axis.from}, {number.to, axis.to}}) {
      if (const std::string bad = unstorable("--vary " + number.name, text, value); !bad.empty()) {
        return studyUsageError(bad);
      }
    }
    if (!parseWholeNumber(axisWords.at(3), number.steps, 1, 100000)) {
      return studyUsageError("--vary " + number.name + " needs a whole number K from 1 to 100000");
    }
    axis.steps = number.steps;
    varied.push_back(number);
    axes.push_back(axis);
  }
  if (common.model.empty()) return studyUsageError("map needs a model file");
  // Counted after the loop, so one --vary and three of them get the same message.
  if (varied.size() != 2) return studyUsageError("map needs --vary twice: NAME A B K");
  std::vector<FieldRole> roles;
  for (const VariedNumber& number : varied) {
    const std::optional<FieldRole> role = parseNumberName(number.name);
    if (!role)
      return studyUsageError("cannot vary " + number.name + ": not a number a map can vary");
    // Pushed in the order of `varied`, so that the template's roles line up with `axes[0]` and
    // `axes[1]` in the request.
    roles.push_back(*role);
  }
  // Compares the fields and not the names, so two names that lead to one field are refused too.
  if (roles[0] == roles[1]) return studyUsageError("map needs two different numbers");
  if (!common.plot.empty() && common.shard.count > 1) {
    return studyUsageError("a shard draws no picture: draw it from a whole run");
  }
  // Each cell is a run: a grid with more than a run may compute is refused
  // before any run, with its size.
  const std::uint64_t cellCount = static_cast<std::uint64_t>(axes[0].count()) * axes[1].count();
  // Rounded up, which is the size of the largest shard: 10 cells in 3 shards give 4, as shard 1
  // holds cells 0, 3, 6 and 9. The product above is taken in 64 bits because two axes of 100,000
  // steps make 100,001 x 100,001 = 10,000,200,001 cells.
  const std::uint64_t shardCells =
      cellCount / static_cast<std::uint64_t>(common.shard.count) +
      (cellCount % static_cast<std::uint64_t>(common.shard.count) != 0 ? 1 : 0);
  // The limit is on this run's share and not on the grid. The grid of 10,000,200,001 cells is
  // refused with 1000 shards, at 10,000,201 cells each, and accepted with 1001.
  if (shardCells > kMaxPointsPerRun) {
    return studyUsageError("the grid has " + std::to_string(cellCount) + " cells, " +
                           std::to_string(shardCells) + " in this run; one run computes at most " +
                           std::to_string(kMaxPointsPerRun) + " (fewer steps, or --shard K/M)");
  }
  MapRequest request;
  if (const int status = prepareModel(common, roles, request.model); status != kStudyDone) {
    return status;
  }
  request.first = axes[0];
  request.second = axes[1];
  request.jobs = common.jobs;
  request.shard = common.shard;
  // The map request takes neither the switch limit nor the refinement, but both are recorded here,
  // and a merge asks shards to agree on them.
  const OutputSource source{
      varied,       common.shard, common.model, sha256Hex(common.modelBytes), common.maxSwitches,
      common.refine};
  if (!common.plot.empty()) {
    const std::vector<MapCell> cells = runMap(request);
    return finish(common, common.json ? renderMapJson(source, cells) : renderMapCsv(source, cells),
                  mapPlotScript(modelTitle(common.modelBytes), varied[0], varied[1], cells,
                                common.plotFormat));
  }
  MapWriter writer{source, common.json, 0};
  // The first failed write is said and stops the output.
  int status = studyOutput(mapBegin(writer));
  if (status == kStudyDone) {
    // As in the sweep: false from the callback ends the map, and the closing part is written only
    // if every block went out.
    streamMap(request, [&](const std::vector<MapCell>& block) {
      status = studyOutput(mapBlock(writer, block));
      return status == kStudyDone;
    });
  }
  if (status == kStudyDone) status = studyOutput(mapEnd(writer));
  return status;
}

// Nothing goes to standard output until all inputs are read, joined and checked, so a failed merge
// leaves no partial output.
int mergeCommand(const std::vector<std::string>& arguments) {
  CommandWords words;
  if (const int status = readCommandLine("merge", arguments, words); status != kStudyDone) {
    return status;
  }
  if (words.operands.empty()) return studyUsageError("merge needs the output files of the shards");
  if (!words.options.empty()) {
    return studyUsageError(words.options[0].name +
                           " belongs to the merge of a risk run's shards, which solves again");
  }
  std::vector<MergeInput> inputs;
  std::size_t total = 0;
  for (const std::string& path : words.operands) {
    // Each file may use only what the earlier ones left of the limit: after 700 MiB the next may
    // hold 324 MiB. As no read goes past its share, `total` stays within the limit and the
    // subtraction does not wrap around.
    BoundedRead file = readAtMost(path, kMaxMergeBytes - total);
    // Asked before `read`, so that a file over the limit gets the message about the limit and not
    // one about reading.
    if (file.tooLarge) {
      return studyFailure(kStudyNoMemory, "cannot merge: the outputs pass " +
                                              std::to_string(kMaxMergeBytes) + " bytes at " + path);
    }
    if (!file.read)
      return studyFailure(kStudyFileFault, "cannot read " + path + ": " + file.reason);
    total += file.bytes.size();
    inputs.push_back(MergeInput{path, std::move(file.bytes)});
  }
  // The first byte of the first input stands for all of them here, by the same test `mergeOutputs`
  // uses. That function then refuses inputs of mixed kinds.
  if (!inputs.empty() && !inputs[0].bytes.empty() && inputs[0].bytes[0] == '{' &&
      total > kMaxMergeJsonBytes) {
    return studyFailure(kStudyNoMemory, "cannot merge: JSON outputs of " + std::to_string(total) +
                                            " bytes pass the " +
                                            std::to_string(kMaxMergeJsonBytes) +
                                            " a JSON merge reads (CSV merges up to " +
                                            std::to_string(kMaxMergeBytes) + ")");
  }
  const MergeResult merged = mergeOutputs(inputs);
  if (!merged.error.empty()) return studyFailure(kStudyDataFault, "cannot merge: " + merged.error);
  // The findings of the model the shards name, when it is still there as it
  // was.
  // Only a regular file is read: the path comes from the outputs, and a
  // pipe or a device of that name could hang or flood the merge.
  struct stat info {};
  const bool regular = stat(merged.modelPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  FileBytes model = regular ? readFileBytes(merged.modelPath) : FileBytes{};
  // Findings are shown only when the digest still matches, since those of an edited model would
  // not describe the one that was run.
  if (model.read && sha256Hex(model.bytes) == merged.modelSha256) {
    warnFindings(checkModel(model.bytes), merged.modelPath);
  } else {
    // Used for its message alone. The returned status is dropped, so a model that has moved or
    // changed does not make a good merge fail.
    studyFailure(kStudyDone, "warning: " + merged.modelPath +
                                 " is not the model the shards were computed from any more; its "
                                 "findings are not shown");
  }
  return studyOutput(merged.text);
}

}  // namespace voran
