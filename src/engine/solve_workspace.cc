#include "engine/solve_workspace.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/state_encoding.h"

namespace voran {

bool holdsStateTable(SolveWorkspace& workspace, const Model& model, int states, int partials) {
  const std::size_t row = sizeof model.stateBit.v[0];
  // Rows 1..states whole: the columns beyond N hold zeros in both.
  const bool same = workspace.known && workspace.states == states &&
                    workspace.partials == partials &&
                    std::memcmp(&workspace.stateBit.v[1], &model.stateBit.v[1],
                                row * static_cast<std::size_t>(states)) == 0;
  if (same) return true;
  workspace.successorsMade = false;
  workspace.costInputsKnown = false;
  workspace.entryCostsKept = false;
  workspace.revenues.kept = false;
  if (!workspace.keepsModelTables) return false;
  workspace.known = true;
  workspace.states = states;
  workspace.partials = partials;
  std::memcpy(&workspace.stateBit.v[1], &model.stateBit.v[1],
              row * static_cast<std::size_t>(states));
  workspace.binaryNumbering = isBinaryNumbering(model, states, partials);
  return false;
}

namespace {

bool sameRevenueNumbers(const KeptRevenues& kept, const Model& model, int partials) {
  if (kept.revenuePerUnitBits != std::bit_cast<std::uint32_t>(model.parameters.revenuePerUnit)) {
    return false;
  }
  for (int i = 1; i <= partials; ++i) {
    if (kept.volumeBits[i] != std::bit_cast<std::uint32_t>(model.volume.v[i])) return false;
  }
  return true;
}

}  // namespace

const float* keptRevenuesOf(const SolveWorkspace& workspace, const Model& model, int partials) {
  const KeptRevenues& kept = workspace.revenues;
  return kept.kept && sameRevenueNumbers(kept, model, partials) ? kept.of : nullptr;
}

void keepRevenues(SolveWorkspace& workspace, const Model& model, int states, int partials,
                  const float* revenues) {
  // A workspace that keeps no tables holds no state table to keep them with.
  if (!workspace.keepsModelTables || !workspace.known) return;
  KeptRevenues& kept = workspace.revenues;
  kept.revenuePerUnitBits = std::bit_cast<std::uint32_t>(model.parameters.revenuePerUnit);
  for (int i = 1; i <= partials; ++i) {
    kept.volumeBits[i] = std::bit_cast<std::uint32_t>(model.volume.v[i]);
  }
  std::memcpy(kept.of + 1, revenues + 1, sizeof(float) * static_cast<std::size_t>(states));
  kept.kept = true;
}

bool takeBinaryStateTable(const SolveWorkspace& workspace, Model& model, int states, int partials) {
  if (!workspace.known || !workspace.binaryNumbering || workspace.states != states ||
      workspace.partials != partials) {
    return false;
  }
  // Whole rows: the columns beyond N hold zeros in both.
  std::memcpy(&model.stateBit.v[1], &workspace.stateBit.v[1],
              sizeof model.stateBit.v[0] * static_cast<std::size_t>(states));
  return true;
}

bool binaryNumberingOf(SolveWorkspace* workspace, const Model& model, int states, int partials) {
  if (workspace == nullptr || !workspace->keepsModelTables) {
    return isBinaryNumbering(model, states, partials);
  }
  holdsStateTable(*workspace, model, states, partials);
  return workspace->binaryNumbering;
}

}  // namespace voran
