// Tornado and risk analyses, made by the very calls voran-study makes and
// handed over as the JSON documents of its --format json, which the package
// reads: the numbers are those of the tools to the bit. A risk run can be
// split into shards that run anywhere, and their outputs merged here.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/bindings.h"
#include "core/number_roles.h"
#include "core/python_errors.h"
#include "core/study_api.h"

namespace voran::python {

namespace py = pybind11;

namespace {

// The name the documents give the model: the package's models are texts.
constexpr const char* kModelName = "model";

using Range = std::optional<std::pair<double, double>>;

// Checks the arguments, builds a request, runs it with Python's lock released and renders the
// result. An empty list of numbers is not an error: it stands for the numbers the run of this
// model reads.
std::string tornadoJson(const py::bytes& file,
                        const std::vector<std::tuple<std::string, Range>>& numbers, double percent,
                        int steps, int jobs, bool wide) {
  // Written as a negation so that a NaN, for which every comparison is false, is refused along
  // with 0 and negative values.
  if (!(percent > 0) || percent > 1000) throw py::value_error("range: above 0 and at most 1000");
  if (steps < 1 || steps > 100000) throw py::value_error("steps: from 1 to 100000");
  if (jobs < 1 || jobs > 4096) throw py::value_error("jobs: from 1 to 4096");
  TornadoRequest request;
  // The bytes are copied while Python's lock is held, so the run below needs no Python object.
  request.modelBytes = std::string(file);
  {
    // The template lives only in this block. What the run takes from it is its wide flag, not the
    // caller's argument, and the memory check comes before any work starts.
    const ModelTemplate shape = templateFor(request.modelBytes, {}, "names", wide);
    checkWideMemory(shape, jobs);
    request.wide = shape.wide;
  }
  request.percent = percent;
  request.steps = steps;
  request.jobs = jobs;
  for (const auto& [name, range] : numbers) {
    const std::optional<FieldRole> role = parseNumberName(name);
    if (!role) throw py::value_error("names: " + name + " is not a number a tornado can vary");
    TornadoRange each{name, *role, std::nullopt, std::nullopt};
    if (range) {
      // Refuses equal ends and a NaN on either side: (5, 5) and (nan, 1) both raise. Without a
      // pair, low and high stay empty.
      if (!(range->first < range->second)) {
        throw py::value_error("ranges: " + name + " needs a low below its high");
      }
      each.low = range->first;
      each.high = range->second;
    }
    // Compares roles rather than names, so two names that parse to the same role also count as a
    // repeat.
    for (const TornadoRange& other : request.numbers) {
      if (other.role == each.role) throw py::value_error("names: " + name + " is given twice");
    }
    request.numbers.push_back(each);
  }
  TornadoResult result;
  {
    // Nothing in this block may touch a Python object. The lock is taken again at its end, before
    // any error is raised.
    const py::gil_scoped_release unlocked;
    if (request.numbers.empty()) {
      request.numbers = numbersTheRunReads(request.modelBytes, request.wide);
    }
    result = runTornado(request);
  }
  if (result.base.errorNumber != 0) {
    throwRunError(result.base.errorNumber, result.base.errorLocation);
  }
  // One row with an error fails the whole call, so no document with some rows missing is handed
  // out.
  for (const TornadoRow& row : result.rows) {
    if (!row.error.empty()) throw py::value_error("names: " + row.error);
  }
  return renderTornadoJson(TornadoHeading{kModelName, percent, steps}, result);
}

// The outcome's output, or its problem raised: a request that cannot be
// made as ValueError, anything else as RuntimeError with the tool's words.
std::string outputOf(const RiskOutcome& run) {
  if (run.status == kStudyDone) return run.output;
  if (run.status == kStudyUsage) throw py::value_error(run.problem);
  if (run.status == kStudyNoMemory) {
    // error_already_set picks up the error set just before it, which needs Python's lock: callers
    // must leave their unlocked block before calling outputOf.
    PyErr_SetString(PyExc_MemoryError, run.problem.c_str());
    throw py::error_already_set();
  }
  throw std::runtime_error(run.problem);
}

// The model and its uncertain numbers go into one structure, the way to run them into another. A
// negative samples or seed never gets here, as pybind11 refuses it for an unsigned parameter with
// a TypeError.
std::string riskRun(const py::bytes& file, const py::bytes& uncertain, std::size_t samples,
                    std::uint64_t seed, bool latinHypercube,
                    const std::vector<std::string>& schedules, int jobs, int shardIndex,
                    int shardCount, bool wide) {
  if (samples < 1 || samples > 1000000) throw py::value_error("samples: from 1 to 1000000");
  if (jobs < 1 || jobs > 4096) throw py::value_error("jobs: from 1 to 4096");
  // Shards count from 1: with shardCount 4, the indexes 1 to 4 pass while 0 and 5 raise. A whole
  // run is shard 1 of 1.
  if (shardCount < 1 || shardIndex < 1 || shardIndex > shardCount) {
    throw py::value_error("shard: K of M with 1 <= K <= M");
  }
  RiskAsked asked;
  asked.modelPath = kModelName;
  asked.modelBytes = std::string(file);
  asked.uncertainBytes = std::string(uncertain);
  asked.schedules = schedules;
  asked.format = "json";
  asked.seed = seed;
  asked.samples = samples;
  asked.sampling = latinHypercube ? Sampling::kLatinHypercube : Sampling::kPlain;
  {
    const ModelTemplate shape = templateFor(asked.modelBytes, {}, "uncertain", wide);
    checkWideMemory(shape, jobs);
    asked.wide = shape.wide;
  }
  RiskRequest request;
  // Seed, samples and sampling stand in both structures and must agree, so a change to one needs
  // the same change in the other.
  request.seed = seed;
  request.samples = samples;
  request.sampling = asked.sampling;
  request.jobs = jobs;
  request.shard = Shard{shardIndex, shardCount};
  RiskOutcome run;
  {
    const py::gil_scoped_release unlocked;
    run = runRiskAsked(asked, "uncertain", request);
  }
  return outputOf(run);
}

std::string riskMerge(const std::vector<py::bytes>& outputs, int jobs) {
  if (jobs < 1 || jobs > 4096) throw py::value_error("jobs: from 1 to 4096");
  std::vector<std::string> texts;
  // Copies each output while the lock is held, since the merge runs without it. An empty list is
  // not refused here but passed on to the merge.
  for (const py::bytes& output : outputs) texts.emplace_back(output);
  RiskOutcome run;
  {
    const py::gil_scoped_release unlocked;
    run = mergeRiskOutputs(texts, jobs);
  }
  return outputOf(run);
}

}  // namespace

void addUncertaintyCalls(py::module_& module) {
  // The py::arg names are the keywords Python callers use and are matched to the parameters by
  // position, so both lists must keep the same order.
  module.def("tornado_json", &tornadoJson, py::arg("file"), py::arg("numbers"), py::arg("percent"),
             py::arg("steps"), py::arg("jobs"), py::arg("wide") = false,
             "voran-study tornado --format json of a model file's bytes.");
  module.def("risk_json", &riskRun, py::arg("file"), py::arg("uncertain"), py::arg("samples"),
             py::arg("seed"), py::arg("latin_hypercube"), py::arg("schedules"), py::arg("jobs"),
             py::arg("shard_index"), py::arg("shard_count"), py::arg("wide") = false,
             "voran-study risk --format json, or with shard_count above 1 one shard's output.");
  module.def("risk_merge", &riskMerge, py::arg("outputs"), py::arg("jobs"),
             "The whole run's risk document from the outputs of all its shards.");
}

}  // namespace voran::python
