// voran-study's plan and tables of a wide model, one beyond the run's tables:
// the same sections, the same CSV and the same JSON document as for a run's
// model, made from the wide recursion's decisions. The tables are written
// period by period as they are recomputed, never held whole (2^20 states and
// 200 periods would be 200 million rows).
#ifndef VORAN_STUDY_WIDE_STUDY_H_
#define VORAN_STUDY_WIDE_STUDY_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "check/model_check.h"
#include "driver/wide_run.h"
#include "study/path_values.h"
#include "study/plan.h"
#include "study/schedule.h"
#include "study/tables.h"
#include "study/worth.h"

namespace voran {

// The optimal path from state 1 through the decisions, as optimalPath reads
// nextState: a state with no move worth more than -999999 ends the shown
// periods and the path stays there.
StatePath wideOptimalPath(const WideSolution& solution);

// The entries along the path, as pathEntries.
std::vector<PlanEntry> widePathEntries(const WideModel& model, const WideSolution& solution,
                                       const StatePath& path);

// The cash flows along the path, as valuePath. REQUIRES: runs in the run's
// arithmetic; throws RunError on a fault.
PathValuation wideValuePath(const WideModel& model, const WideSolution& solution,
                            const StatePath& path);

// The partial states entered in state s, in increasing order.
std::vector<int> wideEnteredPartialStates(int partials, int s);

// What a schedule needs of a solved wide model (study/schedule.h): its
// periods and partial states, and the moves of the binary numbering.
ScheduleFrame wideScheduleFrame(const WideSolution& solution, float horizon);

// The schedule valued along its path, as evaluateSchedule values it in a
// run's model. REQUIRES: entries read by parseSchedule with the wide
// frame; an ArithmeticScope; throws RunError on a fault.
ScheduleEvaluation evaluateWideSchedule(const WideModel& model, const WideSolution& solution,
                                        const std::vector<ScheduledEntry>& entries);

// Whether the running E(PV) of `valuation` is presentValue(t, state) in
// every period of `path` shown, and so ends at presentValue(1, 1), as a
// run's study tells it: the values along the path follow from the
// decisions, with the statements the tables are recomputed by.
// REQUIRES: `path` is wideOptimalPath(solution) and `valuation` its cash
// flows; an ArithmeticScope.
bool wideCashFlowsReproduceTables(const WideModel& model, const WideSolution& solution,
                                  const StatePath& path, const PathValuation& valuation);

// What each partial state 1..N is worth to `optimum`: one more wide solve
// each, without it, one after the other (each takes the memory of a solve
// without the tables' rows).
std::vector<PartialStateWorth> wideWorthOfPartialStates(const WideModel& model, int partials,
                                                        float optimum);

// What `voran-study plan` shows of a solved wide run.
struct WidePlan {
  float optimum = 0;  // presentValue(1, 1)
  StatePath path;
  std::vector<PlanEntry> plan;
  PathValuation cashFlows;
  int cashFlowError = 0;  // the run-time error the cash flows stop with
  // The running E(PV) is presentValue(t, state) in every period shown.
  bool cashFlowsReproduceTables = false;
  std::vector<PlanEntry> scheduleEntries;  // along a given schedule's path
  std::vector<PartialStateWorth> worth;
};

// The plan of the solved wide run, and the entries of `schedule` (evaluated
// in the same run) when one is given. What each partial state is worth
// takes one more solve per partial state, each within the same memory: the
// run's own solution is released first (`run` is left without it).
WidePlan studyWidePlan(WideRun& run, const ScheduleEvaluation* schedule);

// The text of `voran-study plan` for the solved wide run, with the
// schedule's section when one is given; `run` is left without its solution,
// as by studyWidePlan.
std::string renderWidePlanText(WideRun& run, std::string_view path,
                               const ScheduleEvaluation* schedule = nullptr);

// DEC and CVIA of state s in period t, as the tables show them: the partial
// state the decision enters (0 for none) and its via (0 for none or the
// base cost).
struct WideTableMove {
  int decision = 0;
  int via = 0;
};
WideTableMove wideTableMove(const WideModel& model, const WideSolution& solution, int t, int s);

// The state the tables' path is in during each period t = 1..T, at [t - 1]:
// from state 1 along nextState, and 0 once a state on it had no move worth
// more than -999999 (as in a run's tables, no later row is on it).
std::vector<int> wideTablePath(const WideSolution& solution);

// The rows of the tables are handed to `write` in pieces of this many.
inline constexpr int kWideRowsPerPiece = 16384;

// Every row of the tables, in the order of the CSV, handed to `visit`;
// stops at the first visit that returns false, and returns false then.
// REQUIRES: run solved with keepRows.
bool forEachWideTableRow(const WideRun& run, const std::function<bool(const TableRow&)>& visit);

// The CSV of `voran-study tables`, in the same columns and rows as for a
// run's model, handed to `write` in pieces of whole rows; stops at the first
// write that returns false, and returns false then.
// REQUIRES: run solved with keepRows.
bool writeWideTablesCsv(const WideRun& run, const std::function<bool(std::string_view)>& write);

// What the JSON document tells of the model file beside the wide run.
struct WideStudySource {
  std::string_view bytes;
  std::string_view filePath;
  std::vector<Finding> findings;
};

// The JSON document of `voran-study plan --format json` (and of tables) for
// the solved wide run, as renderStudyJson makes it for a run's model, handed
// to `write` in pieces; stops at the first write that returns false, and
// returns false then. The worth takes its solves as studyWidePlan does, and
// the tables come from the run solved again with `options`.
// REQUIRES: run solved with `options`, keepRows among them; an
// ArithmeticScope is not needed.
bool writeWideStudyJson(WideRun& run, const WideRunOptions& options, const WideStudySource& source,
                        const ScheduleEvaluation* schedule,
                        const std::function<bool(std::string_view)>& write);

}  // namespace voran

#endif  // VORAN_STUDY_WIDE_STUDY_H_
