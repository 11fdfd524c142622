// The solved model: a run in memory that ran its recursion to the end, its
// tables as numpy arrays, and voran-study's plan, worth and schedules on it.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/bindings.h"
#include "core/plan_dicts.h"
#include "core/python_errors.h"
#include "core/study_api.h"

namespace voran::python {

namespace py = pybind11;

namespace {

// Keeps a solved run alive behind a Python object, so that its tables, plan, worth and schedules
// can be asked for one by one. solve makes the object and raises when the run stopped, so the
// other functions can count on a solved model. tables and evaluate read the run's model directly,
// while plan and worth go through studied, which makes one study from the kept bytes and shares it
// afterwards.
struct Solved {
  std::string bytes;
  InMemoryRun run;
  // voran-study's study of the same file, made when first asked for: the
  // plan and the worth of every partial state cost N more recursions.
  std::mutex studyLock;
  std::optional<ModelStudy> study;

  const Model& model() const { return *run.model; }

  // REQUIRES: the GIL is held; it is let go while the study is made.
  const ModelStudy& studied() {
    // The order of these two lines matters: the interpreter's lock is let go before studyLock is
    // taken, and on return studyLock is released first. A thread waiting for studyLock with the
    // interpreter's lock in hand could deadlock with one that holds studyLock and waits for the
    // interpreter.
    const py::gil_scoped_release unlocked;
    const std::lock_guard<std::mutex> locked(studyLock);
    // If studyModel throws, study stays empty and the next call tries again. Once set it is not
    // replaced, so the reference returned stays valid after the lock is released, as long as this
    // object lives.
    if (!study) study = studyModel(bytes);
    return *study;
  }
};

std::shared_ptr<Solved> solve(const py::bytes& file) {
  auto solved = std::make_shared<Solved>();
  solved->bytes = file;
  {
    const py::gil_scoped_release unlocked;
    solved->run = runModelBytes(solved->bytes, InMemoryRunOptions{.writeResults = false});
  }
  const RunOutcome& outcome = solved->run.outcome;
  if (outcome.errorNumber != 0 || solved->run.solvedModel() == nullptr) {
    throwRunError(outcome.errorNumber, outcome.errorLocation);
  }
  return solved;
}

py::dict tables(const Solved& solved) {
  const Model& model = solved.model();
  const std::vector<TableRow> rows = solvedTableRows(model);
  const py::ssize_t periods = studiedPeriodCount(model);
  const py::ssize_t states = studiedStateCount(model);
  // The new arrays are not zeroed, so a cell has a defined value only once a row for its period
  // and state is written to it.
  py::array_t<float> presentValue({periods, states});
  py::array_t<std::int32_t> nextState({periods, states});
  py::array_t<std::int32_t> dec({periods, states});
  py::array_t<std::int32_t> cvia({periods, states});
  py::array_t<bool> onPath({periods, states});
  auto pv = presentValue.mutable_unchecked<2>();
  auto next = nextState.mutable_unchecked<2>();
  auto d = dec.mutable_unchecked<2>();
  auto c = cvia.mutable_unchecked<2>();
  auto path = onPath.mutable_unchecked<2>();
  py::list entered;
  for (const TableRow& row : rows) {
    // Rows count periods and states from 1, the arrays from 0: period 3, state 1 lands in cell [2,
    // 0].
    const py::ssize_t t = row.period - 1;
    const py::ssize_t s = row.state - 1;
    pv(t, s) = row.presentValue;
    next(t, s) = row.nextState;
    d(t, s) = row.decision;
    c(t, s) = row.via;
    path(t, s) = row.onPath;
    // Taken from the rows of period 1 alone, which gives one element per state instead of a repeat
    // for each period.
    if (row.period == 1) entered.append(py::cast(row.entered));
  }
  py::dict out;
  out["present_value"] = presentValue;
  out["next_state"] = nextState;
  out["dec"] = dec;
  out["cvia"] = cvia;
  out["on_path"] = onPath;
  out["entered"] = entered;  // the partial states entered in each state
  return out;
}

py::dict plan(Solved& solved) {
  const ModelStudy& study = solved.studied();
  py::dict out;
  out["states"] = py::cast(study.path.states);
  out["shown_periods"] = study.path.shownPeriods;
  out["entries"] = planEntryDicts(study.plan);
  out["cash_flows"] = cashFlowDicts(study.cashFlows);
  out["value"] = study.cashFlows.value;
  out["cash_flow_error"] = study.cashFlowError;
  out["reproduces_tables"] = study.cashFlowsReproduceTables;
  return out;
}

py::list worth(Solved& solved) { return worthDicts(solved.studied().worth); }

py::dict evaluate(const Solved& solved, const std::string& schedule) {
  const ScheduleParse parse = parseSchedule(schedule, solved.model());
  if (!parse.error.empty()) throw py::value_error("schedule: " + parse.error);
  // The lambda runs without the interpreter's lock, so it must touch C++ data only. Capturing
  // parse by reference works because evaluatedDict calls the lambda before it returns.
  return evaluatedDict([&] { return evaluateSchedule(solved.model(), parse.entries); });
}

}  // namespace

void addSolutionCalls(py::module_& module) {
  py::class_<Solved, std::shared_ptr<Solved>>(module, "Solved",
                                              "A model file whose run solved its tables.")
      .def("tables", &tables, "The tables of every period and state as numpy arrays.")
      .def("plan", &plan, "The optimal plan from state 1 and its cash flows.")
      .def("worth", &worth, "What each partial state is worth to the optimum.")
      .def("evaluate", &evaluate, py::arg("schedule"),
           "The value of a schedule \"t:i,...\" and its shortfall against the optimum.");
  module.def("solve", &solve, py::arg("file"),
             "Runs the model file in memory; raises voran.RunError when the run stops.");
}

}  // namespace voran::python
