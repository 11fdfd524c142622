/*
 * Lets a run of solves share what they have in common: a solve compares its model with the copies
 * kept from earlier ones, reuses what matches and records what it computed anew. The state table
 * comes first, because holdsStateTable clears the flags of everything derived from the old table
 * when a different one arrives. Revenues and cash flows are then matched by the bits of their
 * inputs, so a reused value is the one that would be computed again. Flags guard the copies, which
 * are uninitialized until first written.
 */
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
  // A true return says only that the table is unchanged; successorsMade and the other flags still
  // tell which derived data exists.
  if (same) return true;
  workspace.successorsMade = false;
  workspace.costInputsKnown = false;
  workspace.entryCostsKept = false;
  workspace.revenues.kept = false;
  workspace.cashFlows.kept = false;
  // Leaves known as it was, so a workspace that keeps no tables never claims to hold one.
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

// Bits are compared, not values: 0 and -0 count as different, and a NaN matches itself when its
// bits are equal.
bool sameRevenueNumbers(const RevenueNumbers& kept, const Model& model, int partials) {
  if (kept.revenuePerUnitBits != std::bit_cast<std::uint32_t>(model.parameters.revenuePerUnit)) {
    return false;
  }
  for (int i = 1; i <= partials; ++i) {
    if (kept.volumeBits[i] != std::bit_cast<std::uint32_t>(model.volume.v[i])) return false;
  }
  return true;
}

RevenueNumbers revenueNumbersOf(const Model& model, int partials) {
  RevenueNumbers numbers;
  numbers.revenuePerUnitBits = std::bit_cast<std::uint32_t>(model.parameters.revenuePerUnit);
  for (int i = 1; i <= partials; ++i) {
    numbers.volumeBits[i] = std::bit_cast<std::uint32_t>(model.volume.v[i]);
  }
  return numbers;
}

// Whether the model's entry costs rows 1..states are the workspace's kept
// rows, every bit: row 1 its base costs (columns 0..N, as they are kept),
// rows 2..states whole.
bool entryCostsAreKept(const SolveWorkspace& workspace, const Model& model, int states,
                       int partials) {
  if (!workspace.entryCostsKept) return false;
  // Columns 0..N only, as baseCost is kept: N = 3 compares four floats.
  const std::size_t row = sizeof(float) * static_cast<std::size_t>(partials + 1);
  const std::size_t rows = sizeof model.entryCost.v[0] * static_cast<std::size_t>(states - 1);
  return std::memcmp(workspace.baseCost, model.entryCost.v[1], row) == 0 &&
         std::memcmp(&workspace.entryCost.v[2], &model.entryCost.v[2], rows) == 0;
}

}  // namespace

const float* keptRevenuesOf(const SolveWorkspace& workspace, const Model& model, int partials) {
  const KeptRevenues& kept = workspace.revenues;
  return kept.kept && sameRevenueNumbers(kept.numbers, model, partials) ? kept.of : nullptr;
}

void keepRevenues(SolveWorkspace& workspace, const Model& model, int states, int partials,
                  const float* revenues) {
  // A workspace that keeps no tables holds no state table to keep them with.
  if (!workspace.keepsModelTables || !workspace.known) return;
  KeptRevenues& kept = workspace.revenues;
  kept.numbers = revenueNumbersOf(model, partials);
  // Element 0 belongs to no state and is left unwritten.
  std::memcpy(kept.of + 1, revenues + 1, sizeof(float) * static_cast<std::size_t>(states));
  kept.kept = true;
}

bool takeKeptCashFlows(SolveWorkspace& workspace, const Model& model, int states, int partials,
                       int leftOut) {
  const KeptCashFlows& kept = workspace.cashFlows;
  // Matching the kept rows is not enough: if rows were kept again since, say generation 4 after
  // cash flows of generation 3, those cash flows may come from other costs. The comparison of
  // whole rows comes last, after the cheaper tests.
  if (!kept.kept || kept.leftOut != leftOut ||
      kept.entryCostsGeneration != workspace.entryCostsGeneration ||
      !sameRevenueNumbers(kept.revenueNumbers, model, partials) ||
      !entryCostsAreKept(workspace, model, states, partials)) {
    return false;
  }
  workspace.bitMoves.partials = kept.bitPartials;
  return true;
}

void keepCashFlows(SolveWorkspace& workspace, const Model& model, int states, int partials,
                   int leftOut) {
  KeptCashFlows& kept = workspace.cashFlows;
  // Cleared first, so that an early return leaves no record of an earlier solve's cash flows.
  kept.kept = false;
  if (!workspace.keepsModelTables || !workspace.known ||
      !entryCostsAreKept(workspace, model, states, partials)) {
    return;
  }
  kept.leftOut = leftOut;
  kept.bitPartials = workspace.bitMoves.partials;
  kept.revenueNumbers = revenueNumbersOf(model, partials);
  kept.entryCostsGeneration = workspace.entryCostsGeneration;
  kept.kept = true;
}

bool takeBinaryStateTable(const SolveWorkspace& workspace, Model& model, int states, int partials) {
  // The counts suffice without comparing bits, since they fix the binary numbering: N = 3 with 8
  // states has just one such table.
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
  // The result can be ignored: held before or taken just now, the table is the model's, and so is
  // binaryNumbering.
  holdsStateTable(*workspace, model, states, partials);
  return workspace->binaryNumbering;
}

}  // namespace voran
