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

#include "input/field_log.h"

namespace voran {

struct NumberSlot {
  FieldRole role;
  std::uint64_t begin = 0;  // the number field's own bytes in the file
  std::uint64_t end = 0;
  float stored = 0;  // what the file holds there now
};

struct ModelTemplate {
  std::string bytes;
  std::vector<NumberSlot> slots;  // in the order the roles were asked for
  // A model beyond the tables of a run, whose points the wide recursion
  // solves (voran-study --wide).
  bool wide = false;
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

// The single a run stores for a number field holding the decimal text of
// `value` (17 significant digits): the field reader's own conversion and
// store.
float storedValueOf(double value);

}  // namespace voran

#endif  // VORAN_SWEEP_MODEL_VARIANT_H_
