/*
 * Turns the words of a risk command line into a sampled run, and those of a merge command line
 * into one result joined from shard outputs. Both commands follow the same path: read the words,
 * check them, read the input files whole, hand the bytes to the code that computes, then write the
 * rendered output and release the samples. A command stops at the first problem and returns its
 * status, so wrong usage is reported before an input file is opened. Data passes between the steps
 * in local variables alone.
 */
#include "sweep/risk_command.h"

#include "study/command_words.h"
#include "study/file_bytes.h"
#include "study/tool_messages.h"
#include "sweep/command_table.h"
#include "sweep/parallel_runs.h"
#include "sweep/risk.h"
#include "sweep/risk_output.h"
#include "sweep/risk_run.h"
#include "sweep/risk_shard.h"
#include "sweep/sweep_command.h"
#include "sweep/uncertainty_plot.h"
#include "sweep/whole_file.h"
#include "sweep/wide_points.h"

namespace voran {

namespace {

// Every sample is kept for its percentiles: about 300 bytes each with five
// numbers and a few plans, so that the most need some 300 MB.
constexpr std::size_t kMaxSamples = 1000000;

// The words of the command line that do not go straight into the RiskRequest: file names, the
// output format, and flags that are needed only once all options are known.
struct RiskArguments {
  std::string model;
  std::string uncertain;
  std::string format = "text";
  std::string samplesOut;
  std::string plot;
  PictureFormat plotFormat = PictureFormat::kSvg;
  std::vector<std::string> schedules;
  // Tells a count the user asked for from the request's default of 1000, which matters only with
  // --target-se.
  bool samplesGiven = false;
  bool wideAsked = false;
  std::uint64_t memory = 0;  // --memory, 0: the machine's
};

}  // namespace

// Looks at the first operand alone, by its content and not its name. Words that cannot be read, no
// operand or an unreadable file all give false without a message. The table must hold a "merge"
// command, since the pointer found is dereferenced unchecked.
bool isRiskMerge(const std::vector<std::string>& arguments) {
  CommandWords words;
  if (!readCommandWords(*findCommand("merge"), arguments, words).empty() ||
      words.operands.empty()) {
    return false;
  }
  const FileBytes first = readFileBytes(words.operands[0]);
  return first.read && isRiskShard(first.bytes);
}

int riskMergeCommand(const std::vector<std::string>& arguments) {
  CommandWords words;
  if (const int status = readCommandLine("merge", arguments, words); status != kStudyDone) {
    return status;
  }
  // The samples whose plans are valued again are solved on --jobs threads,
  // each a wide solve for the shards of a wide run, within --memory.
  int jobs = defaultJobs();
  std::uint64_t memory = 0;  // 0: the machine's
  for (const GivenOption& entry : words.options) {
    // at(0) throws if an option came without a value, so an option that takes none must be handled
    // before this line if one is added.
    const std::string& value = entry.values.at(0);
    if (entry.name == "--jobs") {
      if (!parseWholeNumber<int>(value, jobs, 1, 4096)) {
        return studyUsageError("--jobs needs a whole number from 1 to 4096");
      }
    } else if (entry.name == "--memory") {
      if (!parseMemoryBytes(value, memory)) {
        return studyUsageError(
            "--memory needs a number of bytes, with K, M or G if wanted, not \"" + value + "\"");
      }
    } else {
      return studyUsageError("unknown option " + entry.name);
    }
  }
  // All outputs are held in memory before any is merged, so one unreadable file ends the command
  // with nothing written. The bytes are moved, not copied.
  std::vector<std::string> outputs;
  for (const std::string& path : words.operands) {
    FileBytes file = readFileBytes(path);
    if (!file.read)
      return studyFailure(kStudyFileFault, "cannot read " + path + ": " + file.reason);
    outputs.push_back(std::move(file.bytes));
  }
  RiskOutcome merged = mergeRiskOutputs(outputs, jobs, memory);
  // A usage problem is reported through studyUsageError; any other failure keeps the status the
  // merge gave it.
  if (merged.status == kStudyUsage) return studyUsageError(merged.problem);
  if (merged.status != kStudyDone) return studyFailure(merged.status, merged.problem);
  // The status is kept so that the samples are released whether or not the output could be
  // written.
  const int status = studyOutput(merged.output);
  releaseSamples(merged.result.samples, jobs);
  return status;
}

int riskCommand(const std::vector<std::string>& arguments) {
  RiskArguments given;
  RiskRequest request;
  // Set before the options are read, so that --jobs replaces it; the request's own default is a
  // single thread.
  request.jobs = defaultJobs();
  CommandWords words;
  if (const int status = readCommandLine("risk", arguments, words); status != kStudyDone) {
    return status;
  }
  if (words.operands.size() > 1) return studyUsageError("risk studies one model file");
  if (!words.operands.empty()) given.model = words.operands[0];
  for (const GivenOption& entry : words.options) {
    const std::string& option = entry.name;
    // The two flags without a value are dealt with first and skip the rest of the loop, because
    // values.at(0) below would throw for them.
    if (option == "--latin-hypercube") {
      request.sampling = Sampling::kLatinHypercube;
      continue;
    }
    if (option == "--wide") {
      given.wideAsked = true;
      continue;
    }
    const std::string& value = entry.values.at(0);
    if (option == "--uncertain") {
      given.uncertain = value;
    } else if (option == "--format") {
      if (value != "text" && value != "csv" && value != "json") {
        return studyUsageError("--format is text, csv or json, not " + value);
      }
      given.format = value;
    } else if (option == "--samples") {
      if (!parseWholeNumber<std::size_t>(value, request.samples, 1, kMaxSamples)) {
        return studyUsageError("--samples needs a whole number from 1 to " +
                               std::to_string(kMaxSamples));
      }
      given.samplesGiven = true;
    } else if (option == "--seed") {
      if (!parseWholeNumber<std::uint64_t>(value, request.seed, 0, UINT64_MAX)) {
        return studyUsageError("--seed needs a whole number from 0 to 18446744073709551615");
      }
    } else if (option == "--target-se") {
      // Zero is refused because a targetSe of 0 means no target in the request. The negated
      // comparison would turn away a NaN as well.
      if (!parseFiniteNumber(value, request.targetSe) || !(request.targetSe > 0)) {
        return studyUsageError("--target-se needs a positive number");
      }
    } else if (option == "--jobs") {
      if (!parseWholeNumber<int>(value, request.jobs, 1, 4096)) {
        return studyUsageError("--jobs needs a whole number from 1 to 4096");
      }
    } else if (option == "--schedule") {
      // Each --schedule adds one more plan to value, in the order given, whereas the other options
      // overwrite a single setting.
      given.schedules.push_back(value);
    } else if (option == "--plot") {
      if (!pictureFormatOf(value, given.plotFormat)) {
        return studyUsageError("--plot needs a file name ending in .svg or .png");
      }
      given.plot = value;
    } else if (option == "--shard") {
      if (!parseShardWords(value, request.shard.index, request.shard.count)) {
        return studyUsageError("--shard needs K/M with 1 <= K <= M");
      }
    } else if (option == "--samples-out") {
      given.samplesOut = value;
    } else if (option == "--memory") {
      if (!parseMemoryBytes(value, given.memory)) {
        return studyUsageError(
            "--memory needs a number of bytes, with K, M or G if wanted, not \"" + value + "\"");
      }
    } else {
      return studyUsageError("unknown option " + option);
    }
  }
  // Checks that involve several options wait until the loop is over, so that the order of the
  // options does not matter.
  if (given.model.empty()) return studyUsageError("risk needs a model file");
  if (given.memory != 0 && !given.wideAsked) return studyUsageError("--memory belongs to --wide");
  if (given.uncertain.empty()) return studyUsageError("risk needs --uncertain FILE");
  if (request.targetSe > 0 && request.sampling == Sampling::kLatinHypercube) {
    return studyUsageError(
        "--target-se cannot stop a Latin hypercube early: its strata need every sample");
  }
  // Without --samples a target run may go on to the most samples allowed: --target-se 0.01 alone
  // raises the limit from 1000 to 1000000, while with --samples 5000 it stays at 5000.
  if (request.targetSe > 0 && !given.samplesGiven) request.samples = kMaxSamples;
  // A count of 1 is a whole run, so --shard 1/1 may still be combined with a target, a picture or
  // a samples file.
  if (request.shard.count > 1 &&
      (request.targetSe > 0 || !given.plot.empty() || !given.samplesOut.empty())) {
    return studyUsageError(
        "a shard stops at no target and writes no picture or samples file: "
        "the merged run's figures are those of all samples");
  }
  for (const std::string* name : {&given.samplesOut, &given.plot}) {
    if (!name->empty() && namesAReport(*name)) {
      return studyUsageError("the samples file or picture cannot be named like a report");
    }
    // Refused before any work; the write itself refuses it for good.
    if (!name->empty() && pathExists(*name)) {
      return studyFailure(kStudyFileFault, "cannot create " + *name + ": it exists already");
    }
  }

  const FileBytes uncertainFile = readFileBytes(given.uncertain);
  if (!uncertainFile.read) {
    return studyFailure(kStudyFileFault, "cannot read the uncertain file " + given.uncertain +
                                             ": " + uncertainFile.reason);
  }
  const FileBytes modelFile = readFileBytes(given.model);
  if (!modelFile.read) {
    return studyFailure(kStudyFileFault,
                        "cannot read the model file " + given.model + ": " + modelFile.reason);
  }
  RiskAsked asked;
  // A model beyond the run's tables is solved by the wide recursion with
  // --wide, each thread's solve within the memory.
  if (const int status = choosePointSolver(given.model, modelFile.bytes, given.wideAsked,
                                           given.memory, request.jobs, asked.wide);
      status != kStudyDone) {
    return status;
  }
  // The run gets the very bytes the solver was chosen from, so the model file is not read a second
  // time here. The sample count must be copied after the limit was raised for a target. The jobs,
  // the target and the shard travel in the request alone.
  asked.modelPath = given.model;
  asked.modelBytes = modelFile.bytes;
  asked.uncertainBytes = uncertainFile.bytes;
  asked.schedules = given.schedules;
  asked.format = given.format;
  asked.seed = request.seed;
  asked.samples = request.samples;
  asked.sampling = request.sampling;
  RiskOutcome run = runRiskAsked(asked, given.uncertain, request);
  if (run.status == kStudyUsage) return studyUsageError(run.problem);
  if (run.status != kStudyDone) return studyFailure(run.status, run.problem);
  // A reference into run, so its samples must not be released before the files below are rendered
  // from them.
  const RiskResult& result = run.result;
  // The samples file and the picture come before the report: if either fails, the command ends
  // without printing one. A samples file already written stays when the picture then fails.
  if (!given.samplesOut.empty()) {
    const std::string error =
        writeWholeFile(given.samplesOut, renderSamplesCsv(run.request, result), false);
    if (!error.empty()) return studyFailure(kStudyFileFault, error);
  }
  if (!given.plot.empty()) {
    const Drawing drawing =
        runGnuplot(riskPlotScript(result, given.plotFormat), given.plotFormat, kPlotSeconds);
    if (!drawing.error.empty()) return studyFailure(kStudyFileFault, drawing.error);
    const std::string error = writeWholeFile(given.plot, drawing.picture, false);
    if (!error.empty()) return studyFailure(kStudyFileFault, error);
  }
  const int status = studyOutput(run.output);
  // Last, since nothing reads the samples any more. The early returns above leave their memory to
  // the destructors, on one thread.
  releaseSamples(run.result.samples, request.jobs);
  return status;
}

}  // namespace voran
