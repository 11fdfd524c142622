// The parts of the compiled core voran._voran, each defined in its own file
// and added to the module by module.cc. The core hands plain Python values
// and numpy arrays to the pure-Python package, which shapes them into its
// documented classes.
#ifndef VORAN_BINDINGS_PYTHON_CORE_BINDINGS_H_
#define VORAN_BINDINGS_PYTHON_CORE_BINDINGS_H_

#include <pybind11/pybind11.h>

namespace voran::python {

// A model file's own facts: its summary, its numbers by name, a copy with
// numbers written in, and voran-check's reading of it.
void addModelCalls(pybind11::module_& module);
// The solved model: its tables, plan, worth, and schedules valued on it.
void addSolutionCalls(pybind11::module_& module);
// The solved wide model: its tables a period at a time, plan, worth and
// schedules.
void addWideSolutionCalls(pybind11::module_& module);
// The points of sweeps and maps, a chunk at a time.
void addStudyCalls(pybind11::module_& module);
// Tornado and risk analyses, and the merge of a risk run's shards.
void addUncertaintyCalls(pybind11::module_& module);

}  // namespace voran::python

#endif  // VORAN_BINDINGS_PYTHON_CORE_BINDINGS_H_
