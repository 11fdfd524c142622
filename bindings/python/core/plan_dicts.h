// Plans, cash flows and the worth of partial states as the plain dicts the
// package shapes into its dataclasses: one form for a run's solution and a
// wide one, so that both hand out the same keys.
#ifndef VORAN_BINDINGS_PYTHON_CORE_PLAN_DICTS_H_
#define VORAN_BINDINGS_PYTHON_CORE_PLAN_DICTS_H_

#include <pybind11/pybind11.h>

#include <vector>

#include "core/study_api.h"

namespace voran::python {

pybind11::list planEntryDicts(const std::vector<PlanEntry>& entries);
pybind11::list cashFlowDicts(const PathValuation& valuation);
pybind11::list worthDicts(const std::vector<PartialStateWorth>& worth);
// A schedule's evaluation, as Solution.evaluate gives it.
pybind11::dict evaluationDict(const ScheduleEvaluation& evaluation);

}  // namespace voran::python

#endif  // VORAN_BINDINGS_PYTHON_CORE_PLAN_DICTS_H_
