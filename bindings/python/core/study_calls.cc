// The points of sweeps and maps, a chunk at a time, so that a chunk can run
// on any machine: each gets the model file, the names and the singles it
// needs, and gives back plain values the package joins in index order.
//
// A sweep's point k is probed as voran-study probes it; whether its plan
// changed and the switches of the interval from k to k + 1 need the probes
// of its neighbours, so a chunk of points first..last probes first - 1 and
// last + 1 too (the ends of a chunk are probed twice, the interiors once).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/bindings.h"
#include "core/number_roles.h"
#include "core/study_api.h"

namespace voran::python {

namespace py = pybind11;

namespace {

using Singles = py::array_t<float, py::array::c_style | py::array::forcecast>;

std::vector<float> singlesOf(const Singles& values, const char* argument) {
  if (values.ndim() != 1) throw py::value_error(std::string(argument) + ": one dimension expected");
  std::vector<float> out(values.data(), values.data() + values.size());
  for (const float value : out) {
    if (!std::isfinite(value)) {
      throw py::value_error(std::string(argument) + ": every value must be finite");
    }
  }
  return out;
}

Singles stepValues(double from, double to, int steps) {
  if (!std::isfinite(from) || !std::isfinite(to)) {
    throw py::value_error("the ends of the steps must be finite");
  }
  if (steps < 1 || steps > 10000000) throw py::value_error("steps: from 1 to 10000000");
  Singles out(static_cast<py::ssize_t>(steps) + 1);
  float* data = out.mutable_data();
  for (int k = 0; k <= steps; ++k)
    data[k] = sweepValue(from, to, steps, static_cast<std::size_t>(k));
  return out;
}

// The columns of probes: the stored value, E(PV) (NaN for a stop), the
// schedule in the notation --schedule reads (empty for a stop), the error's number and location.
struct ProbeColumns {
  py::list schedule;
  std::vector<float> epv;
  std::vector<int> error;
  std::vector<int> location;

