// A model file with some of its numbers written anew: the very file a user
// would make by editing those numbers, so that its run is the run of such a
// file. The numbers' places are those a run of the file reads them from.
#ifndef VORAN_SWEEP_MODEL_VARIANT_H_
#define VORAN_SWEEP_MODEL_VARIANT_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run.h"
#include "input/field_log.h"
#include "input/model_loader.h"

namespace voran {

struct NumberSlot {
  FieldRole role;
  std::uint64_t begin = 0;  // the number field's own bytes in the file
  std::uint64_t end = 0;
  float stored = 0;        // what the file holds there now
  std::size_t number = 0;  // its place among the numbers the load reads
};

struct ModelTemplate {
  std::string bytes;
  std::vector<NumberSlot> slots;  // in the order the roles were asked for
  // A model beyond the tables of a run, whose points the wide recursion
  // solves (voran-study --wide).
  bool wide = false;
  // The numbers a run of the file reads, when it loads the whole file and no
  // slot is a number the loads' loops count with: then a variant is run from
  // them (runWithNumbers) instead of from its text.
  ReadNumbers read;
  bool replayable = false;
};

struct TemplateResult {
  ModelTemplate model;
  std::string error;  // empty when every number was found
};

// Finds where a run of `bytes` reads each of `roles`. An error names a
// number the run does not read (a model too small for it, or a run that
// stops before it).
// With `wide`, where the wide loader reads them.
TemplateResult makeTemplate(std::string_view bytes, std::span<const FieldRole> roles,
                            bool wide = false);

// The file with the number of each slot replaced by the text of `values[k]`
// that reads back to that single exactly.
// REQUIRES: values.size() == model.slots.size(); the values are finite.
std::string withNumbers(const ModelTemplate& model, std::span<const float> values);

// The run of withNumbers(model, values), in memory: its outcome and tables,
// and the report unless `options` leaves out the results. When the model is
// replayable and every value finite, the load takes the numbers its first
// run read, the slots' replaced by the reader's values of their new texts,
// instead of the whole text: the same statements on the same numbers,
// without reading the rest of the file again.
// REQUIRES: as withNumbers; options.recordFields false; not wide.
InMemoryRun runWithNumbers(const ModelTemplate& model, std::span<const float> values,
                           const InMemoryRunOptions& options);

// The single a run stores for a number field holding the decimal text of
// `value` (17 significant digits): the field reader's own conversion and
// store.
float storedValueOf(double value);

}  // namespace voran

#endif  // VORAN_SWEEP_MODEL_VARIANT_H_
