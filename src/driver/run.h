// The run driver: the only place that fixes the order of a run. It opens the
// report and the model file, loads the model, writes the banner, builds the
// tables, runs the recursion, writes the results and closes both files. Any
// failure stops the whole run at once with a numbered run-time error.
//
// A run's whole state (its arithmetic on its thread, its channels, its model
// tables) is set up by the run and belongs to it, so that any number of runs
// can be made in one process, one after the other or at the same time on
// several threads.
#ifndef VORAN_DRIVER_RUN_H_
#define VORAN_DRIVER_RUN_H_

#include <memory>
#include <string>
#include <string_view>

#include "engine/model.h"
#include "engine/solve_workspace.h"
#include "input/field_log.h"
#include "input/model_loader.h"
#include "runtime/file_calls.h"

namespace voran {

inline constexpr int kReportChannel = 1;
inline constexpr int kModelChannel = 2;
inline constexpr std::string_view kReportFileName = "VROut.txt";
inline constexpr std::string_view kModelFileName = "VRIN.txt";

struct RunOutcome {
  int exitStatus = 0;   // 0, or the run-time error number
  int errorNumber = 0;  // 0 after a normal end
  int errorLocation = 0;
};

struct DirectoryRunOptions {
  bool console = true;  // the error message on standard error
  // The system calls the run makes on its two files; null for the real ones.
  // Tests hand in calls that fail where they are told to.
  const FileCalls* fileCalls = nullptr;
  // The report's buffer, in bytes and in fields; 0 bytes for the usual one.
  // Tests make it small, so that a short report is written out many times.
  std::size_t reportBufferBytes = 0;
  std::size_t reportBufferFields = 0;
};

// The run of `voran`: the two files of the current directory, the error
// message on standard error. `model` must be all zero.
RunOutcome runInCurrentDirectory(Model& model, const DirectoryRunOptions& options = {});

struct InMemoryRunOptions {
  bool recordFields = false;  // keep the record of how the model file was read
  // False: the results part of the report (the heading and the period
  // blocks) is not written. Once the recursion has run, the report writer
  // cannot stop a run in memory (every subscript it takes lies within its
  // tables, and its writes go to memory), so such a run ends as the whole run
  // does, with the same tables; only `report` stops after the banner. For
  // tools that need the tables of many runs and not their reports.
  bool writeResults = true;
  // False: no report at all, `report` left empty. A report in memory cannot
  // stop a run (its writes go to memory), so the outcome and the tables are
  // those of the run with its report; for tools that read only those.
  bool report = true;
  // False: the run ends once the tables the recursion starts from are built
  // (the model loaded, the boundary row, the state table, the entry costs),
  // the recursion not run and no results written. For tools that have
  // solved the same bytes before and only need the loaded model again.
  bool solve = true;
  // What the thread's solves of models of one shape share (the successor
  // lists, the room of the solve's tables); null: the run's own. Never
  // changes a result.
  SolveWorkspace* workspace = nullptr;
  // A model an earlier run left, taken (and cleared to zeros, as a new one
  // is) instead of a new one when it holds one. A thread that runs model
  // after model in memory keeps its tables in the same, warm memory, rather
  // than taking new memory each time while what it keeps of each run takes
  // the memory of the one before. Never changes a result.
  std::unique_ptr<Model>* spareModel = nullptr;
};

// A whole run in memory: the model read from bytes, the report written into
// a string, no file and no console touched, no directory needed.
struct InMemoryRun {
  RunOutcome outcome;
  std::string report;  // what the report file would hold after the run
  FieldLog fields;     // when asked for: every field read and every adjustment
  // The model and its tables as the run left them.
  std::unique_ptr<Model> model;
  // True when the whole model file was loaded (the run did not stop in the
  // load).
  bool loaded = false;
  // True when the recursion ran to its end, so that presentValue, nextState,
  // entryCost, entryVia and stateBit hold the solved model (also when the
  // report writer stopped afterwards).
  bool solved = false;

  // The solved model, or null when the run stopped before the recursion's end.
  const Model* solvedModel() const { return solved ? model.get() : nullptr; }
};

InMemoryRun runModelBytes(std::string_view modelBytes, const InMemoryRunOptions& options = {});

// The run of a model file loaded before, from the numbers its load read
// (reloadModel): the outcome and tables of runModelBytes of that file with
// the numbers changed written in, without reading its text. The report holds
// what that run's would hold; no field is recorded.
// REQUIRES: as reloadModel.
InMemoryRun runModelNumbers(const ReadNumbers& numbers, const InMemoryRunOptions& options = {});

}  // namespace voran

#endif  // VORAN_DRIVER_RUN_H_
