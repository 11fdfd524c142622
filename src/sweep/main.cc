// voran-study: the solved model as data (tables as CSV or JSON), the optimal
// plan explained in money and weighed partial state by partial state, a
// schedule of the user's own valued against it, and an old report verified
// against the report this system writes. It never writes a report file and
// changes no file; only sweep and map --plot write the picture they are asked
// for.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/model_check.h"
#include "check/shown_text.h"
#include "driver/run.h"
#include "driver/wide_run.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/console.h"
#include "runtime/file_names.h"
#include "study/command_words.h"
#include "study/exit_status.h"
#include "study/file_bytes.h"
#include "study/plan_text.h"
#include "study/schedule.h"
#include "study/study.h"
#include "study/study_json.h"
#include "study/tables.h"
#include "study/tool_messages.h"
#include "study/verify.h"
#include "study/verify_command.h"
#include "study/wide_study.h"
#include "sweep/command_table.h"
#include "sweep/risk_command.h"
#include "sweep/sweep_command.h"
#include "sweep/tornado_command.h"
#include "sweep/wide_points.h"

namespace {

// One text serves --help for the tool and for its commands. The parsing does not read it, so an
// option or a format that changes in the code has to be changed here as well.
constexpr std::string_view kUsage =
    "usage: voran-study plan [--format text|json] [--schedule T:I,T:I,...] [--wide]\n"
    "                        [--memory BYTES] [MODEL]\n"
    "       voran-study tables [--format csv|json] [--wide] [--memory BYTES] [MODEL]\n"
    "       voran-study verify [--error NUMBER] MODEL REPORT\n"
    "       voran-study sweep MODEL --vary NAME --from A --to B --steps K [OPTIONS]\n"
    "       voran-study map MODEL --vary NAME A B K --vary NAME2 A2 B2 K2 [OPTIONS]\n"
    "       voran-study merge [--jobs N] [--memory BYTES] OUTPUT...\n"
    "       voran-study tornado MODEL [--vary NAME[=A:B]]... [--range P] [OPTIONS]\n"
    "       voran-study risk MODEL --uncertain FILE [OPTIONS]\n"
    "       voran-study --help | --version\n"
    "\n"
    "Studies a model in memory with the very run voran makes; the only files it\n"
    "writes are those of --plot and --samples-out. Without MODEL, plan and tables\n"
    "read the model file voran would read in the current folder (VRIN.txt, any\n"
    "case); a MODEL or REPORT of - is standard input. -- ends the options.\n"
    "\n"
    "  plan      the optimal plan, its cash flows period by period with the\n"
    "            running E(PV), and what each partial state is worth\n"
    "    --schedule T:I,...  also value this schedule (partial state I entered\n"
    "            in period T) against the optimal plan\n"
    "    --format json       the JSON document of tables --format json\n"
    "  tables    every period and state: entered partial states, E(PV), next\n"
    "            state, DEC, CVIA, on the optimal path; CSV (default) or JSON\n"
    "    --wide              plan and tables of a model beyond the run's tables (8\n"
    "            partial states, 25 periods): up to 20 partial states and 200\n"
    "            periods, whole numbers; every format and --schedule as\n"
    "            without it, the tables written as they are computed. A model\n"
    "            within the tables is studied as without --wide\n"
    "    --memory BYTES      the most the wide tables may take, 2^N x (12 + T)\n"
    "            bytes for plan as text and 4 bytes more per state and kept row\n"
    "            for tables and JSON (suffix K, M or G; default: the machine's\n"
    "            memory)\n"
    "  verify    compare REPORT with the report of MODEL, ignoring the two\n"
    "            credit lines below the title\n"
    "    --error NUMBER      the error number the old run stopped with, if any\n"
    "  sweep     runs of MODEL with the number NAME (interestRate, revenuePerUnit,\n"
    "            entryCostPerUnit, volume(i), entryCost(1, i), viaCost(j, i)) set\n"
    "            to K + 1 values from A to B: the optimum and the optimal schedule\n"
    "            of each, and the exact switch points between them\n"
    "  map       the same over a grid of two numbers\n"
    "    --format csv|json   CSV (default) or JSON\n"
    "    --jobs N            runs on N threads (default: one per core)\n"
    "    --shard K/M         only the K-th of M interleaved parts of the points\n"
    "    --plot FILE         also draw a picture, FILE.svg or FILE.png (gnuplot);\n"
    "                        FILE must not exist yet, unless --force\n"
    "    --plot-seconds S    the time gnuplot gets (default 60)\n"
    "    --max-switches N    switches searched per interval before it is one\n"
    "                        record \"many\" (default 200)\n"
    "    --refine K          sweep: probe K points inside every interval whose\n"
    "                        ends agree (default 0)\n"
    "    --wide, --memory BYTES  points of a model beyond the run's tables by\n"
    "                        the wide recursion, as plan --wide; the memory is\n"
    "                        that of one solve per thread (--jobs)\n"
    "  merge     join the outputs of all the shards of one sweep, map or risk run\n"
    "    --jobs N, --memory BYTES  a risk run's samples solved again on N threads\n"
    "                        (default: one per core); for the shards of risk\n"
    "                        --wide, within the memory, checked first as risk does\n"
    "  tornado   each number (all that can vary, or each --vary) to its low and\n"
    "            high value, the others kept: E(PV) at both ends, the swing, the\n"
    "            plan changes inside the range; rows by swing\n"
    "    --range P           low and high at -P% and +P% (default 10)\n"
    "    --vary NAME=A:B     this number from A to B\n"
    "    --steps K           the sweep over each range that finds plan changes\n"
    "    --plot FILE         also draw a tornado chart; --spider K beside it a\n"
    "                        spider chart of the K numbers with the largest swing\n"
    "    --format text|csv|json, --jobs N, --wide, --memory BYTES (as sweep)\n"
    "  risk      runs of MODEL with the numbers of FILE drawn from their\n"
    "            distributions (NAME uniform A B | triangular A MODE B |\n"
    "            normal MEAN SD [A B] | lognormal MEDIAN FACTOR |\n"
    "            discrete V:P ..., one a line; correlation NAME1 NAME2 RHO for a\n"
    "            rank correlation): the optimum's distribution, how\n"
    "            often each plan is optimal, each plan's value and regret, the\n"
    "            robust choice\n"
    "    --samples K, --seed S, --latin-hypercube, --target-se X\n"
    "    --schedule T:I,...  also value this plan (may be repeated)\n"
    "    --samples-out FILE  every sample as CSV (FILE must not exist yet)\n"
    "    --shard K/M         part of the samples, for merge\n"
    "    --plot FILE         also draw histograms of the optimum and the regrets\n"
    "    --format text|csv|json, --jobs N, --wide, --memory BYTES (as sweep)\n"
    "\n"
    "Findings of voran-check are printed on standard error as warnings.\n"
    "\n"
    "Exit status: 0 done (verify: the reports are the same); 1 verify: they\n"
    "differ; 2 the model stops with a run-time error (sweep, map, tornado,\n"
    "risk: the model does not load or does not hold NAME); 3 a usage error;\n"
    "4 MODEL, REPORT or FILE cannot be read, or the output cannot be written\n"
    "(sweep, map: or gnuplot is missing or fails); 5 merge: an output is\n"
    "damaged, cut or of another run; 7 not enough memory.\n";

void message(const std::string& text) { voran::studyMessage(text); }

// The result doubles as an exit status: callers return it as it is, and 0 lets a writer that works
// in pieces go on.
int output(std::string_view text) { return voran::studyOutput(text); }

// What plan, tables and verify were given. The other commands take their words straight from
// studyMain and never fill this.
struct Arguments {
  std::string command;
  // Empty when --format is not given, which then means text for plan and CSV for tables.
  std::string format;
  bool wide = false;
  std::uint64_t memory = 0;  // 0: the machine's
  // Optional rather than an empty text, so that a schedule given as an empty word still reaches
  // the parser and is not taken for none.
  std::optional<std::string> schedule;
  std::optional<int> error;
  // The operands in the order given: at most one model for plan and tables, the model and then the
  // report for verify.
  std::vector<std::string> files;
};

// 0 when the arguments are good, else the exit status after the message.
int parseArguments(int argc, char** argv, Arguments& arguments, bool& done) {
  // Tells a finished --help or --version from good arguments, since both can return 0; the caller
  // has to look at it as well as at the status.
  done = false;
  if (argc < 2)
    return voran::studyUsageError(
        "a command is needed: plan, tables, verify, sweep, map, merge, tornado or risk");
  const std::string_view first = argv[1];
  if (first == "--help" || first == "-h") {
    done = true;
    return output(kUsage);
  }
  if (first == "--version") {
    done = true;
    return output("voran-study " VORAN_VERSION "\n");
  }
  // The other commands have been handled in studyMain before this point. The test also guards the
  // call below, which dereferences the result of findCommand without checking it for null.
  if (first != "plan" && first != "tables" && first != "verify") {
    return voran::studyUsageError(
        "unknown command " + std::string(first) +
        " (the commands are plan, tables, verify, sweep, map, merge, tornado and risk)");
  }
  arguments.command = first;
  voran::CommandWords words;
  if (std::string problem = voran::readCommandWords(
          *voran::findCommand(first), std::vector<std::string>(argv + 2, argv + argc), words);
      !problem.empty()) {
    return voran::studyUsageError(problem);
  }
  if (words.help) {
    done = true;
    return output(kUsage);
  }
  // A later occurrence in the list overwrites an earlier one, because each branch simply assigns.
  for (const voran::GivenOption& given : words.options) {
    // A flag such as --wide may come without values. The conditional yields a temporary string,
    // which the reference keeps alive until the end of this turn of the loop.
    const std::string& value = given.values.empty() ? "" : given.values[0];
    if (given.name == "--format") {
      arguments.format = value;
    } else if (given.name == "--schedule") {
      arguments.schedule = value;
    } else if (given.name == "--wide") {
      arguments.wide = true;
    } else if (given.name == "--memory") {
      if (!voran::parseMemoryBytes(value, arguments.memory)) {
        return voran::studyUsageError(
            "--memory needs a number of bytes, with K, M or G if wanted, not \"" + value + "\"");
      }
    } else if (given.name == "--error") {
      // Digits only and at most three of them, so the largest number is 999 and std::stoi can
      // neither throw nor overflow. An empty value, "-5" and "1a" are refused here.
      if (value.empty() || value.size() > 3 ||
          value.find_first_not_of("0123456789") != std::string::npos) {
        return voran::studyUsageError("--error needs a run-time error number, not \"" + value +
                                      "\"");
      }
      arguments.error = std::stoi(value);
    } else {
      // Reached when the command's table accepts an option that has no branch above: a new option
      // for plan, tables or verify needs both.
      return voran::studyUsageError("unknown option " + given.name);
    }
  }
  arguments.files = words.operands;

  const std::string& command = arguments.command;
  // Only the wide recursion reads the limit, so without --wide it would have no effect; it is
  // refused instead of being dropped in silence.
  if (arguments.memory != 0 && !arguments.wide)
    return voran::studyUsageError("--memory belongs to --wide");
  if (command == "verify") {
    if (arguments.files.size() != 2)
      return voran::studyUsageError("verify needs a MODEL and a REPORT");
    // Standard input can be read through once, so it cannot supply both files.
    if (arguments.files[0] == "-" && arguments.files[1] == "-") {
      return voran::studyUsageError(
          "verify reads only one of MODEL and REPORT from standard input");
    }
    return 0;
  }
  // json suits both remaining commands, while text belongs to plan and csv to tables: "plan
  // --format csv" is refused. verify has returned before this point.
  const bool formatGood =
      arguments.format.empty() || arguments.format == "json" ||
      (command == "plan" ? arguments.format == "text" : arguments.format == "csv");
  if (!formatGood) {
    return voran::studyUsageError("--format " + arguments.format + " is not a format of " +
                                  command +
                                  (command == "plan" ? " (text or json)" : " (csv or json)"));
  }
  // No operand at all is good here, since studyCommand then looks for the default model file.
  if (arguments.files.size() > 1) return voran::studyUsageError(command + " studies one MODEL");
  return 0;
}

// The schedule valued by `evaluate` in the run's arithmetic, into
// `schedule`; 0, or the status of a valuation that stops.
template <typename Evaluate>
int valuedSchedule(const Evaluate& evaluate, std::optional<voran::ScheduleEvaluation>& schedule) {
  // Has to be in place before evaluate runs and stay until it ends; as a local object it is also
  // released when the valuation throws.
  const voran::ArithmeticScope arithmetic;
  try {
    // Assigned only when evaluate returns, so after a run-time error the schedule stays empty.
    // Other exceptions, such as a lack of memory, pass through to main.
    schedule = evaluate();
  } catch (const voran::RunError& error) {
    message("the cash flows of the schedule stop with error " + std::to_string(error.number) +
            " (" + std::string(voran::errorText(error.number)) + ")");
    return voran::kStudyRunStops;
  }
  return 0;
}

bool beyondTheTables(const voran::ModelStudy& study) {
  // The qualified name calls the function that takes a run's outcome; without it the name would
  // mean this overload.
  return voran::beyondTheTables(study.run.outcome);
}

// plan or tables of a model beyond the run's tables, by the wide recursion.
int wideCommand(const Arguments& arguments, const voran::ModelStudy& study,
                const std::string& path) {
  const bool json = arguments.format == "json";
  const bool tables = arguments.command == "tables";
  // Loads from the bytes already read and not from the path, because a model that came from
  // standard input cannot be read a second time.
  voran::WideRun run = voran::loadWideModelBytes(study.bytes);
  const std::string shown = voran::shownFileName(path);
  // The JSON document holds the tables, for plan as for tables.
  const voran::WideRunOptions options{arguments.memory, tables || json, 0};
  // Solving is skipped when loading has failed, and the test that follows reports an error of
  // either step in the same words.
  if (run.outcome.errorNumber == 0) voran::solveWideRun(run, options);
  if (run.outcome.errorNumber != 0) {
    message(shown + ": the model stops with error " + std::to_string(run.outcome.errorNumber) +
            " at pgm-ctr: " + std::to_string(run.outcome.errorLocation) + " (" +
            std::string(voran::errorText(run.outcome.errorNumber)) + ")");
    return voran::kStudyRunStops;
  }
  // A refusal is not a run-time error and leaves the error number at 0, so it needs its own tests.
  // Both come before the solution is used, which a refused run does not offer.
  if (run.refusal == voran::WideRefusal::kCountsNotWhole) {
    message(shown +
            ": --wide needs a whole number of partial states from 0 to 20 and a whole "
            "number of periods");
    return voran::kStudyRunStops;
  }
  if (run.refusal == voran::WideRefusal::kBeyondMemory) {
    const voran::ModelParameters& p = run.model->parameters;
    message(shown + ": the wide tables of N = " + voran::storedNumberText(p.partialStateCount) +
            " and T = " + voran::storedNumberText(p.horizon) + " need " +
            std::to_string(run.memoryNeeded) + " bytes, more than the limit of " +
            std::to_string(run.memoryLimit) + " bytes (--memory)");
    // A status of its own, so that a caller can tell a limit that is too low from a model that
    // stops.
    return voran::kStudyNoMemory;
  }
  // Only plan takes --schedule.
  std::optional<voran::ScheduleEvaluation> schedule;
  // The schedule is read against a frame taken from the solution, so this has to follow the solve;
  // a mistake in its text is therefore reported only after the whole recursion has run.
  if (arguments.schedule) {
    const voran::ScheduleParse parse = voran::parseSchedule(
        *arguments.schedule, voran::wideScheduleFrame(run.solution, run.model->parameters.horizon));
    if (!parse.error.empty()) return voran::studyUsageError(parse.error);
    const int stopped = valuedSchedule(
        [&] { return voran::evaluateWideSchedule(*run.model, run.solution, parse.entries); },
        schedule);
    if (stopped != 0) return stopped;
  }
  // Null tells the renderers that there is no schedule to value. Otherwise it points into the
  // local optional above, which has to outlive the rendering.
  const voran::ScheduleEvaluation* evaluated = schedule ? &*schedule : nullptr;
  // The plan as text is built whole and written once; the JSON and the CSV below go out piece by
  // piece through write.
  if (!json && !tables) return output(voran::renderWidePlanText(run, path, evaluated));
  int status = 0;
  // A false result asks the writer to stop. It has to obey, because status keeps the result of the
  // last piece alone: a later piece that succeeded would set it back to 0 and hide the failure.
  const auto write = [&](std::string_view text) {
    status = output(text);
    return status == 0;
  };
  // Tested before the CSV because it serves plan and tables alike; what remains for the other
  // branch is tables as CSV.
  if (json) {
    // The findings come from the check that studyCommand has already made on the same bytes, so
    // the model is not checked again.
    const voran::WideStudySource source{study.bytes, path, study.check.findings};
    voran::writeWideStudyJson(run, options, source, evaluated, write);
  } else {
    voran::writeWideTablesCsv(run, write);
  }
  return status;
}

int studyCommand(const Arguments& arguments) {
  // Without an operand the default name goes through resolveFileName first; a path given by the
  // user is taken as it stands.
  const std::string path = arguments.files.empty() ? voran::resolveFileName(voran::kModelFileName)
                                                   : arguments.files.front();
  const voran::FileBytes file = voran::readFileBytes(path);
  if (!file.read) {
    message("cannot read the model file " + voran::shownFileName(path) + ": " + file.reason);
    return voran::kStudyFileFault;
  }
  const voran::ModelStudy study = voran::studyModel(file.bytes);
  // Comes before the test for loading, so that the findings are also shown for a model that does
  // not load, where they may explain why.
  voran::warnFindings(study.check, path);
  if (!study.loads()) {
    // --wide takes over only when the size is what stopped the ordinary study. A model that fails
    // for another reason is reported below even with --wide, and one that loads is studied as
    // usual.
    if (arguments.wide && beyondTheTables(study)) return wideCommand(arguments, study, path);
    message(voran::shownFileName(path) + ": " + study.check.outcome.sentence);
    // The case with --wide has already returned above, so this hint reaches only a user who did
    // not ask for it.
    if (beyondTheTables(study)) {
      message("voran-study --wide studies models of up to 20 partial states and 200 periods");
    }
    return voran::kStudyRunStops;
  }

  std::optional<voran::ScheduleEvaluation> schedule;
  if (arguments.schedule) {
    // Reads the schedule against the loaded model, so it has to stay below the test of loads(). An
    // error in its text is a usage error, while a valuation that stops keeps the status of a
    // run-time error.
    const voran::ScheduleParse parse = voran::parseSchedule(*arguments.schedule, study.model());
    if (!parse.error.empty()) return voran::studyUsageError(parse.error);
    const int stopped = valuedSchedule(
        [&] { return voran::evaluateSchedule(study.model(), parse.entries); }, schedule);
    if (stopped != 0) return stopped;
  }

  const bool json = arguments.format == "json";
  // The CSV has no place for a schedule, so it leaves before the pointer is made. The JSON for
  // tables and for plan takes the same way below.
  if (arguments.command == "tables" && !json) {
    return output(voran::renderTablesCsv(study.model()));
  }
  const voran::ScheduleEvaluation* evaluated = schedule ? &*schedule : nullptr;
  return output(json ? voran::renderStudyJson(study, path, evaluated)
                     : voran::renderPlanText(study, path, evaluated));
}

}  // namespace

