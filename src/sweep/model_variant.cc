#include "sweep/model_variant.h"

#include <algorithm>
#include <cstdio>

#include "check/shown_text.h"
#include "driver/run.h"
#include "driver/wide_run.h"
#include "input/number_text.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/number.h"

namespace voran {

TemplateResult makeTemplate(std::string_view bytes, std::span<const FieldRole> roles, bool wide) {
  TemplateResult result;
  result.model.bytes.assign(bytes);
  result.model.wide = wide;
  FieldLog fields;
  if (wide) {
    loadWideModelBytes(bytes, &fields);
  } else {
    fields = runModelBytes(bytes, InMemoryRunOptions{.recordFields = true, .writeResults = false})
                 .fields;
  }
  for (const FieldRole& role : roles) {
    const auto found = std::find_if(fields.begin(), fields.end(), [&](const FieldRecord& r) {
      return r.complete && r.kind == FieldKind::kNumber && r.role == role;
    });
    if (found == fields.end()) {
      result.error = "the model file has no number " + roleName(role) + " that a run reads";
      return result;
    }
    result.model.slots.push_back(NumberSlot{role, found->begin, found->end, found->stored});
  }
  return result;
}

std::string withNumbers(const ModelTemplate& model, std::span<const float> values) {
  // Slots replaced from the last one in the file back, so that the offsets
  // of the others still hold.
  std::vector<std::size_t> order(model.slots.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return model.slots[a].begin > model.slots[b].begin;
  });
  std::string bytes = model.bytes;
  for (const std::size_t k : order) {
    const NumberSlot& slot = model.slots[k];
    bytes.replace(slot.begin, slot.end - slot.begin, storedNumberText(values[k]));
  }
  return bytes;
}

float storedValueOf(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  const ArithmeticScope arithmetic;
  return storeFloat(convertNumberText(text));
}

}  // namespace voran
