// voran._voran: the compiled core of the Python package.
#include <pybind11/pybind11.h>

#include "core/bindings.h"

// Builds the extension module when Python imports it, handing one module object to each add
// function, which registers its own calls there.
PYBIND11_MODULE(_voran, module) {
  module.doc() = "The compiled core of voran: whole runs, tables, sweeps and maps in memory.";
  voran::python::addModelCalls(module);
  voran::python::addSolutionCalls(module);
  voran::python::addWideSolutionCalls(module);
  voran::python::addStudyCalls(module);
  voran::python::addUncertaintyCalls(module);
}
