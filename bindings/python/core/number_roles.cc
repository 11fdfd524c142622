/*
 * Turns names of numbers into a template with a slot for each, and refuses wide solves too large
 * for the machine's memory. The template made by templateFor is what checkWideMemory judges, so
 * that check comes second, before the solving. Both raise Python exceptions and need the
 * interpreter's lock held on entry.
 */
#include "core/number_roles.h"

#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace voran::python {

namespace py = pybind11;

ModelTemplate templateFor(std::string_view bytes, const std::vector<std::string>& names,
                          const char* argument, bool wide) {
  std::vector<FieldRole> roles;
  for (const std::string& name : names) {
    const std::optional<FieldRole> role = parseNumberName(name);
    if (!role) {
      throw py::value_error(std::string(argument) + ": " + name +
                            " is not a number of a model (interestRate, revenuePerUnit, "
                            "entryCostPerUnit, volume(i), entryCost(1, i), viaCost(j, i))");
    }
    // Parsed roles are compared, not the text, so two spellings of one number would count as a
    // repeat too.
    for (const FieldRole& earlier : roles) {
      if (earlier == *role)
        throw py::value_error(std::string(argument) + ": " + name + " is named twice");
    }
    roles.push_back(*role);
  }
  TemplateResult found;
  {
    const py::gil_scoped_release unlocked;
    // The extra run is made only when wide is set; otherwise && skips it and beyond is false.
    const bool beyond =
        wide &&
        beyondTheTables(runModelBytes(bytes, InMemoryRunOptions{.writeResults = false}).outcome);
    found = makeTemplate(bytes, roles, beyond);
  }
  if (!found.error.empty()) throw py::key_error(std::string(argument) + ": " + found.error);
  return std::move(found.model);
}

void checkWideMemory(const ModelTemplate& model, int jobs) {
  if (!model.wide) return;
  const std::uint64_t one = wideSolveBytes(model.bytes);
  if (one == 0) {
    throw py::value_error(
        "wide: the model needs a whole number of partial states from 0 to 20 and a whole "
        "number of periods");
  }
  // Zero or negative jobs count as one; a negative number cast to unsigned would become huge.
  const std::uint64_t needed = one * static_cast<std::uint64_t>(std::max(jobs, 1));
  const std::uint64_t limit = physicalMemoryBytes();
  // A limit of 0 switches the test off.
  if (limit != 0 && needed > limit) {
    PyErr_SetString(
        PyExc_MemoryError,
        ("the wide tables of " + std::to_string(jobs) + " threads need " + std::to_string(needed) +
         " bytes, more than the machine's " + std::to_string(limit) + " (fewer jobs need less)")
            .c_str());
    throw py::error_already_set();
  }
}

}  // namespace voran::python