// Picks the command and returns the exit status. The commands over many runs get their words as
// they are; plan, tables, verify, the options of the tool itself and unknown words fall through to
// parseArguments, which also reports a missing command.
int studyMain(int argc, char** argv) {
  if (argc >= 2) {
    const std::string_view command = argv[1];
    // With the command alone the range is empty, because argv + 2 is then argv + argc.
    const std::vector<std::string> rest(argv + 2, argv + argc);
    // --help among a command's options shows the usage, whatever else is given.
    const voran::CommandEntry* entry = voran::findCommand(command);
    voran::CommandWords words;
    // The comma runs readCommandWords for the words it fills in and drops its problem text;
    // parseArguments reads the same words again and reports the problem. The null test stands
    // first, so an unknown command is never dereferenced.
    const bool help =
        entry != nullptr && (voran::readCommandWords(*entry, rest, words), words.help);
    try {
      // Has to stand before the general merge below, which would otherwise take the outputs of a
      // risk run as well.
      if (!help && command == "merge" && voran::isRiskMerge(rest)) {
        return voran::riskMergeCommand(rest);
      }
      if (!help && command == "sweep") return voran::sweepCommand(rest);
      if (!help && command == "map") return voran::mapCommand(rest);
      if (!help && command == "merge") return voran::mergeCommand(rest);
      if (!help && command == "risk") return voran::riskCommand(rest);
      if (!help && command == "tornado") return voran::tornadoCommand(rest);
    } catch (const std::bad_alloc&) {
      message("not enough memory for " + std::string(command) +
              " (fewer points per run, or --shard K/M)");
      return voran::kStudyNoMemory;
    }
    // Help has kept these commands from being dispatched above. For plan, tables and verify it is
    // left to parseArguments, which prints the same text.
    if (help && (command == "sweep" || command == "map" || command == "merge" ||
                 command == "risk" || command == "tornado")) {
      return output(kUsage);
    }
  }
  Arguments arguments;
  bool done = false;
  const int status = parseArguments(argc, argv, arguments, done);
  // Both tests are needed: done with status 0 means that the usage or the version was printed, and
  // going on would study a model nobody asked for.
  if (done || status != 0) return status;
  if (arguments.command == "verify") {
    // parseArguments has made sure that there are exactly two operands, so both indexes exist.
    return voran::verifyCommand({arguments.files[0], arguments.files[1], arguments.error});
  }
  return studyCommand(arguments);
}

int main(int argc, char** argv) {
  // A reader of the output that has gone is a failed write, said and given
  // its status, not the end of the process by a signal.
  voran::failWritesWithoutSignals();
  try {
    // Everything the tool does runs inside this try, so an exception that derives from
    // std::exception ends in a message and a status instead of std::terminate.
    return studyMain(argc, argv);
  } catch (const std::bad_alloc&) {
    // std::bad_alloc derives from std::exception, so its handler has to come first to be reached.
    message("not enough memory");
    return voran::kStudyNoMemory;
  } catch (const std::exception& error) {
    message(std::string("cannot go on: ") + error.what());
    return voran::kStudyNoMemory;
  }
}