  void add(const Probe& probe) {
    schedule.append(probe.schedule);
    epv.push_back(probe.errorNumber == 0 ? probe.optimum : NAN);
    error.push_back(probe.errorNumber);
    location.push_back(probe.errorLocation);
  }
  void into(py::dict& out, const std::string& prefix) const {
    out[(prefix + "epv").c_str()] =
        py::array_t<float>(static_cast<py::ssize_t>(epv.size()), epv.data());
    out[(prefix + "schedule").c_str()] = schedule;
    out[(prefix + "error").c_str()] =
        py::array_t<int>(static_cast<py::ssize_t>(error.size()), error.data());
    out[(prefix + "location").c_str()] =
        py::array_t<int>(static_cast<py::ssize_t>(location.size()), location.data());
  }
};

// `values` holds the singles of points offset .. offset + size - 1, which
// include first - 1 .. last + 1 where those exist among the `count` points.
// `grid` is (from, to, K) when the points are those of K steps, whose
// interior points a search probes as voran-study's sweep does; without it
// the points are listed values, and the interval between two of them is
// searched as a sweep of one step from the one to the other.
py::tuple sweepChunk(const py::bytes& file, const std::string& name, const Singles& valuesArray,
                     std::size_t offset, std::size_t first, std::size_t last, std::size_t count,
                     const std::optional<std::tuple<double, double, int>>& grid, int maxSwitches,
                     int refine, int jobs, bool wide) {
  const std::vector<float> values = singlesOf(valuesArray, "values");
  if (first > last || last >= count || offset > (first == 0 ? 0 : first - 1) ||
      offset + values.size() < std::min(count, last + 2)) {
    throw py::value_error("the chunk lies outside its values");
  }
  if (maxSwitches < 1 || maxSwitches > 100000) {
    throw py::value_error("max_switches: from 1 to 100000");
  }
  if (refine < 0 || refine > 1000) throw py::value_error("refine: from 0 to 1000");
  SweepRequest request;
  request.model = templateFor(std::string(file), {name}, "name", wide);
  checkWideMemory(request.model, jobs);
  request.maxSwitches = maxSwitches;
  request.refine = refine;
  if (grid) {
    std::tie(request.from, request.to, request.steps) = *grid;
    if (request.steps < 1 || static_cast<std::size_t>(request.steps) + 1 != count) {
      throw py::value_error("the grid's steps do not give the chunk's points");
    }
  }
  const std::size_t low = first == 0 ? 0 : first - 1;
  const std::size_t high = std::min(count - 1, last + 1);
  std::vector<SweepPoint> held(high - low + 1);
  std::vector<std::size_t> intervals;
  std::vector<std::vector<SwitchPoint>> found;
  {
    const py::gil_scoped_release unlocked;
    forEachIndexWith<SolveWorkspace>(held.size(), jobs,
                                     [&](std::size_t n, SolveWorkspace& workspace) {
                                       SweepPoint& point = held[n];
                                       point.index = low + n;
                                       point.value = values[low + n - offset];
                                       const float value[] = {point.value};
                                       point.probe = probeModel(request.model, value, &workspace);
                                     });
    for (std::size_t k = first; k <= last; ++k) {
      if (k + 1 < count &&
          interiorProbes(request, held[k - low].probe, held[k + 1 - low].probe) >= 0) {
        intervals.push_back(k);
      }
    }
    found.resize(intervals.size());
    forEachIndex(intervals.size(), jobs, [&](std::size_t n) {
      const std::size_t k = intervals[n];
      const SweepPoint& from = held[k - low];
      const SweepPoint& to = held[k + 1 - low];
      if (grid) {
        found[n] = intervalSwitches(request, from, to);
        return;
      }
      SweepRequest step = request;
      step.from = from.value;
      step.to = to.value;
      step.steps = 1;
      found[n] = intervalSwitches(step, SweepPoint{0, from.value, from.probe, false},
                                  SweepPoint{1, to.value, to.probe, false});
      for (SwitchPoint& s : found[n]) s.index = k;
    });
  }
  std::vector<std::int64_t> index;
  std::vector<float> value;
  std::vector<bool> changed;
  ProbeColumns columns;
  for (std::size_t k = first; k <= last; ++k) {
    index.push_back(static_cast<std::int64_t>(k));
    value.push_back(values[k - offset]);
    changed.push_back(k > 0 && !held[k - low].probe.samePlan(held[k - 1 - low].probe));
    columns.add(held[k - low].probe);
  }
  py::dict points;
  points["index"] = py::array_t<std::int64_t>(static_cast<py::ssize_t>(index.size()), index.data());
  points["value"] = py::array_t<float>(static_cast<py::ssize_t>(value.size()), value.data());
  columns.into(points, "");
  py::array_t<bool> changedArray(static_cast<py::ssize_t>(changed.size()));
  for (std::size_t n = 0; n < changed.size(); ++n) changedArray.mutable_data()[n] = changed[n];
  points["changed"] = changedArray;

  std::vector<std::int64_t> switchIndex;
  std::vector<float> below;
  std::vector<float> above;
  ProbeColumns belowColumns;
  ProbeColumns aboveColumns;
  py::list kind;
  std::vector<std::int64_t> changes;
  for (const std::vector<SwitchPoint>& each : found) {
    for (const SwitchPoint& s : each) {
      kind.append(s.atLeast > 0 ? "many" : s.nearTieFlips > 0 ? "near_tie" : "switch");
      changes.push_back(s.atLeast > 0 ? s.atLeast : s.nearTieFlips > 0 ? s.nearTieFlips : 1);
      switchIndex.push_back(static_cast<std::int64_t>(s.index));
      below.push_back(s.below);
      above.push_back(s.above);
      belowColumns.add(s.belowProbe);
      aboveColumns.add(s.aboveProbe);
    }
  }
  py::dict switches;
  switches["index"] =
      py::array_t<std::int64_t>(static_cast<py::ssize_t>(switchIndex.size()), switchIndex.data());
  switches["value"] = py::array_t<float>(static_cast<py::ssize_t>(below.size()), below.data());
  belowColumns.into(switches, "");
  switches["next_value"] = py::array_t<float>(static_cast<py::ssize_t>(above.size()), above.data());
  aboveColumns.into(switches, "next_");
  switches["kind"] = kind;
  switches["changes"] =
      py::array_t<std::int64_t>(static_cast<py::ssize_t>(changes.size()), changes.data());
  return py::make_tuple(points, switches);
}

// The cells first .. last - 1 of the grid of `firstValues` by
// `secondValues`, cell i * columns + j holding the i-th and j-th singles.
py::dict mapChunk(const py::bytes& file, const std::string& firstName, const Singles& firstArray,
                  const std::string& secondName, const Singles& secondArray, std::size_t first,
                  std::size_t last, int jobs, bool wide) {
  const std::vector<float> firstValues = singlesOf(firstArray, "first_values");
  const std::vector<float> secondValues = singlesOf(secondArray, "second_values");
  const std::size_t columns = secondValues.size();
  if (first > last || last > firstValues.size() * columns) {
    throw py::value_error("the chunk lies outside the grid");
  }
  const ModelTemplate model =
      templateFor(std::string(file), {firstName, secondName}, "names", wide);
  checkWideMemory(model, jobs);
  std::vector<Probe> probes(last - first);
  {
    const py::gil_scoped_release unlocked;
    forEachIndexWith<SolveWorkspace>(
        probes.size(), jobs, [&](std::size_t n, SolveWorkspace& workspace) {
          const std::size_t cell = first + n;
          const float values[] = {firstValues[cell / columns], secondValues[cell % columns]};
          probes[n] = probeModel(model, values, &workspace);
        });
  }
  std::vector<std::int64_t> index;
  std::vector<std::int64_t> i;
  std::vector<std::int64_t> j;
  std::vector<float> a;
  std::vector<float> b;
  ProbeColumns probeColumns;
  for (std::size_t n = 0; n < probes.size(); ++n) {
    const std::size_t cell = first + n;
    index.push_back(static_cast<std::int64_t>(cell));
    i.push_back(static_cast<std::int64_t>(cell / columns));
    j.push_back(static_cast<std::int64_t>(cell % columns));
    a.push_back(firstValues[cell / columns]);
    b.push_back(secondValues[cell % columns]);
    probeColumns.add(probes[n]);
  }
  const auto ints = [](const std::vector<std::int64_t>& v) {
    return py::array_t<std::int64_t>(static_cast<py::ssize_t>(v.size()), v.data());
  };
  py::dict out;
  out["index"] = ints(index);
  out["i"] = ints(i);
  out["j"] = ints(j);
  out["first_value"] = py::array_t<float>(static_cast<py::ssize_t>(a.size()), a.data());
  out["second_value"] = py::array_t<float>(static_cast<py::ssize_t>(b.size()), b.data());
  probeColumns.into(out, "");
  return out;
}

}  // namespace

void addStudyCalls(py::module_& module) {
  module.def("step_values", &stepValues, py::arg("start"), py::arg("stop"), py::arg("steps"),
             "The singles of a sweep's points k = 0..steps from start to stop.");
  module.def("sweep_chunk", &sweepChunk, py::arg("file"), py::arg("name"), py::arg("values"),
             py::arg("offset"), py::arg("first"), py::arg("last"), py::arg("count"),
             py::arg("grid"), py::arg("max_switches"), py::arg("refine"), py::arg("jobs"),
             py::arg("wide") = false,
             "The points first..last of a sweep and the switches after them.");
  module.def("map_chunk", &mapChunk, py::arg("file"), py::arg("first_name"),
             py::arg("first_values"), py::arg("second_name"), py::arg("second_values"),
             py::arg("first"), py::arg("last"), py::arg("jobs"), py::arg("wide") = false,
             "The cells first..last-1 of a map.");
  module.def(
      "error_text", [](int number) { return std::string(errorText(number)); }, py::arg("number"),
      "The text of a run-time error's number.");
}

}  // namespace voran::python
