#include "engine/solve_workspace.h"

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
  workspace.entryCostsKept = false;
  if (!workspace.keepsModelTables) return false;
  workspace.known = true;
  workspace.states = states;
  workspace.partials = partials;
  std::memcpy(&workspace.stateBit.v[1], &model.stateBit.v[1],
              row * static_cast<std::size_t>(states));
  workspace.binaryNumbering = isBinaryNumbering(model, states, partials);
  return false;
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
