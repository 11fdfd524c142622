// Plans, cash flows and the worth of partial states as the plain dicts the
// package shapes into its dataclasses: one form for a run's solution and a
// wide one, so that both hand out the same keys.
#ifndef VORAN_BINDINGS_PYTHON_CORE_PLAN_DICTS_H_
#define VORAN_BINDINGS_PYTHON_CORE_PLAN_DICTS_H_

#include <pybind11/pybind11.h>

#include <optional>
#include <vector>

#include "core/python_errors.h"
#include "core/study_api.h"

namespace voran::python {

pybind11::list planEntryDicts(const std::vector<PlanEntry>& entries);
pybind11::list cashFlowDicts(const PathValuation& valuation);
pybind11::list worthDicts(const std::vector<PartialStateWorth>& worth);
// A schedule's evaluation, as Solution.evaluate gives it.
pybind11::dict evaluationDict(const ScheduleEvaluation& evaluation);

// The dict of the evaluation `evaluate` makes in the run's arithmetic, with
// the interpreter's lock let go; a stop raises the run's error.
template <typename Evaluate>
pybind11::dict evaluatedDict(const Evaluate& evaluate) {
  ScheduleEvaluation evaluation;
  std::optional<RunError> stop;
  {
    const pybind11::gil_scoped_release unlocked;
    const ArithmeticScope arithmetic;
    try {
      evaluation = evaluate();
    } catch (const RunError& error) {
      stop = error;
    }
  }
  if (stop) throwRunError(stop->number, stop->location);
  return evaluationDict(evaluation);
}

}  // namespace voran::python

#endif  // VORAN_BINDINGS_PYTHON_CORE_PLAN_DICTS_H_
