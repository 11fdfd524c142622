/*
 * Builds the text of a plan answer as one string, section by section. renderPlanText fixes the
 * order: the opening with the optimal plan's entries, the cash flows or the line that stands for
 * them, the worth of the partial states and, when a schedule is given, its comparison with the
 * optimal plan. The section functions take plain records and callbacks instead of a Model, and
 * renderPlanText supplies those callbacks from the model it studies. Each section ends its own
 * last line, so the pieces are simply appended.
 */
#include "study/plan_text.h"

#include "check/shown_text.h"
#include "engine/recursion.h"
#include "study/exact_difference.h"
#include "study/move_arithmetic.h"
#include "study/output_format.h"

namespace voran {

// The flags given to alignedColumns stand one per column, in the header's order. A new column
// therefore needs a header cell, a cell in each row and a flag at the same position. A `via` of 0
// is shown as "base", since no other partial state led to the entry.
std::string planTable(const std::vector<PlanEntry>& plan) {
  if (plan.empty()) return "  No partial state is entered.\n";
  std::vector<std::vector<std::string>> rows{
      {"period", "enters", "via", "entry cost", "from state", "to state"}};
  for (const PlanEntry& entry : plan) {
    rows.push_back({std::to_string(entry.period), std::to_string(entry.partialState),
                    entry.via > 0 ? std::to_string(entry.via) : "base",
                    storedNumberText(entry.entryCost), std::to_string(entry.fromState),
                    std::to_string(entry.toState)});
  }
  return alignedColumns(rows, {true, true, false, true, true, true});
}

// The cash flows of the first `shownPeriods` periods; a running E(PV) that
// counts as -999999 is marked with "*".
std::string cashFlowTable(const PathValuation& valuation, int shownPeriods,
                          const std::function<std::vector<int>(int)>& enteredOf, bool& marked) {
  std::vector<std::vector<std::string>> rows{{"period", "state", "entered", "enters", "revenue",
                                              "entry cost", "discount", "discounted cash flow",
                                              "running E(PV)"}};
  marked = false;
  for (const PeriodCashFlow& flow : valuation.periods) {
    // Stopping here, rather than skipping the row, relies on the periods standing in ascending
    // order, as valuePath writes them. The valuation also covers periods after the shown ones:
    // with 5 periods and shownPeriods 3, rows 1 to 3 are written.
    if (flow.period > shownPeriods) break;
    // Collected from the rows written only, so the caller prints the legend for "*" exactly when a
    // "*" stands in the table.
    marked = marked || flow.noMoveValue;
    rows.push_back({std::to_string(flow.period), std::to_string(flow.state),
                    listText(enteredOf(flow.state)),
                    flow.entered > 0 ? std::to_string(flow.entered) : "-",
                    storedNumberText(flow.revenue), storedNumberText(flow.entryCost),
                    storedNumberText(flow.discount), exactText(flow.discountedCashFlow),
                    storedNumberText(flow.value) + (flow.noMoveValue ? " *" : "")});
  }
  return alignedColumns(rows, {true, true, false, true, true, true, true, true, true});
}

// The running E(PV) is rounded twice, as the recursion rounds it: the sum is
// formed with a 64-bit significand and then stored. Rounding the exact sum
// once to a single differs where the first rounding lands on a midpoint
// between two singles (a large cash flow beside a next value below its last
// extended digit), so the legend must not promise one rounding.
const std::string_view kCashFlowLegend =
    "  discount = e^(-r t), stored as a single; discounted cash flow = (revenue - entry cost,\n"
    "  stored as a single) x discount, exact; running E(PV) = discounted cash flow + running\n"
    "  E(PV) of the next period, rounded to a 64-bit significand and then stored as a single\n"
    "  (both to nearest, ties to even). Added so, from the last period back to the first, in\n"
    "  the recursion's own order and with its roundings,\n";

const std::string_view kNoMoveLegend =
    "  * No move is worth more than -999999 here: like the recursion, the value counts as\n"
    "    -999999.\n";

std::string worthSection(const std::vector<PartialStateWorth>& worth, float optimum) {
  std::string out = "\nWhat each partial state is worth\n";
  if (worth.empty()) return out + "  The model has no partial state.\n";
  out +=
      "  The optimum when the partial state may never be entered (the same recursion with\n"
      "  every move that enters it left out), and what it adds to the optimum (the exact\n"
      "  difference of the two).\n";
  std::vector<std::vector<std::string>> rows{
      {"partial state", "optimum without it", "adds", "plan without it"}};
  for (const PartialStateWorth& entry : worth) {
    // A partial state whose recursion stopped with an error keeps its row, with the error in place
    // of the optimum and dashes for the cells that cannot be formed. The other partial states are
    // still listed, and the row keeps its four cells.
    if (entry.errorNumber != 0) {
      rows.push_back({std::to_string(entry.partialState),
                      "error " + std::to_string(entry.errorNumber) +
                          " at pgm-ctr: " + std::to_string(entry.errorLocation),
                      "-", "-"});
      continue;
    }
    const std::string plan = scheduleText(entry.planWithout);
    rows.push_back({std::to_string(entry.partialState), storedNumberText(entry.valueWithout),
                    exactDifferenceText(optimum, entry.valueWithout),
                    plan.empty() ? "none" : plan});
  }
  return out + alignedColumns(rows, {true, true, true, false});
}

namespace {

std::vector<int> enteredIn(const Model& model, int s) { return enteredPartialStates(model, s); }

// Reads the move of `period` from two neighbouring places: states[period - 1] is the state in that
// period and states[period] the state it leads to. Period 2 compares states[1] with states[2].
// `period` must lie in 1..states.size() - 1 for both paths it is called with, which holds for a
// departure found by firstDeparture.
std::string describeEntry(const std::function<int(int, int)>& enteredByMove, const StatePath& path,
                          int period) {
  const int entered = enteredByMove(path.states[static_cast<std::size_t>(period - 1)],
                                    path.states[static_cast<std::size_t>(period)]);
  return entered > 0 ? "enters partial state " + std::to_string(entered) : "enters none";
}

}  // namespace

// Here `plan` holds the schedule's own entries, while `optimalPath` belongs to the optimal plan.
// The two are compared only through their states in the period of departure.
std::string scheduleSection(const ScheduleEvaluation& schedule, const std::vector<PlanEntry>& plan,
                            const StatePath& optimalPath,
                            const std::function<std::vector<int>(int)>& enteredOf,
                            const std::function<int(int, int)>& enteredByMove) {
  const std::string given = scheduleText(plan);
  std::string out = "\nSchedule " + (given.empty() ? std::string("(no entry)") : given) + "\n";
  out += "  E(PV): " + storedNumberText(schedule.valuation.value) + "\n";
  out += "  Short of the optimum by: " +
         exactDifferenceText(schedule.optimum, schedule.valuation.value) + " (exact)\n";
  if (schedule.departsInPeriod == 0) {
    out += "  It is the optimal plan.\n";
  } else {
    // Up to this period both paths have the same states, so both moves start from one state and
    // only what they enter can differ. For states 1, 1, 3 against 1, 1, 2 the departure is period
    // 2, and both moves leave state 1.
    const int t = schedule.departsInPeriod;
    out += "  It first departs from the optimal plan in period " + std::to_string(t) +
           ":\n  the optimal plan " + describeEntry(enteredByMove, optimalPath, t) + ", this one " +
           describeEntry(enteredByMove, schedule.path, t) + ".\n";
  }
  // Appended piece by piece: GCC 12 misreads a literal + string chain at -O3
  // as overlapping copies (-Wrestrict).
  out += '\n';
  out += planTable(plan);
  bool marked = false;
  out += '\n';
  // Must run before `marked` is tested, because the table sets it.
  out += cashFlowTable(schedule.valuation, schedule.path.shownPeriods, enteredOf, marked);
  if (marked) out += kNoMoveLegend;
  return out;
}

std::string planOpening(const ModelParameters& p, std::string_view path, float optimum,
                        const std::vector<PlanEntry>& plan) {
  std::string out = "Model file " + std::string(path) + "\n";
  out += "  " + visibleBytes(p.title) + "\n";
  out += "  N = " + storedNumberText(p.partialStateCount) + ", T = " + storedNumberText(p.horizon) +
         ", " + storedNumberText(p.stateCount) + (p.stateCount == 1 ? " state" : " states") + "\n";
  out +=
      "\nOptimal E(PV) from the empty state (state 1 in period 1): " + storedNumberText(optimum) +
      "\n";
  // Empty when the plan enters nothing. The heading then drops its parenthesis, and planTable says
  // that no partial state is entered.
  const std::string asSchedule = scheduleText(plan);
  out +=
      "\nOptimal plan" + (asSchedule.empty() ? "" : " (as a schedule: " + asSchedule + ")") + "\n";
  out += planTable(plan);
  // The opening ends with this heading, so the caller has to append either the cash flow table or
  // the text of cashFlowStop next.
  out += "\nCash flows along the optimal path\n";
  return out;
}

// The error is tested first, so a run-time error is reported even when no period is shown. An
// empty result tells the caller to write the table itself.
std::string cashFlowStop(int cashFlowError, int shownPeriods) {
  if (cashFlowError != 0) {
    return "  The cash flows stop with error " + std::to_string(cashFlowError) + ".\n";
  }
  return shownPeriods == 0 ? "  The model has no period.\n" : "";
}

std::string renderPlanText(const ModelStudy& study, std::string_view path,
                           const ScheduleEvaluation* schedule) {
  const Model& model = study.model();
  const ModelParameters& p = model.parameters;
  // Row 1, column 1 of presentValue is the value of period 1 in state 1, the start of the optimal
  // path.
  std::string out = planOpening(p, path, model.presentValue.v[1][1], study.plan);
  const std::string stop = cashFlowStop(study.cashFlowError, study.path.shownPeriods);
  if (!stop.empty()) {
    out += stop;
  } else {
    bool marked = false;
    out += cashFlowTable(
        study.cashFlows, study.path.shownPeriods, [&](int s) { return enteredIn(model, s); },
        marked);
    out += kCashFlowLegend;
    // kCashFlowLegend ends in the middle of a sentence, with a comma, and one of these two texts
    // completes it. Nothing may be appended between them, and a change to the legend's last words
    // must suit both endings.
    out += study.cashFlowsReproduceTables
               ? "  the discounted cash flows give the reported E(PV) exactly, in every period.\n"
               : "  the discounted cash flows do not give the tables' E(PV) here: the recursion's\n"
                 "  periods are not the whole numbers 1..T of the report.\n";
    if (marked) out += kNoMoveLegend;
    // optimalPath lowers shownPeriods to the first period whose next state is 0. With 5 studied
    // periods and a next state of 0 in period 3, the table has three rows and this line tells why
    // it ends there.
    if (study.path.shownPeriods < studiedPeriodCount(model)) {
      out += "  The report's path ends after period " + std::to_string(study.path.shownPeriods) +
             " (next state 0).\n";
    }
  }
  out += worthSection(study.worth, model.presentValue.v[1][1]);
  if (schedule != nullptr) {
    // The schedule's entries are derived again from its path, so they come in period order with
    // the model's via and cost, whatever order the user typed them in.
    out += scheduleSection(
        *schedule, pathEntries(model, schedule->path), study.path,
        [&](int s) { return enteredIn(model, s); },
        [&](int s, int s2) { return moveEntry(model, s, s2); });
  }
  return out;
}

}  // namespace voran
