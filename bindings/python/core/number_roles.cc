#include "core/number_roles.h"

#include <pybind11/pybind11.h>

#include <optional>

namespace voran::python {

namespace py = pybind11;

ModelTemplate templateFor(std::string_view bytes, const std::vector<std::string>& names,
                          const char* argument) {
  std::vector<FieldRole> roles;
  for (const std::string& name : names) {
    const std::optional<FieldRole> role = parseNumberName(name);
    if (!role) {
      throw py::value_error(std::string(argument) + ": " + name +
                            " is not a number of a model (interestRate, revenuePerUnit, "
                            "entryCostPerUnit, volume(i), entryCost(1, i), viaCost(j, i))");
    }
    for (const FieldRole& earlier : roles) {
      if (earlier == *role)
        throw py::value_error(std::string(argument) + ": " + name + " is named twice");
    }
    roles.push_back(*role);
  }
  TemplateResult found;
  {
    const py::gil_scoped_release unlocked;
    found = makeTemplate(bytes, roles);
  }
  if (!found.error.empty()) throw py::key_error(std::string(argument) + ": " + found.error);
  return std::move(found.model);
}

}  // namespace voran::python
