// Numbers of a model file named as voran-check names them, found where a run
// reads them: what with_numbers, model[name], sweeps and maps share.
#ifndef VORAN_BINDINGS_PYTHON_CORE_NUMBER_ROLES_H_
#define VORAN_BINDINGS_PYTHON_CORE_NUMBER_ROLES_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/study_api.h"

namespace voran::python {

// The template of `bytes` with a slot for each named number, in the order
// given. Raises ValueError for a name that is no such number (naming
// `argument`), KeyError for a number the run of the file does not read, and
// ValueError for a number named twice. With `wide`, a model beyond the
// run's tables is one of the wide recursion, its numbers where the wide
// loader reads them (a model within them is as without `wide`).
ModelTemplate templateFor(std::string_view bytes, const std::vector<std::string>& names,
                          const char* argument, bool wide = false);

// With `jobs` wide solves at once, raises MemoryError when their tables
// would not fit the machine's memory, and ValueError when the model's counts
// are not the whole numbers the wide tables hold. Nothing for a model that
// is not wide.
void checkWideMemory(const ModelTemplate& model, int jobs);

}  // namespace voran::python

#endif  // VORAN_BINDINGS_PYTHON_CORE_NUMBER_ROLES_H_
