// The solved wide model: a model beyond the run's tables solved by the wide
// recursion within a memory limit, as `voran-study plan --wide` and `tables
// --wide` solve it. The decisions are held compactly; the tables are handed
// out one period at a time, recomputed from the kept rows, never all 2^N x T
// rows at once.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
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

struct WideSolved {
  WideRun run;
  // The state the tables' path is in during period t, at [t - 1]
  // (wideTablePath).
  std::vector<int> pathStates;
  // The rows of one block of periods, recomputed from the kept rows: the
  // periods blockFirst .. blockFirst + K - 1 (0: none yet). Periods asked
  // for in order recompute each block once.
  std::mutex blockLock;
  int blockFirst = 0;
  std::vector<float> block;
  // What each partial state is worth, made when first asked for: N more
  // solves.
  std::mutex worthLock;
  std::optional<std::vector<PartialStateWorth>> worth;

  const WideModel& model() const { return *run.model; }
  const WideSolution& solution() const { return run.solution; }
  float optimum() const { return solution().periods > 0 ? solution().firstRow[0] : 0; }
};

[[noreturn]] void throwMemoryError(const std::string& text) {
  PyErr_SetString(PyExc_MemoryError, text.c_str());
  throw py::error_already_set();
}

std::string limitText(std::uint64_t limit, bool given) {
  return std::to_string(limit) + " bytes" + (given ? " (memory)" : " (the machine's memory)");
}

// None for a model within the run's tables, which is solved as without
// wide; else the wide solve, or the refusal or stop raised.
std::optional<std::shared_ptr<WideSolved>> solveWide(const py::bytes& file, std::uint64_t memory) {
  const std::string bytes = file;
  auto solved = std::make_shared<WideSolved>();
  bool beyond = false;
  {
    const py::gil_scoped_release unlocked;
    beyond =
        beyondTheTables(runModelBytes(bytes, InMemoryRunOptions{.writeResults = false}).outcome);
    if (beyond) {
      solved->run = loadWideModelBytes(bytes);
      if (solved->run.outcome.errorNumber == 0) {
        solveWideRun(solved->run, WideRunOptions{memory, true, 0});
      }
    }
  }
  if (!beyond) return std::nullopt;
  WideRun& run = solved->run;
  if (run.outcome.errorNumber != 0)
    throwRunError(run.outcome.errorNumber, run.outcome.errorLocation);
  if (run.refusal == WideRefusal::kCountsNotWhole) {
    throw py::value_error(
        "wide: the model needs a whole number of partial states from 0 to 20 and a whole "
        "number of periods");
  }
  if (run.refusal == WideRefusal::kBeyondMemory) {
    const ModelParameters& p = run.model->parameters;
    throwMemoryError("the wide tables of N = " + storedNumberText(p.partialStateCount) +
                     " and T = " + storedNumberText(p.horizon) + " need " +
                     std::to_string(run.memoryNeeded) + " bytes, more than the limit of " +
                     limitText(run.memoryLimit, memory != 0));
  }
  solved->pathStates = wideTablePath(run.solution);
  return solved;
}

py::dict counts(const WideSolved& solved) {
  py::dict out;
  out["partial_state_count"] = solved.solution().partials;
  out["state_count"] = solved.solution().states;
  out["period_count"] = solved.solution().periods;
  out["optimum"] = solved.optimum();
  out["memory_needed"] = solved.run.memoryNeeded;
  out["memory_limit"] = solved.run.memoryLimit;
  return out;
}

// The tables of period t, state s at [s - 1], in the columns of `voran-study
// tables --wide`.
py::dict period(WideSolved& solved, int t) {
  const WideSolution& solution = solved.solution();
  if (t < 1 || t > solution.periods) {
    throw py::index_error("period " + std::to_string(t) + " is not one of 1.." +
                          std::to_string(solution.periods));
  }
  const py::ssize_t states = solution.states;
  py::array_t<float> presentValue(states);
  py::array_t<std::int32_t> nextState(states);
  py::array_t<std::int32_t> dec(states);
  py::array_t<std::int32_t> cvia(states);
  py::array_t<bool> onPath(states);
  float* pv = presentValue.mutable_data();
  std::int32_t* next = nextState.mutable_data();
  std::int32_t* d = dec.mutable_data();
  std::int32_t* c = cvia.mutable_data();
  bool* path = onPath.mutable_data();
  {
    const py::gil_scoped_release unlocked;
    const std::lock_guard<std::mutex> locked(solved.blockLock);
    const int spacing = solution.checkpointSpacing;
    const int first = (t - 1) / spacing * spacing + 1;
    const ArithmeticScope arithmetic;
    if (solved.blockFirst != first) {
      const int last =
          first + spacing - 1 < solution.periods ? first + spacing - 1 : solution.periods;
      solved.blockFirst = 0;
      wideRows(solved.model(), solution, first, last, solved.block);
      solved.blockFirst = first;
    }
    const float* values = solved.block.data() +
                          static_cast<std::size_t>(t - first) * static_cast<std::size_t>(states);
    const int pathState = solved.pathStates[static_cast<std::size_t>(t - 1)];
    for (int s = 1; s <= states; ++s) {
      const std::size_t k = static_cast<std::size_t>(s - 1);
      pv[k] = values[k];
      next[k] = solution.nextState(t, s);
      const WideTableMove move = wideTableMove(solved.model(), solution, t, s);
      d[k] = move.decision;
      c[k] = move.via;
      path[k] = s == pathState;
    }
  }
  py::dict out;
  out["present_value"] = presentValue;
  out["next_state"] = nextState;
  out["dec"] = dec;
  out["cvia"] = cvia;
  out["on_path"] = onPath;
  return out;
}

