// A model file's own facts, from a run of it in memory and from voran-check's
// reading of it.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/bindings.h"
#include "core/number_roles.h"
#include "core/python_errors.h"
#include "core/study_api.h"

namespace voran::python {

namespace py = pybind11;

namespace {

// Turns a model file's bytes into plain Python values, keeping nothing between calls. summary and
// check copy the bytes while they hold the interpreter's lock, let it go for the run or the check,
// and build Python objects only after taking it back. Numbers the caller names go through
// templateFor, which finds where a run reads them, and values to be written pass storedValue
// first, so that a number no finite single can hold is refused before any file is made.
py::dict summary(const py::bytes& file) {
  const std::string bytes = file;
  InMemoryRun run;
  {
    const py::gil_scoped_release unlocked;
    run = runModelBytes(bytes, InMemoryRunOptions{.writeResults = false});
  }
  // The parameters are read after a stop as well: the dict carries the error number beside the
  // scalars, and no RunError is raised here.
  const ModelParameters& p = run.model->parameters;
  py::dict out;
  out["error"] = run.outcome.errorNumber;
  out["location"] = run.outcome.errorLocation;
  out["text"] = run.outcome.errorNumber == 0
                    ? std::string()
                    : consoleText(run.outcome.errorNumber, run.outcome.errorLocation);
  // Handed over as bytes because pybind11 decodes a C++ string as UTF-8 when it makes a str, and a
  // title holding other bytes would raise.
  out["title"] = py::bytes(p.title);
  out["report_mode"] = p.reportMode;
  out["partial_state_count"] = p.partialStateCount;
  out["horizon"] = p.horizon;
  out["state_count"] = p.stateCount;
  out["interest_rate"] = p.interestRate;
  out["revenue_per_unit"] = p.revenuePerUnit;
  out["entry_cost_per_unit"] = p.entryCostPerUnit;
  return out;
}

// One name gives one slot, so the front slot is the named number. templateFor raises for a name it
// cannot place, so the slots are not empty here.
float number(const py::bytes& file, const std::string& name, bool wide) {
  const ModelTemplate model = templateFor(std::string(file), {name}, "name", wide);
  return model.slots.front().stored;
}

// Finiteness is tested on both sides of the conversion. A value such as 1e39 is a finite double
// but larger than the largest single, about 3.4e38, and the second test is there for that case;
// NaN and the infinities already fail the first. The argument's name only serves the message.
float storedValue(double value, const char* argument) {
  if (!std::isfinite(value)) {
    throw py::value_error(std::string(argument) + ": " + std::to_string(value) + " is not finite");
  }
  const float stored = storedValueOf(value);
  if (!std::isfinite(stored)) {
    throw py::value_error(std::string(argument) + ": " + std::to_string(value) +
                          " is beyond single precision");
  }
  return stored;
}

py::bytes withNumbersCall(const py::bytes& file, const std::vector<std::string>& names,
                          const std::vector<double>& values) {
  // Names and values are paired by position alone: the template's slots follow the order of the
  // names, and the singles below follow the order of the values.
  if (names.size() != values.size()) throw py::value_error("numbers: one value for each name");
  const ModelTemplate model = templateFor(std::string(file), names, "numbers");
  std::vector<float> stored;
  for (const double value : values) stored.push_back(storedValue(value, "numbers"));
  return py::bytes(withNumbers(model, stored));
}

py::dict roleOf(const FieldRole& role) {
  py::dict out;
  out["name"] = roleName(role);
  out["filled"] = filledName(role.filled);
  out["first"] = role.first;
  out["second"] = role.second;
  out["comment"] = role.comment;
  return out;
}

py::dict check(const py::bytes& file) {
  const std::string bytes = file;
  // Declared outside the block so that the report outlives it: the check fills it without the
  // interpreter's lock, and the dicts below are built from it with the lock held again.
  CheckReport report;
  {
    const py::gil_scoped_release unlocked;
    report = checkModel(bytes);
  }
  py::list fields;
  for (const CheckedField& field : report.fields) {
    py::dict f;
    f["number"] = field.number;
    f["kind"] = std::string(fieldKindName(field.kind));
    f["begin"] = field.begin;
    f["end"] = field.end;
    f["line"] = field.line;
    f["column"] = field.column;
    // The raw and shown text stay bytes for the same reason as the title in summary: a file need
    // not be valid UTF-8.
    f["raw"] = py::bytes(field.raw);
    f["text"] = py::bytes(field.text);
    f["stored"] = field.stored;
    f["role"] = roleOf(field.role);
    fields.append(f);
  }
  py::list findings;
  for (const Finding& finding : report.findings) {
    py::dict f;
    f["kind"] = std::string(findingName(finding.kind));
    f["line"] = finding.line;
    f["sentence"] = finding.sentence;
    findings.append(f);
  }
  const CheckOutcome& o = report.outcome;
  py::dict outcome;
  outcome["loads"] = o.loads;
  outcome["partial_state_count"] = o.partialStateCount;
  outcome["horizon"] = o.horizon;
  outcome["state_count"] = o.stateCount;
  outcome["report_mode"] = o.reportMode;
  outcome["error"] = o.errorNumber;
  outcome["location"] = o.errorLocation;
  outcome["field"] = o.field;
  outcome["line"] = o.line;
  outcome["column"] = o.column;
  outcome["sentence"] = o.sentence;
  py::dict out;
  out["size"] = report.size;
  out["line_count"] = report.lineCount;
  out["fields"] = fields;
  out["findings"] = findings;
  out["outcome"] = outcome;
  out["exit_status"] = checkExitStatus(report);
  return out;
}

}  // namespace

void addModelCalls(py::module_& module) {
  module.def("summary", &summary, py::arg("file"),
             "The run of a model file in memory: its stop, if any, and its scalars.");
  module.def("number", &number, py::arg("file"), py::arg("name"), py::arg("wide") = false,
             "The single a run of the file stores for the named number (with wide, the wide "
             "loader's for a model beyond the run's tables).");
  module.def("with_numbers", &withNumbersCall, py::arg("file"), py::arg("names"), py::arg("values"),
             "The file with the named numbers written in as a sweep writes them.");
  // The lambda fixes the argument name that storedValue puts in its messages, so Python passes the
  // number alone.
  module.def(
      "stored_value", [](double value) { return storedValue(value, "value"); }, py::arg("value"),
      "The single a run stores for a number field holding the value's decimal text.");
  module.def("check", &check, py::arg("file"), "voran-check's reading of a model file.");
  module.def("console_text", &consoleText, py::arg("number"), py::arg("location"),
             "voran's console message for a stop.");
}

}  // namespace voran::python
