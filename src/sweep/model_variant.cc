#include "sweep/model_variant.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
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
  bool loaded = false;
  if (wide) {
    loadWideModelBytes(bytes, &fields);
  } else {
    InMemoryRun run =
        runModelBytes(bytes, InMemoryRunOptions{.recordFields = true, .writeResults = false});
    fields = std::move(run.fields);
    loaded = run.loaded;
  }
  bool counted = false;  // a slot that the loads' loops count with
  for (const FieldRole& role : roles) {
    const auto found = std::find_if(fields.begin(), fields.end(), [&](const FieldRecord& r) {
      return r.complete && r.kind == FieldKind::kNumber && r.role == role;
    });
    if (found == fields.end()) {
      result.error = "the model file has no number " + roleName(role) + " that a run reads";
      return result;
    }
    const auto number =
        static_cast<std::size_t>(std::count_if(fields.begin(), found, [](const FieldRecord& r) {
          return r.complete && r.kind == FieldKind::kNumber;
        }));
    result.model.slots.push_back(NumberSlot{role, found->begin, found->end, found->stored, number});
    counted = counted || role.filled == Filled::kPartialStateCount ||
              role.filled == Filled::kReportMode || role.filled == Filled::kHorizon;
  }
  if (loaded && !counted) {
    result.model.read = readNumbersOf(fields);
    result.model.replayable = true;
  }
  return result;
}

InMemoryRun runWithNumbers(const ModelTemplate& model, std::span<const float> values,
                           const InMemoryRunOptions& options) {
  const bool finite =
      std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
  if (!model.replayable || !finite) return runModelBytes(withNumbers(model, values), options);
  ReadNumbers numbers = model.read;
  // For the text withNumbers writes, the field reader gives a number that
  // stores as the single itself (the text reads back to it; -0 reads as 0),
  // and every number the load reads is stored at once: the single is as
  // good a number, and needs no text.
  for (std::size_t k = 0; k < model.slots.size(); ++k) {
    numbers.values[model.slots[k].number] = values[k] == 0 ? Ext(0.0f) : Ext(values[k]);
  }
  return runModelNumbers(numbers, options);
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
  // The text below holds 17 significant digits, within 2^-54 of the value,
  // and the reader's number of it is within 2^-58 of the text: closer to the
  // value than to any halfway point between singles when the value lies more
  // than 16 units of its last place from one, which for a value within the
  // normal singles is the value's rounding to single itself.
  const double magnitude = std::fabs(value);
  if (magnitude >= FLT_MIN && magnitude <= FLT_MAX) {
    constexpr std::uint64_t kBelowSingle = (std::uint64_t{1} << 29) - 1;
    constexpr std::uint64_t kHalfway = std::uint64_t{1} << 28;
    const std::uint64_t below = std::bit_cast<std::uint64_t>(value) & kBelowSingle;
    const std::uint64_t gap = below > kHalfway ? below - kHalfway : kHalfway - below;
    if (gap > 16) return static_cast<float>(value);
  }
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  const ArithmeticScope arithmetic;
  return storeFloat(convertNumberText(text));
}

}  // namespace voran
