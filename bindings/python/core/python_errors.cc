#include "core/python_errors.h"

#include "core/study_api.h"

namespace voran::python {

namespace py = pybind11;

std::string consoleText(int number, int location) {
  char buffer[64];
  std::string text = errorMessage(RunError{number, location}, buffer);
  // The console message begins on a line of its own; the text stands alone.
  if (!text.empty() && text.front() == '\n') text.erase(0, 1);
  return text;
}

void throwRunError(int number, int location) {
  const py::object type = py::module_::import("voran._errors").attr("RunError");
  const py::object error = type(number, location, consoleText(number, location));
  PyErr_SetObject(type.ptr(), error.ptr());
  throw py::error_already_set();
}

}  // namespace voran::python