std::vector<int> entered(const WideSolved& solved, int s) {
  const WideSolution& solution = solved.solution();
  if (s < 1 || s > solution.states) {
    throw py::index_error("state " + std::to_string(s) + " is not one of 1.." +
                          std::to_string(solution.states));
  }
  return wideEnteredPartialStates(solution.partials, s);
}

py::dict plan(WideSolved& solved) {
  StatePath path;
  std::vector<PlanEntry> entries;
  PathValuation valuation;
  int cashFlowError = 0;
  bool reproduces = false;
  {
    const py::gil_scoped_release unlocked;
    path = wideOptimalPath(solved.solution());
    entries = widePathEntries(solved.model(), solved.solution(), path);
    const ArithmeticScope arithmetic;
    try {
      valuation = wideValuePath(solved.model(), solved.solution(), path);
      reproduces = wideCashFlowsReproduceTables(solved.model(), solved.solution(), path, valuation);
    } catch (const RunError& error) {
      cashFlowError = error.number;
      valuation = PathValuation{};
    }
  }
  py::dict out;
  out["states"] = py::cast(path.states);
  out["shown_periods"] = path.shownPeriods;
  out["entries"] = planEntryDicts(entries);
  out["cash_flows"] = cashFlowDicts(valuation);
  out["value"] = valuation.value;
  out["cash_flow_error"] = cashFlowError;
  out["reproduces_tables"] = reproduces;
  return out;
}

py::list worth(WideSolved& solved) {
  const WideSolution& solution = solved.solution();
  // The solution stays held (its tables are still asked for), so each solve
  // without a partial state needs its memory beside it.
  const std::uint64_t more = wideMemoryBytes(solution.partials, solution.periods, false);
  if (solved.run.memoryLimit != 0 && solved.run.memoryNeeded + more > solved.run.memoryLimit) {
    throwMemoryError("what each partial state is worth takes a wide solve of " +
                     std::to_string(more) + " bytes beside the solution's " +
                     std::to_string(solved.run.memoryNeeded) + ", more than the limit of " +
                     std::to_string(solved.run.memoryLimit) + " bytes");
  }
  {
    const py::gil_scoped_release unlocked;
    const std::lock_guard<std::mutex> locked(solved.worthLock);
    if (!solved.worth) {
      solved.worth = wideWorthOfPartialStates(solved.model(), solution.partials, solved.optimum());
    }
  }
  return worthDicts(*solved.worth);
}

py::dict evaluate(const WideSolved& solved, const std::string& schedule) {
  const ScheduleParse parse = parseSchedule(
      schedule, wideScheduleFrame(solved.solution(), solved.model().parameters.horizon));
  if (!parse.error.empty()) throw py::value_error("schedule: " + parse.error);
  return evaluatedDict(
      [&] { return evaluateWideSchedule(solved.model(), solved.solution(), parse.entries); });
}

}  // namespace

void addWideSolutionCalls(py::module_& module) {
  py::class_<WideSolved, std::shared_ptr<WideSolved>>(
      module, "WideSolved", "A model beyond the run's tables solved by the wide recursion.")
      .def("counts", &counts, "N, 2^N, T, the optimum and the memory of the solve.")
      .def("period", &period, py::arg("t"), "The tables of one period as numpy arrays.")
      .def("entered", &entered, py::arg("state"), "The partial states entered in a state.")
      .def("plan", &plan, "The optimal plan from state 1 and its cash flows.")
      .def("worth", &worth, "What each partial state is worth to the optimum.")
      .def("evaluate", &evaluate, py::arg("schedule"),
           "The value of a schedule \"t:i,...\" and its shortfall against the optimum.");
  module.def("solve_wide", &solveWide, py::arg("file"), py::arg("memory"),
             "The wide solve of a model beyond the run's tables within `memory` bytes (0: the "
             "machine's); None for a model within them.");
}

}  // namespace voran::python
