// How a stop of a run reaches Python: as voran.RunError, with the number, the
// location and the message voran prints on its console.
#ifndef VORAN_BINDINGS_PYTHON_CORE_PYTHON_ERRORS_H_
#define VORAN_BINDINGS_PYTHON_CORE_PYTHON_ERRORS_H_

#include <pybind11/pybind11.h>

#include <string>

namespace voran::python {

// voran's console message for the stop, without its leading line break.
std::string consoleText(int number, int location);

// Raises voran.RunError. REQUIRES: the GIL is held.
[[noreturn]] void throwRunError(int number, int location);

}  // namespace voran::python

#endif  // VORAN_BINDINGS_PYTHON_CORE_PYTHON_ERRORS_H_
