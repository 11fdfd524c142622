#include "engine/entry_costs.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/four_lanes.h"
#include "engine/solve_workspace.h"
#include "engine/state_encoding.h"
#include "engine/whole_counts.h"
#include "runtime/counted_loop.h"
#include "runtime/table.h"

namespace voran {

namespace {

// The loops over j for state s compare the via costs of the partial states
// entered in s in ascending order. Those of s without its highest-numbered
// entered partial state j are the same comparisons, in the same order, and
// come first: what they leave is that state's entry cost and via. So each
// state's result is its predecessor's followed by the one comparison with j.
// In the binary numbering j is the lowest set bit of s - 1, and the
// predecessor is s - 1 with that bit cleared, plus 1; row 1, entered nothing,
// holds the base costs and vias of 0, as the loops start from them.
//
// The eight columns of a row are taken four at a time: each column's
// comparison is its own (a float comparison, false for a NaN as the loops'
// is), and the lanes beyond N, and the vias of the partial states s has
// entered, keep what the row held, as the loops leave them.
void deriveByPredecessors(Model& model, int states, int partials) {
  static_assert(decltype(Model::entryCost)::kUpper2 == kMaxPartialState && kMaxPartialState == 8);
  const Ints4 lane{0, 1, 2, 3};
  const Ints4 within[2] = {lane < partials, lane + 4 < partials};
  for (int s = 2; s <= states; ++s) {
    const unsigned bits = static_cast<unsigned>(s - 1);
    const int j = partials - std::countr_zero(bits);
    const int predecessor = static_cast<int>(bits & (bits - 1)) + 1;
    const Floats4 viaJ = Floats4{} + static_cast<float>(j);
    for (int half = 0; half < 2; ++half) {
      const int i = 1 + 4 * half;
      float* costRow = &model.entryCost.v[s][i];
      float* viaRow = &model.entryVia.v[s][i];
      const Floats4 heldCost = loadFloats(costRow);
      const Floats4 heldVia = loadFloats(viaRow);
      const Floats4 fromCost = loadFloats(&model.entryCost.v[predecessor][i]);
      const Floats4 fromVia = loadFloats(&model.entryVia.v[predecessor][i]);
      const Floats4 viaCost = loadFloats(&model.viaCost.v[j][i]);
      const Ints4 entered = loadFloats(&model.stateBit.v[s][i]) == 1;
      const Ints4 cheaper = fromCost > viaCost;
      Floats4 cost = select(cheaper, viaCost, fromCost);
      Floats4 via = select(cheaper, viaJ, fromVia);
      cost = select(entered, Floats4{}, cost);
      via = select(entered, heldVia, via);
      storeFloats(costRow, select(within[half], cost, heldCost));
      storeFloats(viaRow, select(within[half], via, heldVia));
    }
  }
}

// Whether the workspace's entry costs were derived from this model's base
// costs and vias and via costs, every bit; the state table is the one it
// holds.
bool sameCostInputs(const SolveWorkspace& workspace, const Model& model, int partials) {
  const std::size_t row = sizeof(float) * static_cast<std::size_t>(partials + 1);
  if (std::memcmp(workspace.baseCost, model.entryCost.v[1], row) != 0 ||
      std::memcmp(workspace.baseVia, model.entryVia.v[1], row) != 0) {
    return false;
  }
  for (int j = 1; j <= partials; ++j) {
    if (std::memcmp(workspace.viaCost.v[j], model.viaCost.v[j], row) != 0) return false;
  }
  return true;
}

void deriveForWholeCounts(Model& model, int states, int partials, SolveWorkspace* workspace) {
  if (binaryNumberingOf(workspace, model, states, partials)) {
    // Rows 2..states whole: what the derivation writes, and zeros (the vias
    // of entered partial states, the columns beyond N) where it writes none.
    const std::size_t rows = sizeof model.entryCost.v[0] * static_cast<std::size_t>(states - 1);
    if (workspace != nullptr && workspace->entryCostsKept &&
        sameCostInputs(*workspace, model, partials)) {
      std::memcpy(&model.entryCost.v[2], &workspace->entryCost.v[2], rows);
      std::memcpy(&model.entryVia.v[2], &workspace->entryVia.v[2], rows);
      return;
    }
    deriveByPredecessors(model, states, partials);
    if (workspace == nullptr) return;
    // The derived rows are kept when the solve before had the same costs:
    // a sweep over a rate or a revenue keeps them from its second point on,
    // and solves whose costs change every time (a sweep over a cost, risk's
    // samples) copy only what they were derived from.
    if (workspace->costInputsKnown && sameCostInputs(*workspace, model, partials)) {
      std::memcpy(&workspace->entryCost.v[2], &model.entryCost.v[2], rows);
      std::memcpy(&workspace->entryVia.v[2], &model.entryVia.v[2], rows);
      workspace->entryCostsKept = true;
      ++workspace->entryCostsGeneration;
      return;
    }
    const std::size_t row = sizeof(float) * static_cast<std::size_t>(partials + 1);
    std::memcpy(workspace->baseCost, model.entryCost.v[1], row);
    std::memcpy(workspace->baseVia, model.entryVia.v[1], row);
    for (int j = 1; j <= partials; ++j) {
      std::memcpy(workspace->viaCost.v[j], model.viaCost.v[j], row);
    }
    workspace->costInputsKnown = true;
    workspace->entryCostsKept = false;
    return;
  }
  for (int s = 2; s <= states; ++s) {
    for (int i = 1; i <= partials; ++i) {
      if (model.stateBit.v[s][i] == 1) {
        model.entryCost.v[s][i] = 0;
        continue;
      }
      float cost = model.entryCost.v[1][i];
      for (int j = 1; j <= partials; ++j) {
        if (model.stateBit.v[s][j] == 0 || j == i) continue;
        const float via = model.viaCost.v[j][i];
        if (cost > via) {
          model.entryVia.v[s][i] = static_cast<float>(j);
          cost = via;
        }
      }
      model.entryCost.v[s][i] = cost;
    }
  }
}

}  // namespace

void deriveEntryCosts(Model& model, SolveWorkspace* workspace) {
  int states = 0;
  int partials = 0;
  if (wholeCounts(model.parameters, states, partials)) {
    deriveForWholeCounts(model, states, partials, workspace);
    return;
  }
  deriveEntryCostsByCountedLoops(model);
}

void deriveEntryCostsByCountedLoops(Model& model) {
  const ModelParameters& p = model.parameters;
  const float n = p.partialStateCount;
  for (CountedLoop s{2, p.stateCount, 1}; s.running(); s.advance(Stmt::kEntryStateLoop)) {
    for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kEntryPartialLoop)) {
      if (element(model.stateBit, s.counter, i.counter, Stmt::kEntryTest) == 1) {
        // Already entered: nothing to pay, and entryVia keeps its 0.
        element(model.entryCost, s.counter, i.counter, Stmt::kEntryCostEntered) = 0;
        continue;
      }
      float& cost = element(model.entryCost, s.counter, i.counter, Stmt::kEntryCostBase);
      cost = element(model.entryCost, 1, i.counter, Stmt::kEntryCostBase);
      for (CountedLoop j{1, n, 1}; j.running(); j.advance(Stmt::kEntryViaLoop)) {
        if (element(model.stateBit, s.counter, j.counter, Stmt::kEntryViaTest) == 0 ||
            j.counter == i.counter) {
          continue;
        }
        const float via = element(model.viaCost, j.counter, i.counter, Stmt::kEntryViaCompare);
        if (cost > via) {
          element(model.entryVia, s.counter, i.counter, Stmt::kEntryViaStore) = j.counter;
          cost = via;
        }
      }
    }
  }
}

}  // namespace voran
