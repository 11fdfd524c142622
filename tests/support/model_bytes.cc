/*
 * Joins the raw bytes of the numbers into one string, so that comparing two strings also separates
 * values that == calls equal, such as 0.0 and -0.0.
 */
#include "support/model_bytes.h"

namespace voran::testing {
namespace {

template <typename T>
void append(std::string& bytes, const T& value) {
  // Copies the object itself, so T must hold its numbers directly; a pointer or std::vector would
  // add addresses instead.
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace

std::string modelNumberBytes(const Model& model) {
  std::string bytes;
  const ModelParameters& p = model.parameters;
  for (const float value : {p.reportMode, p.partialStateCount, p.horizon, p.interestRate,
                            p.revenuePerUnit, p.entryCostPerUnit, p.stateCount}) {
    append(bytes, value);
  }
  append(bytes, model.volume.v);
  append(bytes, model.entryCost.v);
  append(bytes, model.viaCost.v);
  append(bytes, model.entryVia.v);
  append(bytes, model.stateBit.v);
  append(bytes, model.presentValue.v);
  append(bytes, model.nextState.v);
  append(bytes, model.bitRow.v);
  return bytes;
}

}  // namespace voran::testing
