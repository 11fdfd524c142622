/*
 * Copies study results into new Python lists and dicts, one dict for each element, in the order of
 * the vector. worthDicts builds on planEntryDicts and evaluationDict on cashFlowDicts, so nested
 * plans and cash flows have the same keys as those handed out alone. Callers must hold the
 * interpreter's lock, since every function here creates Python objects.
 */
#include "core/plan_dicts.h"

#include <pybind11/stl.h>

namespace voran::python {

namespace py = pybind11;

py::list planEntryDicts(const std::vector<PlanEntry>& entries) {
  py::list out;
  for (const PlanEntry& entry : entries) {
    // A fresh dict for each pass: append stores a reference, so one shared dict would make every
    // element show the last entry.
    py::dict e;
    e["period"] = entry.period;
    e["partial_state"] = entry.partialState;
    e["via"] = entry.via;
    e["entry_cost"] = entry.entryCost;
    e["from_state"] = entry.fromState;
    e["to_state"] = entry.toState;
    out.append(e);
  }
  return out;
}

py::list cashFlowDicts(const PathValuation& valuation) {
  py::list out;
  for (const PeriodCashFlow& flow : valuation.periods) {
    py::dict f;
    f["period"] = flow.period;
    f["state"] = flow.state;
    f["entered"] = flow.entered;
    f["via"] = flow.via;
    f["revenue"] = flow.revenue;
    f["entry_cost"] = flow.entryCost;
    f["profit"] = flow.profit;
    f["discount"] = flow.discount;
    f["discounted_cash_flow"] = flow.discountedCashFlow;
    f["value"] = flow.value;
    f["no_move_value"] = flow.noMoveValue;
    out.append(f);
  }
  return out;
}

py::list worthDicts(const std::vector<PartialStateWorth>& worth) {
  py::list out;
  for (const PartialStateWorth& each : worth) {
    py::dict w;
    w["partial_state"] = each.partialState;
    // The error is a value beside the others and is not raised, so a stop for one partial state
    // does not lose the entries of the rest.
    w["error"] = each.errorNumber;
    w["location"] = each.errorLocation;
    w["value_without"] = each.valueWithout;
    w["difference"] = each.difference;
    w["plan_without"] = planEntryDicts(each.planWithout);
    out.append(w);
  }
  return out;
}

py::dict evaluationDict(const ScheduleEvaluation& evaluation) {
  py::dict out;
  out["states"] = py::cast(evaluation.path.states);
  out["shown_periods"] = evaluation.path.shownPeriods;
  out["cash_flows"] = cashFlowDicts(evaluation.valuation);
  out["value"] = evaluation.valuation.value;
  out["optimum"] = evaluation.optimum;
  out["shortfall"] = evaluation.shortfall;
  out["departs_in_period"] = evaluation.departsInPeriod;
  return out;
}

}  // namespace voran::python
